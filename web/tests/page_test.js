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
  withPage, exportSite, waitFor, waitForText, waitForStillScreen, expectSameScreenAsHeadless, exportIssue, screenshot, check, runCase,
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

const cases = {
  // The page loads, shows its first frame, takes the focus, and lays the screen out at 4:3 in
  // whole steps, letterboxed.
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
          const area = document.getElementById('screen-area');
          return area.clientWidth === w && { w: parseFloat(c.style.width),
            h: parseFloat(c.style.height), cw: c.width, ch: c.height };
        }, width, `the screen laid out for ${width}x${height}`)).jsonValue();
      };
      for (const [width, height, shown, held] of [
        [800, 640, [720, 540], [720, 800]],        // 1x: 400 lines held as 800, shown as 540
        [1600, 1300, [1440, 1080], [1440, 1200]],  // 2x
        [2000, 1000, [720, 540], [720, 800]],      // too low for 2x: 1x, letterboxed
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

  // Ctrl-C is Ctrl-Break: the program ends with 255, its screen showing ^C.
  async ctrl_c_is_ctrl_break() {
    await withPage(async ({ page, url }) => {
      await openLive(page, url);
      await pressAndWait(page, 'Space', MAIN_MENU);
      await page.keyboard.down('Control');
      await page.keyboard.press('KeyC');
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
        fs.writeFileSync(path.join(dir, 'VORTZINE.TAB'), 'not the tables of an issue');
        await page.goto(url('other-issue/'));
        await waitFor(page, () => window.vortzine.state === 'refused', null, 'the refusal');
        const status = await page.evaluate(() => document.getElementById('status').textContent);
        check(status.includes('VORTZINE.TAB'), `the page says: ${status}`);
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
