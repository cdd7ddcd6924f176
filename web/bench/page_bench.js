// The web edition's budgets, measured in headless chromium (scripts/bench runs this): the
// page's own files raw and gzipped, the first frame after the page starts loading, and the
// page's CPU (its renderer and the GPU process together) in the intro and in the main menu,
// each also as a ratio to a bare page making the same kind of changes in the same browser
// (reference_page.html). Prints "= name | measured | against | ratio" rows for the summary,
// and the details above them. Not a test: nothing passes or fails.
//
//   node page_bench.js PAGE_DIR [SECONDS]
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const pageDir = process.argv[2];
process.env.VORTZINE_PAGE_DIR = pageDir;  // what the tests' server serves
const { serve, launch } = require('../tests/harness');

const seconds = Number(process.argv[3] || 10);
const OWN_FILES = ['index.html', 'page.js', 'place.js', 'issue_check.js', 'audio-worklet.js', 'vortzine.js',
                   'vortzine.wasm'];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds of each of the browser's processes, and what it is: a renderer (where the
// program, the canvas and the sound worklet run), the GPU process (which composites the page)
// or the rest of the browser (its own process, the sound service, the network).
async function cpuSeconds(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  const kind = (type) => (type === 'renderer' ? 'page' : type === 'GPU' ? 'gpu' : 'rest');
  return new Map(processInfo.map((p) => [p.id, { kind: kind(p.type), cpu: p.cpuTime }]));
}

// Per process, so that a process that ends in the window (a closed page's renderer) takes
// nothing away from the others' figure; one that starts in it counts from nothing.
async function cpuOver(session, ms) {
  const before = await cpuSeconds(session);
  const start = Date.now();
  await sleep(ms);
  const after = await cpuSeconds(session);
  const wall = (Date.now() - start) / 1000;
  const used = { page: 0, gpu: 0, rest: 0 };
  for (const [id, now] of after) used[now.kind] += now.cpu - (before.has(id) ? before.get(id).cpu : 0);
  const percent = (s) => s / wall * 100;
  return { page: percent(used.page), gpu: percent(used.gpu), rest: percent(used.rest),
           shown: percent(used.page + used.gpu) };
}

function said(cpu) {
  return `renderer and GPU ${cpu.shown.toFixed(2)}% of a core (renderer ${cpu.page.toFixed(2)}%, ` +
    `GPU ${cpu.gpu.toFixed(2)}%; the browser's other processes ${cpu.rest.toFixed(2)}%)`;
}

// The bare reference page in `shape`, settled, over the same window as the page's.
async function reference(browser, session, url, shape) {
  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 640 });
  await page.goto(`${url}reference_page.html?shape=${shape}`);
  await sleep(SETTLED_MS);
  const cpu = await cpuOver(session, seconds * 1000);
  await page.close();
  console.log(`reference page, ${shape} shape, ${seconds} s: ${said(cpu)}`);
  return cpu;
}

// A page spends its first seconds starting up (about a third of a core in the second after its
// first frame, the steady figure three or four seconds later): the CPU figures are of the states
// themselves, so a window opens only once the page has shown frames this long.
const SETTLED_MS = 5000;
async function settled(page) {
  const shownMs = await page.evaluate(() => performance.now() - window.vortzine.firstFrameMs);
  if (shownMs < SETTLED_MS) await sleep(SETTLED_MS - shownMs);
}

function row(name, measured, against, ratio) {
  console.log(`= ${name} | ${measured} | ${against} | ${ratio}`);
}

(async () => {
  // Sizes.
  let raw = 0, gzipped = 0;
  for (const name of OWN_FILES) {
    const bytes = fs.readFileSync(path.join(pageDir, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`${name.padEnd(18)} ${String(bytes.length).padStart(9)} B   gzipped ${String(packed).padStart(8)} B`);
    raw += bytes.length;
    gzipped += packed;
  }
  console.log(`${'page, all'.padEnd(18)} ${String(raw).padStart(9)} B   gzipped ${String(gzipped).padStart(8)} B`);

  const { server, url: at } = await serve();
  const url = at();
  const { server: referenceServer, url: referenceAt } = await serve(null, __dirname);
  const browser = await launch();
  try {
    const session = await browser.target().createCDPSession();
    // First frame: median of five loads without the cache.
    const firsts = [];
    for (let i = 0; i < 5; ++i) {
      const page = await browser.newPage();
      await page.setCacheEnabled(false);
      await page.goto(url);
      await page.waitForFunction(() => window.vortzine.firstFrameMs !== null, { timeout: 30000 });
      firsts.push(await page.evaluate(() => window.vortzine.firstFrameMs));
      await page.close();
    }
    firsts.sort((a, b) => a - b);
    console.log(`first frame after the page starts loading: ${firsts.map((t) => t.toFixed(0)).join(', ')} ms`);

    // CPU: the intro (raster bars every frame), then the main menu (marquee, lamps, music).
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 640 });
    await page.goto(url);
    await page.waitForFunction(() => window.vortzine.firstFrameMs !== null, { timeout: 30000 });
    const starting = await cpuOver(session, SETTLED_MS);
    console.log(`the first ${SETTLED_MS / 1000} s after the first frame (start-up, in the intro): ${said(starting)}`);
    await settled(page);
    const intro = await cpuOver(session, seconds * 1000);
    console.log(`intro, ${seconds} s: ${said(intro)}`);
    await page.keyboard.press('Space');  // ends the intro, and allows sound
    // The lamps start their chase and the music plays as the main menu comes up.
    await page.waitForFunction(() => window.vortzine.lights !== 0 &&
                               window.vortzine.audio.playedFrames > 0, { timeout: 30000 });
    await sleep(2000);
    const menu = await cpuOver(session, seconds * 1000);
    const audio = await page.evaluate(() => window.vortzine.audio);
    console.log(`main menu, ${seconds} s: ${said(menu)}`);
    console.log(`sound: ${audio.playedFrames} frames played, ${audio.starvedMs} ms starved`);
    await page.close();

    // The main menu again, reached by a key script: no key was pressed, so no sound started.
    const silent = await browser.newPage();
    await silent.setViewport({ width: 800, height: 640 });
    await silent.goto(`${url}?keys=space`);
    await silent.waitForFunction(() => window.vortzine.lights !== 0, { timeout: 30000 });
    await sleep(2000);
    await settled(silent);
    const quiet = await cpuOver(session, seconds * 1000);
    console.log(`main menu without sound, ${seconds} s: ${said(quiet)}`);
    await silent.close();
    const introReference = await reference(browser, session, referenceAt(), 'intro');
    const menuReference = await reference(browser, session, referenceAt(), 'menu');

    row('web_page_bytes', `${raw} B`, 'target at most 1572864 B', (raw / 1572864).toFixed(2));
    row('web_page_bytes_gzipped', `${gzipped} B`, 'target at most 614400 B', (gzipped / 614400).toFixed(2));
    row('web_first_frame', `${firsts[2].toFixed(0)} ms (median of 5)`, 'target at most 1000 ms', (firsts[2] / 1000).toFixed(2));
    const core = (cpu) => `${cpu.shown.toFixed(2)}% of one core`;
    row('web_cpu_intro', core(intro), 'target at most 8%', (intro.shown / 8).toFixed(2));
    row('web_cpu_intro_vs_reference', core(intro), `bare page, a third of its canvas every frame ${introReference.shown.toFixed(2)}%`,
        (intro.shown / introReference.shown).toFixed(2));
    row('web_cpu_main_menu', core(menu), 'target at most 5%', (menu.shown / 5).toFixed(2));
    row('web_cpu_main_menu_vs_reference', core(menu), `bare page, marquee strip and silent sound ${menuReference.shown.toFixed(2)}%`,
        (menu.shown / menuReference.shown).toFixed(2));
    row('web_cpu_main_menu_without_sound', core(quiet), `with sound ${menu.shown.toFixed(2)}%`, (quiet.shown / menu.shown).toFixed(2));
  } finally {
    await browser.close();
    server.close();
    referenceServer.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
