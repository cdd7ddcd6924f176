// The page around the magazine: the screen, the keyboard, the lamps, the buttons and the sound.
// The program (vortzine.js and vortzine.wasm, built from the same C++ as the terminal and window
// editions) calls the `vzPage` functions below; everything it reads comes from beside this page.
//
// The issue is the one beside the page (VORTZINE.DAT, MAGMUSIC.0, MAGMUSIC.1, VORTZINE.TAB, as
// vortzine --export-issue writes them), or with issue=DIR the one in that folder below it.
//
// Options, in the address's query (for trying things and for the page's tests):
//   keys=SCRIPT    a key script, as vortzine --keys takes ("+3000 space +2500 enter")
//   clock=fixed    emulated time as fast as the page allows, the run stopping as a headless run
//                  does (idle-ms=N, max-ms=N); the page's tests compare such screens with the
//                  headless program's
//   text=1         the page keeps the text of the screen in window.vortzine.screenText
//   issue=DIR      the issue in DIR, a folder below the page's (one page, several issues)
'use strict';

(() => {
  const WIDTH = 720, HEIGHT = 400;            // the VGA's dots
  const SHOWN_WIDTH = 720, SHOWN_HEIGHT = 540;  // shown at 4:3
  // A built issue: its articles, its two modules and its tables (without the tables, the page
  // shows issue 1 as the program has it built in).
  const ISSUE_FILES = ['VORTZINE.DAT', 'MAGMUSIC.0', 'MAGMUSIC.1', 'VORTZINE.TAB'];
  const query = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);

  // What the page and its tests can see of the run.
  const shown = {
    state: 'loading', exitCode: null, emulatedMs: 0, frames: 0, rows: 25, fontHeight: 16,
    firstFrameMs: null, lights: 0, screenText: '', missingFiles: [], messages: [],
    audio: { state: 'waiting', contextRate: 0, fedFrames: 0, playedFrames: 0, starvedMs: 0,
             muted: false },
  };
  window.vortzine = shown;
  // The 720x400 dots of the screen as RGBA, as the VGA made them (the tests compare them).
  shown.screenPixels = () => vgaContext.getImageData(0, 0, WIDTH, HEIGHT).data;

  // ------------------------------------------------------------------ the screen
  const canvas = $('screen');
  const area = $('screen-area');
  // Both canvases are drawn on by the page's own processor (willReadFrequently keeps them off
  // the GPU): a few changed lines at a time cost less that way than a GPU upload.
  const context = canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  // The VGA's own picture, 720x400, which the shown canvas blows up by whole steps.
  const vga = document.createElement('canvas');
  vga.width = WIDTH;
  vga.height = HEIGHT;
  const vgaContext = vga.getContext('2d', { alpha: false, willReadFrequently: true });
  let stepX = 1, stepY = 1;

  // The largest 4:3 picture that fits, in whole multiples of 720x540 where the page allows. The
  // canvas holds the frame blown up with sharp edges to the next whole multiple of 720x400, and
  // the browser smooths only the last, fractional part of the stretch, as the window does.
  function layOut() {
    const ratio = window.devicePixelRatio || 1;
    const width = area.clientWidth * ratio, height = area.clientHeight * ratio;
    const scale = Math.floor(Math.min(width / SHOWN_WIDTH, height / SHOWN_HEIGHT));
    let w = SHOWN_WIDTH * scale, h = SHOWN_HEIGHT * scale;
    if (scale < 1) {
      w = Math.max(1, Math.floor(Math.min(width, height * 4 / 3)));
      h = Math.floor(w * 3 / 4);
    }
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    stepX = Math.max(1, Math.ceil(w / WIDTH));
    stepY = Math.max(1, Math.ceil(h / HEIGHT));
    if (canvas.width !== WIDTH * stepX || canvas.height !== HEIGHT * stepY) {
      canvas.width = WIDTH * stepX;
      canvas.height = HEIGHT * stepY;
    }
    copyLines(0, HEIGHT);
  }

  function copyLines(first, lines) {
    context.imageSmoothingEnabled = false;
    context.drawImage(vga, 0, first, WIDTH, lines, 0, first * stepY, WIDTH * stepX,
                      lines * stepY);
  }

  new ResizeObserver(layOut).observe(area);

  // ------------------------------------------------------------------ keys and focus
  const keys = [];
  let running = false;
  let program = null;

  function showFocus() {
    $('hint').hidden = document.hasFocus() && document.activeElement === canvas;
  }
  canvas.addEventListener('focus', showFocus);
  canvas.addEventListener('blur', showFocus);
  window.addEventListener('focus', showFocus);
  window.addEventListener('blur', showFocus);
  canvas.addEventListener('pointerdown', () => {
    canvas.focus();
    audio.allow();
  });
  $('hint').addEventListener('click', () => canvas.focus());

  // The program says which keys are the PC's; the others stay the browser's. It is asked
  // directly, on its stack (ccall would wait for the program's own turn to end).
  function translateKey(event) {
    const stack = program.stackSave();
    try {
      const key = program.stackAlloc(64);
      program.stringToUTF8(event.key, key, 64);
      return program._vz_web_key(key, event.ctrlKey ? 1 : 0, event.altKey ? 1 : 0);
    } finally {
      program.stackRestore(stack);
    }
  }

  canvas.addEventListener('keydown', (event) => {
    if (event.isComposing || event.metaKey) return;
    audio.allow();
    if (!program || !running) return;
    const code = translateKey(event);
    if (code < 0) return;
    event.preventDefault();
    if (keys.length < 64) keys.push(code);
  });

  // ------------------------------------------------------------------ the sound
  // An AudioWorklet plays the slices the program's player prepares; browsers allow sound only
  // after the reader's first key or click, so the context is made then.
  const audio = {
    rate: 0, context: null, node: null, gain: null, ready: false, starting: false,
    generation: 0, played: 0, playedAt: 0, pending: [],
    available(rate) {
      this.rate = rate;
      if (typeof AudioWorkletNode === 'function') return true;
      shown.audio.state = 'unavailable';
      showStatus();
      return false;
    },
    async allow() {
      if (this.context || this.starting || !this.rate) return;
      this.starting = true;
      try {
        try {
          this.context = new AudioContext({ sampleRate: this.rate, latencyHint: 'interactive' });
        } catch {
          this.context = new AudioContext({ latencyHint: 'interactive' });  // resampled, then
        }
        await this.context.audioWorklet.addModule(workletUrl());
        this.node = new AudioWorkletNode(this.context, 'vortzine-sound', {
          numberOfInputs: 0, outputChannelCount: [2], processorOptions: { rate: this.rate },
        });
        this.node.port.onmessage = (event) => {
          const report = event.data;
          if (report.generation === this.generation) {
            this.played = report.played;
            this.playedAt = report.time;
          }
          shown.audio.playedFrames = report.playedTotal;
          shown.audio.starvedMs = Math.round(report.starved * 1000 / this.rate);
          showStatus();
        };
        this.gain = this.context.createGain();
        this.gain.gain.value = shown.audio.muted ? 0 : 1;
        this.node.connect(this.gain).connect(this.context.destination);
        await this.context.resume();
        shown.audio.contextRate = this.context.sampleRate;
        this.ready = true;
      } catch (e) {
        console.warn('vortzine: no sound:', e);
      }
      shown.audio.state = this.ready ? this.context.state : 'unavailable';
      showStatus();
    },
    live() {
      return this.ready && this.context.state === 'running' && !document.hidden;
    },
    // What the worklet has played by now: its last report, and the time since at its pace.
    framesPlayed() {
      if (!this.playedAt) return this.played;
      const since = Math.max(0, this.context.currentTime - this.playedAt);
      return this.played + since * this.rate;
    },
    // Slices go to the worklet together, once the program gives the page its turn.
    queue(samples) {
      const copy = new Int16Array(samples);
      shown.audio.fedFrames += copy.length / 2;
      this.pending.push(copy);
    },
    flush() {
      if (!this.pending.length) return;
      const slices = this.pending;
      this.pending = [];
      this.node.port.postMessage({ type: 'queue', generation: this.generation, slices },
                                 slices.map((slice) => slice.buffer));
    },
    start() { this.restart('start'); },
    stop() { this.restart('stop'); },
    restart(type) {
      this.pending = [];
      this.generation += 1;
      this.played = 0;
      this.playedAt = 0;
      if (this.node) this.node.port.postMessage({ type, generation: this.generation });
    },
    setMuted(muted) {
      shown.audio.muted = muted;
      if (this.gain) this.gain.gain.value = muted ? 0 : 1;
    },
  };
  // A hidden page gets no animation frames, so the program rests; so does its sound.
  document.addEventListener('visibilitychange', () => {
    if (!audio.context) return;
    if (document.hidden) {
      audio.context.suspend();
    } else {
      audio.context.resume();
    }
    shown.audio.state = document.hidden ? 'suspended' : 'running';
  });

  // ------------------------------------------------------------------ the panel
  const lamps = [['lamp-num', 0x20], ['lamp-caps', 0x40], ['lamp-scroll', 0x10]];

  let statusText = '';
  function showStatus() {
    let text = '';
    if (shown.state === 'refused') {
      text = shown.messages.join(' ');  // the issue cannot run: the program says why
    } else if (shown.state === 'loading') {
      text = 'Loading…';
    } else if (shown.audio.state === 'unavailable') {
      text = 'No sound in this browser';
    } else if (audio.ready) {
      text = `Sound ${shown.audio.muted ? 'muted' : 'on'} · starved ${shown.audio.starvedMs} ms`;
    } else if (audio.rate) {
      text = 'Sound starts with your first key or click';
    }
    // Only a change is written: the worklet reports many times a second.
    if (text !== statusText) $('status').textContent = statusText = text;
  }

  $('mute').addEventListener('click', () => {
    audio.setMuted(!shown.audio.muted);
    $('mute').textContent = shown.audio.muted ? 'Unmute' : 'Mute';
    $('mute').setAttribute('aria-pressed', String(shown.audio.muted));
    audio.allow();
    showStatus();
    canvas.focus();
  });

  let pictureNumber = 0;
  $('save').addEventListener('click', () => {
    vga.toBlob((blob) => {
      pictureNumber += 1;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = `vortzine-${String(pictureNumber).padStart(4, '0')}.png`;
      link.click();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
    canvas.focus();
  });

  let readAgain = null;  // the program's wake-up while the last screen stays
  $('read-again').addEventListener('click', () => {
    $('ended').hidden = true;
    canvas.focus();
    if (readAgain) readAgain(true);
  });

  // ------------------------------------------------------------------ what the program calls
  const turns = new MessageChannel();  // a turn for the browser without a timer's delay
  const vzPage = {
    wantsScreenText: query.get('text') === '1',
    onNextFrame(wakeUp) {
      audio.flush();
      requestAnimationFrame(() => wakeUp());
    },
    onYield(wakeUp) {
      turns.port1.onmessage = () => wakeUp();
      turns.port2.postMessage(0);
    },
    onTimeout(ms, wakeUp) {
      audio.flush();
      // A hidden page gets no animation frames: the program rests until it is shown again.
      if (document.hidden) {
        requestAnimationFrame(() => wakeUp());
      } else {
        // Timers count whole milliseconds and drop the fraction: rounded down, the wait would end
        // just before the program's moment and cost it another wake-up to reach it.
        setTimeout(wakeUp, Math.ceil(ms));
      }
    },
    onReadAgain(timeoutMs, wakeUp) {
      audio.flush();
      const timer = setTimeout(() => { readAgain = null; wakeUp(false); }, timeoutMs);
      readAgain = (asked) => { clearTimeout(timer); readAgain = null; wakeUp(asked); };
    },
    showScanLines(pixels, first, lines, rows, fontHeight) {
      const dots = new Uint8ClampedArray(pixels.buffer, pixels.byteOffset, pixels.length);
      vgaContext.putImageData(new ImageData(dots, WIDTH, lines), 0, first);
      copyLines(first, lines);
      shown.rows = rows;
      shown.fontHeight = fontHeight;
      if (shown.firstFrameMs === null) shown.firstFrameMs = performance.now();
    },
    showLights(flags) {
      shown.lights = flags;
      for (const [id, bit] of lamps) $(id).classList.toggle('on', (flags & bit) !== 0);
    },
    showRunState(state, exitCode, emulatedMs, frames) {
      running = state === 'running';
      keys.length = 0;
      Object.assign(shown, { state, exitCode: state === 'ended' ? exitCode : null });
      if (!running) Object.assign(shown, { emulatedMs, frames });
      const over = state === 'ended' && query.get('clock') !== 'fixed';
      $('ended').hidden = !over;
      $('ended-text').textContent = exitCode === 0 ? 'The magazine has ended.'
                                  : `The magazine has ended (exit code ${exitCode}).`;
      showStatus();
    },
    showScreenText(text) { shown.screenText = text; },
    nextKey() { return keys.length ? keys.shift() : -1; },
    audio,
  };

  // ------------------------------------------------------------------ one file
  // The whole magazine as one file (vortzine --export-site writes it beside the site) carries
  // every file the page fetches as base64 in window.vortzineFiles: read from there, it plays
  // offline and from file://. Elsewhere these are plain fetches.
  function pageFetch(name) {
    const embedded = window.vortzineFiles;
    if (!embedded) return fetch(name);
    if (!Object.hasOwn(embedded, name)) return Promise.resolve(new Response(null, { status: 404 }));
    const bytes = Uint8Array.from(atob(embedded[name]), (c) => c.charCodeAt(0));
    const type = name.endsWith('.wasm') ? 'application/wasm' : 'application/octet-stream';
    return Promise.resolve(new Response(bytes, { headers: { 'Content-Type': type } }));
  }

  function workletUrl() {
    const embedded = window.vortzineFiles;
    if (!embedded || !embedded['audio-worklet.js']) return 'audio-worklet.js';
    const bytes = Uint8Array.from(atob(embedded['audio-worklet.js']), (c) => c.charCodeAt(0));
    return URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' }));
  }

  // ------------------------------------------------------------------ which issue
  // ?issue=DIR serves an issue from a folder below the page's, so that one copy of the page
  // serves several. Only a plain relative path of safe segments is taken (letters, digits, dot,
  // dash, underscore; none leading with a dot, so no ".."; no scheme, no leading slash): the
  // address cannot lead the page's fetches anywhere else. '' is the issue beside the page;
  // null a folder refused.
  function issueFolder() {
    if (!query.has('issue')) return '';
    const segments = query.get('issue').replace(/\/$/, '').split('/');
    const safe = segments.every((segment) => /^[A-Za-z0-9_-][A-Za-z0-9._-]*$/.test(segment));
    return safe ? `${segments.join('/')}/` : null;
  }

  function refuseIssue() {
    shown.state = 'refused';
    shown.messages.push('This page shows an issue from a folder below it: ?issue=FOLDER, ' +
                        'a plain relative path (letters, digits, ".", "-", "_"; no "..").');
    showStatus();
  }

  // The page takes its title from the issue it shows (VORTZINE.NAM, its name as
  // vortzine --export-issue writes it); without one it keeps its own.
  async function showIssueName(folder) {
    try {
      const response = await pageFetch(`${folder}VORTZINE.NAM`);
      const name = response.ok ? (await response.text()).split('\n')[0].trim() : '';
      if (name) document.title = name;
    } catch {
      // no name: the page's own title stays
    }
  }

  // The program's .wasm, fetched once: compiled as it streams where the host labels it
  // application/wasm, else from the same response's bytes (a host that sends it without its
  // type would otherwise have it downloaded twice).
  function instantiateOnce(imports, receive) {
    (async () => {
      const response = await pageFetch('vortzine.wasm');
      if (!response.ok) throw new Error(`vortzine.wasm: ${response.status}`);
      const typed = (response.headers.get('Content-Type') || '').startsWith('application/wasm');
      const result = typed && WebAssembly.instantiateStreaming
        ? await WebAssembly.instantiateStreaming(response, imports)
        : await WebAssembly.instantiate(await response.arrayBuffer(), imports);
      receive(result.instance, result.module);
    })().catch((error) => {
      shown.messages.push(`The program cannot load: ${error.message}`);
      shown.state = 'refused';
      showStatus();
    });
    return {};
  }

  // ------------------------------------------------------------------ start
  const folder = issueFolder();
  if (folder === null) {
    refuseIssue();
    return;
  }
  showIssueName(folder);
  // The issue's files are fetched while the program loads; a file the site does not have is
  // simply not there, and the magazine says so itself.
  const issue = Promise.all(ISSUE_FILES.map(async (name) => {
    try {
      const response = await pageFetch(`${folder}${name}`);
      return response.ok ? [name, new Uint8Array(await response.arrayBuffer())] : [name, null];
    } catch {
      return [name, null];
    }
  }));

  const args = [];
  if (query.get('clock') === 'fixed') {
    args.push('--headless');
    for (const option of ['idle-ms', 'max-ms']) {
      if (query.has(option)) args.push(`--${option}`, query.get(option));
    }
  }
  if (query.has('keys')) args.push('--keys', '/keys.txt');

  VortzineModule({
    arguments: args,
    vzPage,
    instantiateWasm: instantiateOnce,
    preRun: [(module) => {
      program = module;
      module.addRunDependency('issue');
      issue.then((files) => {
        module.FS.mkdir('/issue');
        for (const [name, bytes] of files) {
          if (bytes) {
            module.FS.writeFile(`/issue/${name}`, bytes);
          } else {
            shown.missingFiles.push(name);
          }
        }
        if (query.has('keys')) module.FS.writeFile('/keys.txt', query.get('keys'));
        module.FS.chdir('/issue');  // the magazine reads its files from where it runs
        module.removeRunDependency('issue');
      });
    }],
    print: (text) => console.log(text),
    printErr: (text) => {
      console.warn(text);
      shown.messages.push(text);
    },
  });

  canvas.focus();
  showFocus();
  showStatus();
})();
