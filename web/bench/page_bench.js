// The web edition's budgets, measured in headless chromium (scripts/bench runs this): the
// page's own files raw and gzipped, the first frame after the page starts loading, and the
// page's CPU in the intro and in the main menu. Prints "= name | measured | against | ratio"
// rows for the summary, and the details above them. Not a test: nothing passes or fails.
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
const OWN_FILES = ['index.html', 'page.js', 'audio-worklet.js', 'vortzine.js', 'vortzine.wasm'];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// CPU seconds of the page's processes (the renderer, where the program, the canvas and the
// sound worklet run) and of the rest of the browser (its own process and the GPU process,
// which composites the page).
async function cpuSeconds(session) {
  const { processInfo } = await session.send('SystemInfo.getProcessInfo');
  let page = 0, rest = 0;
  for (const p of processInfo) {
    if (p.type === 'renderer') page += p.cpuTime; else rest += p.cpuTime;
  }
  return { page, rest };
}

async function cpuOver(session, ms) {
  const before = await cpuSeconds(session);
  const start = Date.now();
  await sleep(ms);
  const after = await cpuSeconds(session);
  const wall = (Date.now() - start) / 1000;
  return { page: (after.page - before.page) / wall * 100, rest: (after.rest - before.rest) / wall * 100 };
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
    await sleep(1000);
    const intro = await cpuOver(session, seconds * 1000);
    console.log(`intro, ${seconds} s: page ${intro.page.toFixed(2)}% of a core, browser and GPU processes ${intro.rest.toFixed(2)}%`);
    await page.keyboard.press('Space');  // ends the intro, and allows sound
    // The lamps start their chase and the music plays as the main menu comes up.
    await page.waitForFunction(() => window.vortzine.lights !== 0 &&
                               window.vortzine.audio.playedFrames > 0, { timeout: 30000 });
    await sleep(2000);
    const menu = await cpuOver(session, seconds * 1000);
    const audio = await page.evaluate(() => window.vortzine.audio);
    console.log(`main menu, ${seconds} s: page ${menu.page.toFixed(2)}% of a core, browser and GPU processes ${menu.rest.toFixed(2)}%`);
    console.log(`sound: ${audio.playedFrames} frames played, ${audio.starvedMs} ms starved`);
    await page.close();

    // The main menu again, reached by a key script: no key was pressed, so no sound started.
    const silent = await browser.newPage();
    await silent.setViewport({ width: 800, height: 640 });
    await silent.goto(`${url}?keys=space`);
    await silent.waitForFunction(() => window.vortzine.lights !== 0, { timeout: 30000 });
    await sleep(2000);
    const quiet = await cpuOver(session, seconds * 1000);
    console.log(`main menu without sound, ${seconds} s: page ${quiet.page.toFixed(2)}% of a core, browser and GPU processes ${quiet.rest.toFixed(2)}%`);

    row('web_page_bytes', `${raw} B`, 'target at most 1572864 B', (raw / 1572864).toFixed(2));
    row('web_page_bytes_gzipped', `${gzipped} B`, 'target at most 614400 B', (gzipped / 614400).toFixed(2));
    row('web_first_frame', `${firsts[2].toFixed(0)} ms (median of 5)`, 'target at most 1000 ms', (firsts[2] / 1000).toFixed(2));
    row('web_cpu_intro', `${intro.page.toFixed(2)}% of one core`, 'target at most 10%', (intro.page / 10).toFixed(2));
    row('web_cpu_main_menu', `${menu.page.toFixed(2)}% of one core`, 'target at most 5%', (menu.page / 5).toFixed(2));
    row('web_cpu_main_menu_without_sound', `${quiet.page.toFixed(2)}% of one core`, `with sound ${menu.page.toFixed(2)}%`, (quiet.page / menu.page).toFixed(2));
  } finally {
    await browser.close();
    server.close();
  }
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
