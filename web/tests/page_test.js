// The web edition in a real browser: Debian's chromium, headless, driven by puppeteer-core.
// Screens are compared dot for dot with the native program's headless screens for the same key
// script on a fixed clock; the live page (the real clock) is only ever waited on for states.
//
//   node page_test.js CASE     (CTest runs each case as web_CASE)
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const PAGE_DIR = process.env.VORTZINE_PAGE_DIR;
const {
  withPage, exportSite, waitFor, waitForText, waitForStillScreen, expectSameScreenAsHeadless, exportIssue,
  replaceListedFile, screenshot, check, runCase,
} = require('./harness');

const MAIN_MENU = '·LanternBBS·';
const SECTION = 'Sysops Changing from LanternBBS to PCBoard';
const SECTION_LAST = 'Boards Rated Highly by Velvet Static';
const ARTICLE = 'Got the LanternBBS source and a compiler?';
const CREDITS = 'Programming: IronWaltz';
const INTO_SLIDESHOW = 'space +2500 right +1500 enter +1000 down +400 down +400 down +400 enter';

// The live page, loaded and running, its screen's text kept.
async function openLive(page, url, rest = '') {
  await page.goto(url(`${rest}?text=1`));
  await waitFor(page, () => window.vortzine.state === 'running' &&
                            window.vortzine.firstFrameMs !== null, null, 'the first frame');
}

async function pressAndWait(page, key, text) {
  await page.keyboard.press(key);
  await waitForText(page, text);
}

const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Waits until the line under the screen speaks of `kind` of screen.
function waitForKind(page, kind) {
  return waitFor(page, (k) => window.vortzine.screenKind === k, kind, `the ${kind} screen`);
}

// Where text cell (column, row) of the screen is on the page, in CSS pixels.
function cellPoint(page, column, row) {
  return page.evaluate((c, r) => {
    const box = document.getElementById('screen').getBoundingClientRect();
    return { x: box.left + ((c - 0.5) / 80) * box.width,
             y: box.top + ((r - 0.5) / window.vortzine.rows) * box.height,
             rowHeight: box.height / window.vortzine.rows };
  }, column, row);
}

async function tapCell(page, column, row) {
  const { x, y } = await cellPoint(page, column, row);
  await page.touchscreen.tap(x, y);
}

async function tapTouchKey(page, key) {
  const box = await (await page.$(`#touch-keys [data-key="${key}"]`)).boundingBox();
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// A finger drawn up the screen by `rows` text rows.
async function swipeRows(page, rows) {
  const { x, y, rowHeight } = await cellPoint(page, 40, 18);
  await page.touchscreen.touchStart(x, y);
  for (let i = 1; i <= rows * 2; ++i) await page.touchscreen.touchMove(x, y - (i * rowHeight) / 2);
  await page.touchscreen.touchEnd();
}

// The column of the bar (row 1) where `name` stands.
async function barColumn(page, name) {
  const column = await page.evaluate((n) => window.vortzine.screenText.split('\n')[0].indexOf(n) + 1,
                                     name);
  check(column > 0, `no ${name} on the bar`);
  return column + 1;
}

// The screen's size in device pixels once the layout has followed the viewport.
async function screenSize(page, width) {
  return (await waitFor(page, (w) => {
    const c = document.getElementById('screen');
    const size = { width: Math.round(parseFloat(c.style.width) * devicePixelRatio),
                   height: Math.round(parseFloat(c.style.height) * devicePixelRatio) };
    return size.width === w && size;
  }, width, `the screen ${width} device pixels wide`).catch(() => null))?.jsonValue() ??
    page.evaluate(() => {
      const c = document.getElementById('screen');
      return { width: parseFloat(c.style.width) * devicePixelRatio,
               height: parseFloat(c.style.height) * devicePixelRatio };
    });
}

const cases = {
  // The page loads, shows its first frame, takes the focus, and lays the screen out at 4:3: in
  // whole steps where one fills nearly all the space, else filling it.
  async loads() {
    await withPage(async ({ page, url, errors }) => {
      await openLive(page, url);
      const state = await page.evaluate(() => ({
        hintHidden: document.getElementById('hint').hidden,
        focused: document.activeElement === document.getElementById('screen'),
        lamps: document.querySelectorAll('.lamp').length,
        firstFrameMs: window.vortzine.firstFrameMs,
      }));
      check(state.focused && state.hintHidden, `the screen has not the focus: ${JSON.stringify(state)}`);
      check(state.lamps === 3, 'three keyboard lamps');
      // Losing the focus shows the hint; a click on the screen takes it back.
      await page.evaluate(() => document.getElementById('screen').blur());
      await waitFor(page, () => !document.getElementById('hint').hidden, null, 'the focus hint');
      await page.click('#screen');
      await waitFor(page, () => document.getElementById('hint').hidden, null, 'the hint to go');
      const layOut = async (width, height) => {
        await page.setViewport({ width, height });
        // The layout follows the resize within the next frame.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        return (await waitFor(page, (w) => {
          const c = document.getElementById('screen');
          return window.innerWidth === w && { w: parseFloat(c.style.width),
            h: parseFloat(c.style.height), cw: c.width, ch: c.height };
        }, width, `the screen laid out for ${width}x${height}`)).jsonValue();
      };
      for (const [width, height, shown, held] of [
        [800, 640, [720, 540], [720, 800]],        // 1x fills nearly all: 400 lines held as 800
        [1600, 1300, [1600, 1200], [2160, 1200]],  // between 2x and 3x: the whole width, sharp to 3x
        [2000, 1000, [1333, 999], [1440, 1200]],   // the panel beside: the whole height
      ]) {
        const size = await layOut(width, height);
        check(size.w === shown[0] && size.h === shown[1] && size.cw === held[0] &&
              size.ch === held[1], `at ${width}x${height}: ${JSON.stringify(size)}`);
      }
      // Smaller than 720x540: still 4:3, as large as fits.
      const small = await layOut(500, 420);
      check(Math.abs(small.w * 3 - small.h * 4) <= 4 && small.w <= 500 && small.w > 400,
            `at 500x420: ${JSON.stringify(small)}`);
      await page.setViewport({ width: 800, height: 640 });
      await screenshot(page, 'web-intro.png');
      check(errors.filter((e) => !e.includes('favicon')).length === 0, errors.join('\n'));
    });
  },

  // The intro's raster bars, at two emulated moments, dot for dot as the headless program.
  async intro_matches_headless() {
    await withPage(async ({ page, url }) => {
      for (const maxMs of [700, 2500]) {
        const shown = await expectSameScreenAsHeadless(page, url, { maxMs });
        check(shown.state === 'stopped' && Math.abs(shown.emulatedMs - maxMs) < 20,
              `stopped at ${shown.emulatedMs} ms`);
      }
    });
  },

  // Keys typed on the live page walk into a section, an article and back out; the reader's
  // screen matches the headless one.
  async keys_walk_the_magazine() {
    await withPage(async ({ page, url }) => {
      await openLive(page, url);
      await pressAndWait(page, 'Space', MAIN_MENU);
      await pressAndWait(page, 'Enter', SECTION);
      await waitForText(page, SECTION_LAST);
      await waitForStillScreen(page);  // the titles have shimmered in
      await screenshot(page, 'web-edition.png');
      await pressAndWait(page, 'Enter', ARTICLE);
      await waitForText(page, '[33% ]');
      await pressAndWait(page, 'ArrowDown', '[35% ]');  // the reader scrolls a line
      await pressAndWait(page, 'Escape', SECTION);
      await page.keyboard.press('Escape');
      await waitFor(page, ([menu, section]) => window.vortzine.screenText.includes(menu) &&
                                               !window.vortzine.screenText.includes(section),
                    [MAIN_MENU, SECTION], 'the main menu again');
      await expectSameScreenAsHeadless(page, url,
                                       { keys: 'space +2500 enter +1000 enter +2500 down +500' });
    });
  },

  // The slideshow's 50-line slides show whole, in the same 720x400 dots as 25 lines.
  async slides_show_whole() {
    await withPage(async ({ page, url }) => {
      for (const keys of [`${INTO_SLIDESHOW} +3000`, `${INTO_SLIDESHOW} +3000 space +3000 space +3000`]) {
        const shown = await expectSameScreenAsHeadless(page, url, { keys });
        check(shown.rows === 50 && shown.fontHeight === 8, `slide in ${shown.rows} rows`);
        check(shown.screenText.split('\n').filter((l) => l.length).length === 50,
              'fifty rows of text');
      }
    });
  },

  // Exit shows the credits and ends; the last screen stays with its button, which starts the
  // magazine again.
  async exit_shows_the_credits() {
    await withPage(async ({ page, url }) => {
      const shown = await expectSameScreenAsHeadless(page, url, { keys: 'space +2500 left +1500 enter' });
      check(shown.state === 'ended' && shown.exitCode === 0 && shown.screenText.includes(CREDITS),
            `after Exit: ${shown.state} ${shown.exitCode}`);
      await openLive(page, url);
      await pressAndWait(page, 'Space', MAIN_MENU);
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('Enter');
      await waitFor(page, () => window.vortzine.state === 'ended', null, 'the end');
      await waitForText(page, CREDITS);
      const end = await page.evaluate(() => ({
        code: window.vortzine.exitCode, button: !document.getElementById('ended').hidden,
      }));
      check(end.code === 0 && end.button, `ended: ${JSON.stringify(end)}`);
      await page.click('#read-again');
      await waitFor(page, () => window.vortzine.state === 'running', null, 'the magazine again');
      await waitFor(page, () => !window.vortzine.screenText.includes('Programming: IronWaltz'),
                    null, 'the intro again');
    });
  },

  // The whole tour on a fixed clock, every page of the issue: the program yields to the page
  // from every loop it has, and ends on the credits as the headless program does.
  async the_whole_tour() {
    await withPage(async ({ page, url, errors }) => {
      const keys = fs.readFileSync(path.join(__dirname, '../../issue/tour.keys'), 'utf8');
      const shown = await expectSameScreenAsHeadless(page, url, { keys });
      check(shown.state === 'ended' && shown.exitCode === 0 && shown.emulatedMs > 60000,
            `the tour: ${shown.state} ${shown.exitCode} after ${shown.emulatedMs} ms`);
      check(errors.filter((e) => !e.includes('favicon')).length === 0, errors.join('\n'));
    });
  },

  // Ctrl+C copies the screen's text (so does the Copy text button) and the magazine goes on;
  // Ctrl+Pause is Ctrl-Break: the program ends with 255, its screen showing ^C.
  async ctrl_c_copies_ctrl_break_ends() {
    await withPage(async ({ page, url, browser }) => {
      await browser.defaultBrowserContext().overridePermissions(
        url().replace(/\/$/, ''), ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await openLive(page, url);
      await pressAndWait(page, 'Space', MAIN_MENU);
      const readClipboard = () => page.evaluate(() => navigator.clipboard.readText());
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
      await page.keyboard.up('Control');
      await waitFor(page, () => window.vortzine.copiedText !== undefined, null, 'the copy');
      let copied = await readClipboard();
      check(copied.includes(MAIN_MENU) && !/ \n/.test(copied), `copied:\n${copied}`);
      await page.evaluate(() => navigator.clipboard.writeText(''));
      await page.click('#copy-text');
      await waitFor(page, () => navigator.clipboard.readText().then((t) => t.length > 0), null,
                    'the button\'s copy');
      copied = await readClipboard();
      check(copied.includes(MAIN_MENU), `copied by the button:\n${copied}`);
      check(await page.evaluate(() => window.vortzine.state) === 'running', 'Ctrl+C ended it');
      await page.focus('#screen');
      await page.keyboard.down('Control');
      await page.keyboard.press('Pause');
      await page.keyboard.up('Control');
      await waitFor(page, () => window.vortzine.state === 'ended', null, 'the end');
      const shown = await page.evaluate(() => window.vortzine);
      check(shown.exitCode === 255, `exit code ${shown.exitCode}`);
      // Where the marquee left the cursor: the last column, so the C wraps to the next row.
      check(/\^\n?C/.test(shown.screenText), `no ^C on the screen:\n${shown.screenText}`);
    });
  },

  // A site without the article file: the magazine's own message, in the canvas. Without the
  // music file it does not start at all.
  async missing_files_give_the_message() {
    await withPage(async ({ page, url }) => {
      let shown = await expectSameScreenAsHeadless(
        page, url, { keys: 'space +2500 enter +1000 enter +2500' }, 'without-VORTZINE.DAT/',
        ['VORTZINE.DAT']);
      check(shown.state === 'ended' && shown.exitCode === 0 &&
            shown.screenText.startsWith('Fatal Error: Vortzine.dat NOT FOUND! Cannot Continue'),
            `without VORTZINE.DAT: ${shown.state} ${shown.exitCode}\n${shown.screenText}`);
      check(shown.missingFiles.join() === 'VORTZINE.DAT', `missing ${shown.missingFiles}`);
      shown = await expectSameScreenAsHeadless(page, url, {}, 'without-MAGMUSIC.0/', ['MAGMUSIC.0']);
      check(shown.state === 'ended' && shown.screenText.startsWith('Cannot Find Music File!'),
            `without MAGMUSIC.0: ${shown.state}\n${shown.screenText}`);
      // Live, the program is gone at once, but the screen it left blinks on: its cursor.
      await page.goto(url('without-MAGMUSIC.0/'));
      await waitFor(page, () => window.vortzine.state === 'ended', null, 'the end');
      const before = await page.evaluate(() => Array.from(window.vortzine.screenPixels()).join());
      await waitFor(page, (b) => Array.from(window.vortzine.screenPixels()).join() !== b, before,
                    'the cursor to blink');
    });
  },

  // Another issue beside the page (the sample issue, exported as a site would serve it) is the
  // one the page shows; a tables file that is not one never starts, and the page says why.
  async another_issue_beside_the_page() {
    const dir = exportIssue(path.join(__dirname, '../../examples/issue0'));
    try {
      await withPage(async ({ page, url }) => {
        const shown = await expectSameScreenAsHeadless(page, url, { keys: 'space +2500 enter +1500' },
                                                       'other-issue/', [], dir);
        check(shown.state === 'stopped' && shown.missingFiles.length === 0, `${shown.state}`);
        replaceListedFile(dir, 'VORTZINE.TAB', 'not the tables of an issue');
        await page.goto(url('other-issue/'));
        await waitFor(page, () => window.vortzine.state === 'refused', null, 'the refusal');
        const status = await page.evaluate(() => document.getElementById('status').textContent);
        check(status.includes('VORTZINE.TAB'), `the page says: ${status}`);
        await waitForKind(page, 'refused');
      }, dir);
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },

  // Once a key allowed sound, the worklet is fed the music and plays it; the mute button
  // silences it without stopping it. The lamps chase in the main menu.
  async sound_and_lights() {
    await withPage(async ({ page, url }) => {
      await openLive(page, url);
      await pressAndWait(page, 'Space', MAIN_MENU);
      await waitFor(page, () => window.vortzine.audio.contextRate > 0, null, 'the audio graph');
      const rate = await page.evaluate(() => window.vortzine.audio.contextRate);
      // Three seconds of music played.
      await waitFor(page, (r) => window.vortzine.audio.playedFrames > 3 * r, rate, 'the music');
      let audio = await page.evaluate(() => window.vortzine.audio);
      // How long it starved depends on how busy the machine is (page_bench prints it); a feed
      // that does not work starves all the time.
      const playedMs = (audio.playedFrames * 1000) / rate;
      check(audio.starvedMs < playedMs / 2, `the music starved for ${audio.starvedMs} of ${Math.round(playedMs)} ms`);
      check(audio.fedFrames >= audio.playedFrames, `fed ${audio.fedFrames}, played ${audio.playedFrames}`);
      await page.click('#mute');
      audio = await page.evaluate(() => window.vortzine.audio);
      check(audio.muted, 'muted');
      const played = audio.playedFrames;
      await waitFor(page, (p) => window.vortzine.audio.playedFrames > p + 22000, played,
                    'the music going on while muted');
      // The lights: at least three different states of the lamps.
      const seen = await page.evaluate(() => new Promise((resolve) => {
        const states = new Set();
        const look = () => {
          states.add([...document.querySelectorAll('.lamp')].map((l) => l.classList.contains('on') ? 1 : 0).join(''));
          if (states.size >= 3) resolve([...states]);
          else setTimeout(look, 20);
        };
        look();
      }));
      check(seen.length >= 3, `lamps ${seen}`);
    });
  },

  // The Save PNG button saves the VGA's 720x400 dots.
  async save_png() {
    await withPage(async ({ page, url }) => {
      const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortzine-download-'));
      try {
        const session = await page.createCDPSession();
        await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: dir });
        await openLive(page, url);
        await page.click('#save');
        const file = path.join(dir, 'vortzine-0001.png');
        const deadline = Date.now() + 30000;
        while (!fs.existsSync(file) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100));
        const png = fs.readFileSync(file);
        check(png.toString('latin1', 1, 4) === 'PNG', 'a PNG file');
        check(png.readUInt32BE(16) === 720 && png.readUInt32BE(20) === 400,
              `${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    });
  },

  // A phone without a keyboard reads the whole magazine: a tap opens it, a tap on a bar item
  // and on a section's line chooses it, a swipe scrolls the reader, the touch keys go back, and
  // a tap on Exit ends it; the line under the screen says what to press on each screen, and
  // after the end the sound is off and the lamps dark.
  async touch_walk_the_magazine() {
    await withPage(async ({ page, url }) => {
      await page.setViewport(PHONE);
      const session = await page.createCDPSession();
      await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
      await openLive(page, url);
      check(await page.evaluate(() => !document.getElementById('touch-keys').hidden),
            'no touch keys on a phone');
      await waitForKind(page, 'intro');
      await tapCell(page, 40, 12);
      await waitForText(page, MAIN_MENU);
      await waitForKind(page, 'menu');
      await tapCell(page, await barColumn(page, 'LanternBBS'), 1);
      await waitForText(page, SECTION_LAST);
      await waitForKind(page, 'section');
      await waitForStillScreen(page);
      await screenshot(page, 'web-phone.png');
      const row = await page.evaluate((t) => window.vortzine.screenText.split('\n')
        .findIndex((line) => line.includes(t)) + 1, 'LanternBBS Source Modifications');
      await tapCell(page, 40, row);
      await waitForText(page, '[33% ]');
      await waitForKind(page, 'reader');
      await swipeRows(page, 3);  // the finger up three rows: the text follows it
      await waitForStillScreen(page);
      await waitFor(page, () => Number((window.vortzine.screenText.match(/\[(\d+)% \]/) || [])[1]) > 35,
                    null, 'the reader to scroll more than a line');
      await tapTouchKey(page, 'Escape');
      await waitForText(page, SECTION);
      await waitForKind(page, 'section');
      await tapTouchKey(page, 'Escape');
      await waitForKind(page, 'menu');
      await tapCell(page, await barColumn(page, 'Exit'), 1);
      await waitFor(page, () => window.vortzine.state === 'ended', null, 'the end');
      await waitForText(page, CREDITS);
      const end = await page.evaluate(() => ({
        line: document.getElementById('what-to-press').textContent,
        status: document.getElementById('status').textContent,
        lit: document.querySelectorAll('.lamp.on').length,
      }));
      check(end.line.includes('Read again') && end.status === 'Sound off' && end.lit === 0,
            `after the end: ${JSON.stringify(end)}`);
    });
  },

  // The screen fills the space at 4:3 in device pixels: a phone's whole width, 1280x800 to its
  // height beside the panel, and exactly twice 720x540 in a 1920x1080 full screen, the panel
  // beside it costing no step.
  async screen_fills_the_space() {
    await withPage(async ({ page, url }) => {
      await page.setViewport(PHONE);
      await openLive(page, url);
      for (const [viewport, width, height] of [
        [PHONE, 1170, 877],
        [{ width: 1280, height: 800 }, 1059, 794],
        [{ width: 1920, height: 1080 }, 1440, 1080],
      ]) {
        await page.setViewport(viewport);
        const size = await screenSize(page, width);
        check(size.width === width && size.height === height,
              `at ${viewport.width}x${viewport.height}: ${JSON.stringify(size)}`);
      }
      await page.click('#fullscreen');
      await waitFor(page, () => document.fullscreenElement !== null, null, 'the full screen');
      const size = await screenSize(page, 1440);
      check(size.height === 1080, `in the full screen: ${JSON.stringify(size)}`);
      await screenshot(page, 'web-1920.png');
    });
  },

  // Tab leaves the screen for the page's buttons, with a ring where the focus is, and Shift+Tab
  // comes back; the browser's own keys (F5, Ctrl+R, Ctrl+L, Ctrl+F...) stay the browser's, the
  // magazine's are taken.
  async keyboard_leaves_the_screen() {
    await withPage(async ({ page, url }) => {
      await openLive(page, url);
      await page.evaluate(() => {
        window.taken = {};
        window.addEventListener('keydown', (e) => {
          window.taken[(e.ctrlKey ? 'Ctrl+' : '') + e.key] = e.defaultPrevented;
        });
      });
      for (const key of ['F5', 'F1', 'ArrowDown', 'Enter']) await page.keyboard.press(key);
      for (const letter of ['KeyR', 'KeyL', 'KeyF', 'KeyP', 'KeyS', 'KeyD']) {
        await page.keyboard.down('Control');
        await page.keyboard.press(letter);
        await page.keyboard.up('Control');
      }
      const taken = await page.evaluate(() => window.taken);
      check(taken.ArrowDown === true && taken.Enter === true, `arrows: ${JSON.stringify(taken)}`);
      for (const key of ['F5', 'F1', 'Ctrl+r', 'Ctrl+l', 'Ctrl+f', 'Ctrl+p', 'Ctrl+s', 'Ctrl+d']) {
        check(taken[key] === false, `${key} taken: ${JSON.stringify(taken)}`);
      }
      const focus = () => page.evaluate(() => ({
        id: document.activeElement.id, tag: document.activeElement.tagName,
        ring: getComputedStyle(document.activeElement).outlineStyle,
      }));
      await page.keyboard.press('Tab');
      const out = await focus();
      check(out.tag === 'BUTTON' && out.ring !== 'none', `after Tab: ${JSON.stringify(out)}`);
      await page.keyboard.down('Shift');
      await page.keyboard.press('Tab');
      await page.keyboard.up('Shift');
      const back = await focus();
      check(back.id === 'screen' && back.ring !== 'none', `after Shift+Tab: ${JSON.stringify(back)}`);
    });
  },

  // A site whose files do not belong together never starts: the page says which file, in the
  // page. Issue 0's files without their tables, with one of issue 1's modules, or without the
  // manifest that lists them.
  async a_mixed_issue_is_refused() {
    const cases = [
      ['without its tables', (dir) => fs.rmSync(path.join(dir, 'VORTZINE.TAB')), 'VORTZINE.TAB is missing'],
      ['with another issue\'s module', (dir) => fs.copyFileSync(path.join(process.env.VORTZINE_PAGE_DIR, 'MAGMUSIC.0'),
                                                                path.join(dir, 'MAGMUSIC.0')), 'MAGMUSIC.0 is not this issue\'s'],
      ['without a manifest', (dir) => fs.rmSync(path.join(dir, 'vortzine-issue.json')), 'has no vortzine-issue.json'],
    ];
    for (const [what, change, message] of cases) {
      const dir = exportIssue(path.join(__dirname, '../../examples/issue0'));
      try {
        change(dir);
        await withPage(async ({ page, url }) => {
          await page.goto(url('other-issue/?text=1'));
          await waitFor(page, () => window.vortzine.state === 'refused', null, `the refusal ${what}`);
          const seen = await page.evaluate(() => ({
            notice: document.getElementById('notice').textContent,
            status: document.getElementById('status').textContent,
            frames: window.vortzine.firstFrameMs,
          }));
          check(seen.notice.includes(message) && seen.status.includes(message) && seen.frames === null,
                `${what}: ${JSON.stringify(seen)}`);
        }, dir);
      } finally {
        fs.rmSync(dir, { recursive: true, force: true });
      }
    }
  },

  // The canvas's text alternative says what page it is and what is lit, the live region tells
  // each new page, an article's visible lines follow its scrolling, and the whole article reads
  // as text in the page until it is closed.
  async text_follows_the_screen() {
    await withPage(async ({ page, url }) => {
      await openLive(page, url);
      const described = (text) => waitFor(page, (t) => {
        const canvas = document.getElementById('screen');
        const description = document.getElementById(canvas.getAttribute('aria-describedby'));
        return description.textContent.includes(t);
      }, text, `the description to say "${text}"`);
      await page.keyboard.press('Space');
      await described('Main menu, item 1 of 5 lit');
      await page.keyboard.press('ArrowRight');
      await described('Main menu, item 2 of 5 lit');
      await waitFor(page, () => document.getElementById('screen-news').textContent.includes('item 2 of 5') &&
                                document.getElementById('screen-news').getAttribute('aria-live') === 'polite',
                    null, 'the live region');
      await page.keyboard.press('Enter');
      await described('Section 2, item 1 lit');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await described('Section 2, item 3 lit: Becoming a Programmer/Artists for ·The Velvet Static· Crew');
      await page.keyboard.press('Enter');
      await described('So you want in. Cool.');
      const first = await page.evaluate(() => document.getElementById('screen-description').textContent);
      await page.keyboard.press('ArrowDown');
      await waitFor(page, (f) => {
        const now = document.getElementById('screen-description').textContent;
        return now !== f && now.includes('Lines shown:');
      }, first, 'the visible lines to scroll');
      await page.click('#read-as-text-button');
      const view = await page.evaluate(() => ({
        shown: !document.getElementById('read-as-text').hidden,
        focus: document.activeElement.id,
        text: document.querySelector('#read-as-text pre').textContent,
      }));
      check(view.shown && view.focus === 'read-as-text-title' && view.text.includes('So you want in. Cool.') &&
            view.text.split('\n').length > 14, `the article as text: ${JSON.stringify(view)}`);
      await page.keyboard.press('Escape');
      const closed = await page.evaluate(() => ({
        hidden: document.getElementById('read-as-text').hidden, focus: document.activeElement.id,
        state: window.vortzine.place.kind,
      }));
      check(closed.hidden && closed.focus === 'screen' && closed.state === 'article',
            `closing the text: ${JSON.stringify(closed)}`);
    });
  },

  // An address opens its place at once, and follows the reader; Back goes back a page (up by
  // the magazine's own Escape), Forward opens the page again.
  async an_address_opens_its_place() {
    await withPage(async ({ page, url }) => {
      const ARTICLE_TITLE = 'Becoming a Programmer/Artists for ·The Velvet Static· Crew';
      const place = () => page.evaluate(() => ({ hash: location.hash, kind: window.vortzine.place && window.vortzine.place.kind,
                                                  text: window.vortzine.screenText }));
      await page.goto(url('?text=1#section-2/article-3'));
      await waitForText(page, 'So you want in. Cool.');
      let now = await place();
      check(now.hash === '#section-2/article-3' && now.kind === 'article' && now.text.includes(ARTICLE_TITLE),
            `opened at the article: ${now.hash} ${now.kind}`);
      // The other kinds of page, each opened at its address.
      for (const [address, kind, section, slide, text] of [
        ['section-2/slides-4/slide-2', 'slideshow', 2, 2, ''],
        ['section-2/info-5/article', 'article', 2, 0, 'Percent'],
        ['menu-4', 'menu', 4, 0, ''],
      ]) {
        await page.goto('about:blank');
        await page.goto(url(`?text=1#${address}`));
        await waitFor(page, ([k, t]) => window.vortzine.place && window.vortzine.place.kind === k &&
                                        window.vortzine.firstFrameMs !== null && window.vortzine.screenText.includes(t),
                      [kind, text], `the page at #${address}`);
        now = await page.evaluate(() => ({ hash: location.hash, ...window.vortzine.place }));
        check(now.hash === `#${address}` && now.section === section && (!slide || now.slide === slide),
              `at #${address}: ${JSON.stringify(now)}`);
      }
      await page.goto('about:blank');
      await page.goto(url('?text=1#section-2'));
      await waitFor(page, () => window.vortzine.place && window.vortzine.place.kind === 'section' &&
                                window.vortzine.firstFrameMs !== null, null, 'the section menu');
      await page.keyboard.press('ArrowDown');
      await page.keyboard.press('ArrowDown');
      await waitFor(page, () => location.hash === '#section-2/item-3', null, 'the lit item in the address');
      const entries = await page.evaluate(() => history.length);
      await page.keyboard.press('Enter');
      await waitForText(page, 'So you want in. Cool.');
      now = await place();
      check(now.hash === '#section-2/article-3', `reading: ${now.hash}`);
      await page.goBack();
      await waitFor(page, () => window.vortzine.place.kind === 'section' && !window.vortzine.screenText.includes('Percent'),
                    null, 'the section menu again');
      now = await place();
      const after = await page.evaluate(() => history.length);
      check(now.hash === '#section-2/item-3' && after === entries + 1, `back: ${now.hash}, ${after} entries`);
      await page.goForward();
      await waitFor(page, () => location.hash === '#section-2/article-3' && window.vortzine.place &&
                                window.vortzine.place.kind === 'article' && window.vortzine.screenText.includes('So you want in'),
                    null, 'the article again');
    });
  },

  // In another page's frame the magazine leaves the keyboard to its host's autofocus box until
  // the reader clicks in it.
  async a_frame_leaves_the_focus_to_its_host() {
    await withPage(async ({ page, url }) => {
      await page.setContent(`<input id="box" autofocus>
        <iframe id="frame" src="${url('?text=1')}" width="760" height="560"></iframe>`);
      const frame = await (await page.$('#frame')).contentFrame();
      await waitFor(frame, () => window.vortzine && window.vortzine.state === 'running' &&
                                 window.vortzine.firstFrameMs !== null, null, 'the framed magazine');
      await page.keyboard.type('a b');
      const host = await page.evaluate(() => ({ focus: document.activeElement.id,
                                               value: document.getElementById('box').value }));
      const hint = await frame.evaluate(() => !document.getElementById('hint').hidden);
      check(host.focus === 'box' && host.value === 'a b' && hint, `the host: ${JSON.stringify(host)}, hint ${hint}`);
      await frame.click('#screen');
      await page.keyboard.press('Space');
      await waitFor(frame, (t) => window.vortzine.screenText.includes(t), MAIN_MENU, 'the main menu in the frame');
    });
  },

  // A key script typed into the address keeps its waits' + as it is (a form's encoding, with
  // + for a space and %2B for a +, is what the fixed-clock cases use).
  async a_key_script_keeps_its_waits() {
    await withPage(async ({ page, url }) => {
      await page.goto(url('?text=1&keys=space +2500 enter'));
      await waitForText(page, SECTION);
    });
  },

  // Opened as a file, the page says in itself how to serve it.
  async opened_as_a_file() {
    await withPage(async ({ page }) => {
      await page.goto(`file://${path.resolve(process.env.VORTZINE_PAGE_DIR, 'index.html')}`);
      await waitFor(page, () => window.vortzine.state === 'unserved', null, 'the notice');
      const notice = await page.evaluate(() => document.getElementById('notice').textContent);
      check(notice.includes('scripts/serve-web') && notice.includes('web server'), `the notice: ${notice}`);
    });
  },

  // One copy of the page, two issues in folders below it (?issue=DIR): each shows its own
  // intro and gives the page its name; a folder that is no plain relative path is refused. The
  // .wasm is fetched once, with its type or without.
  async two_issues_from_one_page() {
    const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vortzine-page-'));
    try {
      for (const name of fs.readdirSync(PAGE_DIR)) {
        if (!name.startsWith('VORTZINE.') && !name.startsWith('MAGMUSIC.')) {
          fs.copyFileSync(path.join(PAGE_DIR, name), path.join(root, name));
        }
      }
      exportIssue(PAGE_DIR, path.join(root, 'issues', 'one'));
      exportIssue(path.join(__dirname, '../../examples/issue0'), path.join(root, 'issues', 'zero'));
      await withPage(async ({ page, url }) => {
        for (const [folder, title, text, prefix = ''] of [
          ['issues/one', 'Vortzine #1 (July 1995)', MAIN_MENU],
          ['issues/zero', 'Vortzine #0 (the sample issue)', null],
          ['issues/one', 'Vortzine #1 (July 1995)', null, 'untyped/']]) {
          const wasm = [];
          page.on('request', (request) => request.url().endsWith('.wasm') && wasm.push(request.url()));
          await page.goto(url(`${prefix}?issue=${folder}&text=1&keys=${encodeURIComponent('space +2500')}`));
          await waitFor(page, () => window.vortzine.state === 'running' &&
                                    window.vortzine.firstFrameMs !== null, null, `${folder} running`);
          await waitFor(page, (t) => document.title === t, title, `the title ${title}`);
          const shown = await page.evaluate(() => window.vortzine.missingFiles);
          check(shown.length === 0, `${folder} misses ${shown}`);
          if (text) await waitForText(page, text);
          check(wasm.length === 1, `${prefix}${folder}: the .wasm fetched ${wasm.length} times`);
          page.removeAllListeners('request');
        }
        for (const bad of ['../issues/one', '/issues/one', 'https://example.com/x', 'issues/./one',
          'issues/..', '%2e%2e/x']) {
          const requests = [];
          page.on('request', (request) => requests.push(request.url()));
          await page.goto(url(`?issue=${encodeURIComponent(bad)}`));
          await waitFor(page, () => window.vortzine.state === 'refused', null, `${bad} refused`);
          const status = await page.evaluate(() => document.getElementById('status').textContent);
          check(status.includes('?issue=FOLDER'), `${bad}: ${status}`);
          check(!requests.some((r) => /VORTZINE|MAGMUSIC/.test(r)), `${bad} fetched ${requests}`);
          page.removeAllListeners('request');
        }
      }, null, root);
    } finally {
      fs.rmSync(root, { recursive: true, force: true });
    }
  },

  // The whole magazine in one file, opened from file:// with nothing beside it: it plays.
  async one_file_plays_from_file_url() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortzine-site-'));
    try {
      exportSite(path.join(dir, 'site'));
      const name = 'vortzine-Vortzine__1__July_1995_.html';
      fs.renameSync(path.join(dir, 'site', name), path.join(dir, name));
      fs.rmSync(path.join(dir, 'site'), { recursive: true });
      await withPage(async ({ page, errors }) => {
        await page.goto(`file://${path.join(dir, name)}?text=1&keys=${encodeURIComponent('space +2500')}`);
        await waitFor(page, () => window.vortzine.state === 'running' &&
                                  window.vortzine.firstFrameMs !== null, null, 'the first frame');
        check(await page.title() === 'Vortzine #1 (July 1995)', await page.title());
        const missing = await page.evaluate(() => window.vortzine.missingFiles);
        check(missing.length === 0, `missing ${missing}`);
        await waitForText(page, MAIN_MENU);
        check(errors.length === 0, errors.join('\n'));
      });
    } finally {
      fs.rmSync(dir, { recursive: true, force: true });
    }
  },
};

runCase(cases);
