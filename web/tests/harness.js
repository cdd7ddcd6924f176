// What the browser tests share: a small server for the built page (and for variants of the
// issue with files missing), Debian's chromium driven by puppeteer-core, the native program's
// headless screens to compare the page with, and waits for states with generous deadlines.
'use strict';

const childProcess = require('child_process');
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const PAGE_DIR = process.env.VORTZINE_PAGE_DIR;
const NATIVE = process.env.VORTZINE_BINARY;
const SHOTS_DIR = process.env.VORTZINE_SCREENSHOTS_DIR;
const CHROMIUM = process.env.VORTZINE_CHROMIUM || '/usr/bin/chromium';
const ISSUE_FILES = ['VORTZINE.DAT', 'MAGMUSIC.0', 'MAGMUSIC.1', 'VORTZINE.TAB'];
const MANIFEST = 'vortzine-issue.json';
// Wall-clock waits: long enough for a loaded machine, as every such test here waits for a
// state, never for a moment.
const DEADLINE_MS = 60000;

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
};

// Serves the page folder at /; /without-NAME/... serves the same with that issue file missing,
// /other-issue/... with the issue files of `otherIssueDir` instead, and /untyped/... with no
// file's type but the HTML's (as a host that does not know .wasm sends it).
function serve(otherIssueDir = null, root = PAGE_DIR) {
  const server = http.createServer((request, response) => {
    let url = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    let missing = null;
    let dir = root;
    const variant = url.match(/^\/without-([^/]+)(\/.*)$/);
    if (variant) [, missing, url] = variant;
    const untyped = url.match(/^\/untyped(\/.*)$/);
    if (untyped) url = untyped[1];
    const other = url.match(/^\/other-issue(\/.*)$/);
    if (other && otherIssueDir) {
      url = other[1];
      if ([...ISSUE_FILES, MANIFEST].includes(url.slice(1))) dir = otherIssueDir;
    }
    const name = url === '/' ? 'index.html' : url.slice(1);
    const file = path.join(dir, path.normalize(name).replace(/^(\.\.[/\\])+/, ''));
    if (name === missing || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    const type = untyped && path.extname(file) !== '.html' ? null : TYPES[path.extname(file)];
    response.writeHead(200, { 'Content-Type': type || 'application/octet-stream' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      server, url: (rest = '') => `http://127.0.0.1:${server.address().port}/${rest}`,
    }));
  });
}

async function launch() {
  const args = ['--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // chromium as root
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
}

// One browser, one server and one page for a test, closed however the test ends.
async function withPage(body, otherIssueDir = null, root = PAGE_DIR) {
  const { server, url } = await serve(otherIssueDir, root);
  const browser = await launch();
  const errors = [];
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 800, height: 640 });
    page.on('pageerror', (error) => errors.push(String(error)));
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(message.text());
    });
    await body({ page, url, errors, browser });
  } finally {
    await browser.close();
    server.close();
  }
}

function waitFor(page, predicate, arg, what) {
  return page.waitForFunction(predicate, { timeout: DEADLINE_MS, polling: 50 }, arg)
    .catch((error) => { throw new Error(`waiting for ${what}: ${error.message}`); });
}

// Waits until the screen's text (the page opened with text=1) holds `text`.
function waitForText(page, text) {
  return waitFor(page, (t) => window.vortzine.screenText.includes(t), text, `"${text}"`);
}

// Waits until the screen has not changed for `stillMs` (an effect has finished).
function waitForStillScreen(page, stillMs = 600) {
  return waitFor(page, (still) => {
    const dots = window.vortzine.screenPixels();
    let sum = 0;
    for (let i = 0; i < dots.length; i += 7) sum = (sum * 31 + dots[i]) | 0;
    const now = performance.now();
    const last = window.vortzineStill;
    if (!last || last.sum !== sum) {
      window.vortzineStill = { sum, since: now };
      return false;
    }
    return now - last.since >= still;
  }, stillMs, 'the screen to keep still');
}

// The native program's headless screen for the same key script and limits, as PNG bytes, in a
// directory of the page's issue files (those of `issueDir` if given) without `missing`.
function headlessScreen(options, missing = [], issueDir = PAGE_DIR) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortzine-web-'));
  try {
    for (const name of ISSUE_FILES) {
      if (!missing.includes(name)) fs.copyFileSync(path.join(issueDir, name), path.join(dir, name));
    }
    const args = ['--headless', '--screen', 'screen.png'];
    if (options.keys !== undefined) {
      fs.writeFileSync(path.join(dir, 'keys.txt'), options.keys);
      args.push('--keys', 'keys.txt');
    }
    if (options.idleMs !== undefined) args.push('--idle-ms', String(options.idleMs));
    if (options.maxMs !== undefined) args.push('--max-ms', String(options.maxMs));
    childProcess.execFileSync(NATIVE, args, { cwd: dir, stdio: 'pipe' });
    return fs.readFileSync(path.join(dir, 'screen.png'));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The page's address for a fixed-clock run, as the headless program is given it.
function fixedClockQuery(options) {
  const query = new URLSearchParams({ clock: 'fixed', text: '1' });
  if (options.keys !== undefined) query.set('keys', options.keys);
  if (options.idleMs !== undefined) query.set('idle-ms', String(options.idleMs));
  if (options.maxMs !== undefined) query.set('max-ms', String(options.maxMs));
  return `?${query}`;
}

// Runs the page on a fixed clock to its end and compares its 720x400 screen, dot for dot,
// with the headless program's for the same script. Gives what the page reported.
async function expectSameScreenAsHeadless(page, url, options, prefix = '', missing = [],
                                          issueDir = PAGE_DIR) {
  const expected = headlessScreen(options, missing, issueDir);
  await page.goto(url(prefix + fixedClockQuery(options)));
  await waitFor(page, () => ['ended', 'stopped'].includes(window.vortzine.state), null,
                'the fixed-clock run to end');
  const result = await page.evaluate(async (pngBase64) => {
    const bytes = Uint8Array.from(atob(pngBase64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                           { colorSpaceConversion: 'none' });
    const scratch = document.createElement('canvas');
    scratch.width = bitmap.width;
    scratch.height = bitmap.height;
    const context = scratch.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const want = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const got = window.vortzine.screenPixels();
    let differing = 0, first = null;
    for (let i = 0; i < want.length; i += 4) {
      if (want[i] !== got[i] || want[i + 1] !== got[i + 1] || want[i + 2] !== got[i + 2]) {
        if (first === null) first = { x: (i / 4) % 720, y: Math.floor(i / 4 / 720) };
        ++differing;
      }
    }
    return { width: bitmap.width, height: bitmap.height, differing, first,
             shown: { ...window.vortzine, audio: undefined } };
  }, expected.toString('base64'));
  if (result.width !== 720 || result.height !== 400) {
    throw new Error(`the headless screen is ${result.width}x${result.height}`);
  }
  if (result.differing !== 0) {
    const where = `${result.differing} dots differ, the first at ${JSON.stringify(result.first)}`;
    throw new Error(`the page's screen is not the headless one: ${where}\n` +
                    result.shown.screenText);
  }
  return result.shown;
}

// A screenshot of the whole page into the screenshots folder (the README's picture comes
// from there).
async function screenshot(page, name) {
  if (!SHOTS_DIR) return;
  fs.mkdirSync(SHOTS_DIR, { recursive: true });
  await page.screenshot({ path: path.join(SHOTS_DIR, name) });
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Runs the named case of a test file: node FILE CASE.
async function runCase(cases) {
  const name = process.argv[2];
  if (!cases[name]) {
    console.error(`no case '${name}' (${Object.keys(cases).join(', ')})`);
    process.exit(2);
  }
  try {
    await cases[name]();
    console.log(`${name}: passed`);
  } catch (error) {
    console.error(`${name}: FAILED\n${error.stack || error}`);
    process.exit(1);
  }
}

// Another issue as a site would serve it: the native program's --export-issue of a folder.
function exportIssue(folder, dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vortzine-issue-'))) {
  childProcess.execFileSync(NATIVE, ['--issue', folder, '--export-issue', dir], { stdio: 'pipe' });
  return dir;
}

// Issue 1's site, with this page in it: the native program's --export-site.
function exportSite(out) {
  childProcess.execFileSync(NATIVE, ['--issue', PAGE_DIR, '--export-site', out, '--page-dir', PAGE_DIR],
                            { stdio: 'pipe' });
  return out;
}

// Replaces a file of an exported issue and lists the new one in its manifest, as a curator who
// exported it so would have.
function replaceListedFile(dir, name, bytes) {
  fs.writeFileSync(path.join(dir, name), bytes);
  const manifestPath = path.join(dir, MANIFEST);
  const manifest = JSON.parse(fs.readFileSync(manifestPath, 'utf8'));
  const entry = manifest.files.find((file) => file.name === name);
  entry.size = Buffer.byteLength(bytes);
  entry.sha256 = crypto.createHash('sha256').update(bytes).digest('hex');
  fs.writeFileSync(manifestPath, JSON.stringify(manifest));
}

module.exports = {
  serve, launch, withPage, exportIssue, exportSite, replaceListedFile, waitFor, waitForText, waitForStillScreen, headlessScreen, expectSameScreenAsHeadless, fixedClockQuery,
  screenshot, check, runCase, DEADLINE_MS,
};
