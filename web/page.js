// The page around the magazine: the screen, the keyboard, the lamps, the buttons and the sound.
// The program (vortzine.js and vortzine.wasm, built from the same C++ as the terminal and window
// editions) calls the `vzPage` functions below; everything it reads comes from beside this page.
//
// The issue is the one beside the page (VORTZINE.DAT, MAGMUSIC.0, MAGMUSIC.1, VORTZINE.TAB,
// VORTZINE.NAM and their manifest vortzine-issue.json, as vortzine --export-issue writes them),
// or with issue=DIR the one in that folder below it; files the manifest does not list are
// refused.
//
// The address's fragment names a place in the magazine (#section-2/article-3: see place.js),
// which the page opens at once and keeps current as the reader moves.
//
// Options, in the address's query (for trying things and for the page's tests):
//   keys=SCRIPT    a key script, as vortzine --keys takes ("+3000 space +2500 enter"; a wait's
//                  + may stand as it is or as %2B)
//   clock=fixed    emulated time as fast as the page allows, the run stopping as a headless run
//                  does (idle-ms=N, max-ms=N); the page's tests compare such screens with the
//                  headless program's
//   text=1         (kept for old addresses: the page always keeps the screen's text in
//                  window.vortzine.screenText, which Ctrl+C copies)
//   issue=DIR      the issue in DIR, a folder below the page's (one page, several issues)
'use strict';

(() => {
  const WIDTH = 720, HEIGHT = 400;            // the VGA's dots
  const SHOWN_WIDTH = 720, SHOWN_HEIGHT = 540;  // shown at 4:3
  // A built issue: its articles, its two modules and its tables (issue_check.js checks them).
  const ISSUE_FILES = ['VORTZINE.DAT', 'MAGMUSIC.0', 'MAGMUSIC.1', 'VORTZINE.TAB'];
  const query = new URLSearchParams(location.search);
  const keyScript = keyScriptOfQuery();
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

  // The key script of the query. A form's encoding writes a space as + (and a + as %2B), while
  // a script typed into the address bar keeps its waits' + as it is: a + before a digit is a
  // wait, any other stands for a space.
  function keyScriptOfQuery() {
    for (const part of location.search.slice(1).split('&')) {
      const [key, value = ''] = part.split(/=(.*)/s);
      if (key !== 'keys') continue;
      const spaced = value.replace(/\+(?![0-9])/g, ' ');
      try {
        return decodeURIComponent(spaced);
      } catch {
        return spaced;
      }
    }
    return null;
  }

  // A page in another page's frame: its host keeps the keyboard until the reader clicks here.
  function embedded() {
    try {
      return window.top !== window;
    } catch {
      return true;  // a host of another origin
    }
  }

  // A message in the page, over the screen, for a page that cannot run.
  function showNotice(lines) {
    const notice = document.createElement('div');
    notice.id = 'notice';
    notice.setAttribute('role', 'alert');
    notice.style.cssText = 'position:absolute;inset:0;display:grid;place-content:center;' +
      'padding:24px;background:#000;color:#ddd;max-width:64ch;margin:auto;';
    for (const line of lines) {
      const paragraph = document.createElement('p');
      paragraph.textContent = line;
      notice.append(paragraph);
    }
    $('screen-area').append(notice);
  }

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

  // The canvas holds the frame blown up with sharp edges to the next whole multiple of 720x400,
  // and the browser smooths only the last, fractional part of the stretch, as the window does.
  function layOut() {
    placePanel();
    const ratio = window.devicePixelRatio || 1;
    const [w, h] = fitScreen(area.clientWidth * ratio, area.clientHeight * ratio);
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    // Centred on whole device pixels: half a pixel off would smooth every sharp step.
    canvas.style.marginLeft = `${Math.floor((area.clientWidth * ratio - w) / 2) / ratio}px`;
    canvas.style.marginTop = `${Math.floor((area.clientHeight * ratio - h) / 2) / ratio}px`;
    stepX = Math.max(1, Math.ceil(w / WIDTH));
    stepY = Math.max(1, Math.ceil(h / HEIGHT));
    if (canvas.width !== WIDTH * stepX || canvas.height !== HEIGHT * stepY) {
      canvas.width = WIDTH * stepX;
      canvas.height = HEIGHT * stepY;
    }
    copyLines(0, HEIGHT);
  }

  // The largest 4:3 picture that fits `width` x `height` device pixels: whole multiples of
  // 720x540 where one fills nearly all of it, else the whole space (a phone's 1170 device pixels
  // across show 1170, not 720).
  const WHOLE_STEP_SHARE = 0.9;
  function fitScreen(width, height) {
    const fit = Math.min(width / SHOWN_WIDTH, height / SHOWN_HEIGHT);
    const whole = Math.floor(fit);
    if (whole >= 1 && whole / fit >= WHOLE_STEP_SHARE) {
      return [SHOWN_WIDTH * whole, SHOWN_HEIGHT * whole];
    }
    const w = Math.max(1, Math.floor(Math.min(width, height * 4 / 3)));
    return [w, Math.floor(w * 3 / 4)];
  }

  // The panel (and the touch keys) go beside the screen where that leaves the screen larger
  // than under it: on a wide window the panel never costs the screen a step.
  let heightUnder = 0;  // what the panel took under the screen, the last time it was there
  function placePanel() {
    const controls = $('controls');
    const beside = document.body.classList.contains('panel-beside');
    if (!beside) heightUnder = controls.offsetHeight;
    const sideWidth = 220;  // body.panel-beside #controls's width
    const width = window.innerWidth, height = window.innerHeight;
    const fitBeside = Math.min((width - sideWidth) / 4, height / 3);
    const fitUnder = Math.min(width / 4, (height - heightUnder) / 3);
    document.body.classList.toggle('panel-beside', fitBeside > fitUnder);
  }

  function copyLines(first, lines) {
    context.imageSmoothingEnabled = false;
    context.drawImage(vga, 0, first, WIDTH, lines, 0, first * stepY, WIDTH * stepX,
                      lines * stepY);
  }

  new ResizeObserver(layOut).observe(area);
  window.addEventListener('resize', layOut);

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
  canvas.addEventListener('pointerdown', (event) => {
    canvas.focus();
    if (event.pointerType === 'mouse') audio.allow();  // a touch allows sound as it ends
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
  const OUTPUT_LATENCY_S = 0.04;
  const audio = {
    rate: 0, context: null, node: null, gain: null, ready: false, starting: false,
    generation: 0, played: 0, playedAt: 0, pending: [],
    available(rate) {
      this.rate = rate;
      if (typeof AudioWorkletNode !== 'function') shown.audio.state = 'unavailable';
      showStatus();
      return shown.audio.state !== 'unavailable';
    },
    async allow() {
      if (this.context || this.starting || !this.rate) return;
      this.starting = true;
      try {
        // 40 ms a burst, as the other editions' sound output: the browser's sound thread (and
        // the worklet in it) wakes 25 times a second, where 'interactive' woke it 100 times.
        const latencyHint = OUTPUT_LATENCY_S;
        try {
          this.context = new AudioContext({ sampleRate: this.rate, latencyHint });
        } catch {
          this.context = new AudioContext({ latencyHint });  // resampled, then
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
    } else if (shown.state !== 'running') {
      text = 'Sound off';
    } else if (audio.ready) {
      text = `Sound ${shown.audio.muted ? 'muted' : 'on'} · starved ${shown.audio.starvedMs} ms`;
    } else if (audio.rate) {
      text = 'Sound starts with your first key, click or tap';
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
      places.caughtUp();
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
      quietAfterTheEnd(state);
      if (running) keysTaken = 0;
      showStatus();
      showWhatToPress();
    },
    showScreenText(text) {
      shown.screenText = text;
      places.showScreenText(text);
      showWhatToPress();
    },
    nextKey() {
      if (!keys.length) return -1;
      keysTaken += 1;
      return keys.shift();
    },
    showPlace(place) {
      shown.place = places.showPlace(place);
    },
    takeKeysToPlace() {
      return query.get('clock') === 'fixed' || keyScript !== null ? '' : places.takeKeysToPlace();
    },
    wantsTextToRead: () => places.wantsTextToRead(),
    audio,
  };

  // ------------------------------------------------------------------ where the reader is
  // The place's address and the screen's text alternative (place.js), with what they need of
  // the program: an article's text, keys pressed for the reader (Back), the page opened again.
  const places = window.VortzinePlaces.attach(canvas, {
    articleText(first, last) {
      const text = program._vz_article_text(first, last);
      try {
        return program.UTF8ToString(text);
      } finally {
        program._free(text);
      }
    },
    pressKeys(names) {
      for (const key of names) {
        const code = translateKey({ key, ctrlKey: false, altKey: false });
        if (code >= 0 && keys.length < 64) keys.push(code);
      }
    },
    reopen: () => location.reload(),
  });

  // A file's SHA-256 by the program's own hash (the export's): crypto.subtle is there only for
  // secure pages and answers only later.
  function sha256(bytes) {
    const data = program._malloc(Math.max(1, bytes.length));
    const hex = program._malloc(65);
    try {
      program.HEAPU8.set(bytes, data);
      program._vz_sha256_hex(data, bytes.length, hex);
      return program.UTF8ToString(hex);
    } finally {
      program._free(data);
      program._free(hex);
    }
  }


  // ------------------------------------------------------------------ after the end
  // The magazine is over: its music stops and the keyboard's lights go out; Read again brings
  // both back.
  function quietAfterTheEnd(state) {
    const over = state !== 'running';
    if (over) {
      for (const [id] of lamps) $(id).classList.remove('on');
      audio.stop();
    }
    if (!audio.context) return;
    if (over) {
      audio.context.suspend();
    } else if (!document.hidden) {
      audio.context.resume();
    }
  }

  // ------------------------------------------------------------------ what to press
  // One line under the screen says what the screen shown takes. The page tells the screens
  // apart by what the program draws on them: the reader's percentage, a section's box, the
  // main menu's marquee (the only thing moving on it), the slideshow's 50 lines.
  let keysTaken = 0;  // since the magazine (re)started: none yet is the intro
  const WHAT_TO_PRESS = {
    intro: 'Press any key, or tap the screen, to open the magazine',
    menu: '← → choose a section · Enter opens it (or tap it on the bar)',
    section: '↑ ↓ choose · Enter reads it (or tap a line) · Esc back to the bar',
    reader: '↑ ↓ scroll (or swipe) · PgUp PgDn a page · Home End · Esc back',
    slideshow: 'Any key (or a tap) shows the next picture',
    picture: 'Any key (or a tap) goes on',
    end: 'The end · Read again starts the magazine over',
    refused: 'This issue cannot be read: the line below says why',
  };
  let screenKind = 'intro';
  let lastRows = [];
  let kindTimer = 0;
  let pendingKind = 'intro';
  shown.screenKind = screenKind;

  function textRows() {
    return shown.screenText.split('\n');
  }

  function kindOfScreen(rows, before) {
    if (shown.state === 'refused') return 'refused';
    if (shown.state !== 'running') return 'end';
    if (shown.rows === 50) return 'slideshow';
    if (/^ *\d{1,3}%/.test((rows[9] || '').slice(14, 19))) return 'reader';  // row 10, column 15
    if (/^▄{60,}/.test((rows[7] || '').slice(7))) return 'section';  // the box's top at row 8
    const still = rows.length === before.length && rows.slice(0, 24).join() === before.slice(0, 24).join();
    if (still && rows[24] !== before[24] && rows[24].trim()) return 'menu';
    if (still && screenKind === 'menu') return 'menu';
    return keysTaken === 0 ? 'intro' : 'picture';
  }

  function showWhatToPress() {
    const rows = textRows();
    const kind = kindOfScreen(rows, lastRows);
    lastRows = rows;
    // A screen on its way (a box opening, a fade) looks like none for a moment: the line changes
    // only once the new kind holds.
    if (kind === pendingKind) return;
    clearTimeout(kindTimer);
    pendingKind = kind;
    const commit = () => {
      screenKind = kind;
      shown.screenKind = kind;
      $('what-to-press').textContent = WHAT_TO_PRESS[kind];
    };
    if (kind === screenKind || ['end', 'refused', 'reader', 'section'].includes(kind)) {
      commit();
    } else {
      kindTimer = setTimeout(commit, 300);
    }
  }

  // ------------------------------------------------------------------ touch
  // A visitor on a touch screen gets keys of their own (the ones the magazine reads) and
  // gestures on the screen: a tap chooses a bar item or a menu line or goes on, a swipe
  // scrolls the reader and moves through the menus.
  function pressPageKey(name) {
    audio.allow();
    if (!program || !running || keys.length >= 64) return;
    const code = translateKey({ key: name, ctrlKey: false, altKey: false });
    if (code >= 0) keys.push(code);
  }

  function useTouch() {
    if (document.body.classList.contains('touch')) return;
    document.body.classList.add('touch');
    $('touch-keys').hidden = false;
    layOut();
  }
  // A touch screen as the main pointer shows them at once (headless browsers, without a mouse,
  // say they cannot hover, so that alone is not taken to mean touch).
  if (matchMedia('(pointer: coarse)').matches) useTouch();

  for (const button of document.querySelectorAll('#touch-keys button')) {
    button.addEventListener('click', () => pressPageKey(button.dataset.key));
  }

  // Where on the screen a point is, in text cells (column and row from 1).
  function cellAt(event) {
    const box = canvas.getBoundingClientRect();
    return {
      column: Math.floor(((event.clientX - box.left) / box.width) * 80) + 1,
      row: Math.floor(((event.clientY - box.top) / box.height) * shown.rows) + 1,
      rowHeight: box.height / shown.rows,
      columnWidth: box.width / 80,
    };
  }

  // The main menu's five items as columns of its bar (row 1), and the one lit.
  const BAR_ITEMS = 5;
  function barItems() {
    const bar = textRows()[0] || '';
    const items = [];
    for (const match of bar.matchAll(/[^\s▌▐▒░▓█]+(?: [^\s▌▐▒░▓█]+)*/g)) {
      items.push({ first: match.index + 1, last: match.index + match[0].length });
    }
    if (items.length !== BAR_ITEMS) {
      items.length = 0;
      for (let i = 0; i < BAR_ITEMS; ++i) items.push({ first: i * 16 + 1, last: i * 16 + 16 });
    }
    const dots = vgaContext.getImageData(0, 0, WIDTH, 16).data;
    for (const item of items) {
      let r = 0, g = 0, b = 0, n = 0;
      for (let y = 0; y < 16; ++y) {
        for (let x = (item.first - 1) * 9; x < item.last * 9; ++x) {
          const i = (y * WIDTH + x) * 4;
          r += dots[i]; g += dots[i + 1]; b += dots[i + 2]; ++n;
        }
      }
      item.colour = [r / n, g / n, b / n];
    }
    // The bars drawn so far mark the lit item with a half block before it; else, its colours.
    const marked = items.filter((item) => bar[item.first - 2] === '▐');
    if (marked.length === 1) return { items, lit: items.indexOf(marked[0]) };
    let lit = 0, most = -1;
    items.forEach((item, i) => {
      let apart = 0;
      for (const other of items) {
        apart += Math.hypot(...item.colour.map((c, k) => c - other.colour[k]));
      }
      if (apart > most) [lit, most] = [i, apart];
    });
    return { items, lit };
  }

  // A section's lines: the rows of its box that hold text.
  function sectionLines() {
    const rows = textRows();
    const lines = [];
    for (let row = 9; row <= 24; ++row) {
      const inside = (rows[row - 1] || '').slice(7, 72);
      if (/[A-Za-z0-9]/.test(inside)) {
        lines.push(row);
      } else if (lines.length) {
        break;
      }
    }
    return lines;
  }

  function tapScreen(cell) {
    if (screenKind === 'menu') {
      if (cell.row > 2) return;
      const { items, lit } = barItems();
      let chosen = items.findIndex((item) => cell.column <= item.last);
      if (chosen < 0) chosen = items.length - 1;
      const step = chosen > lit ? 'ArrowRight' : 'ArrowLeft';
      for (let i = 0; i < Math.abs(chosen - lit); ++i) pressPageKey(step);
      pressPageKey('Enter');
    } else if (screenKind === 'section') {
      const lines = sectionLines();
      const chosen = lines.indexOf(cell.row);
      if (chosen < 0) return;
      // The highlight stops at the first line: up past it, then down to the one tapped.
      for (let i = 0; i < lines.length; ++i) pressPageKey('ArrowUp');
      for (let i = 0; i < chosen; ++i) pressPageKey('ArrowDown');
      pressPageKey('Enter');
    } else if (screenKind === 'reader') {
      pressPageKey(cell.row <= shown.rows / 2 ? 'PageUp' : 'PageDown');
    } else if (screenKind !== 'end') {
      pressPageKey(' ');
    }
  }

  // A finger on the screen: a swipe gives an arrow for every text row (or bar item) it moves, the
  // text following the finger; a touch that hardly moves is a tap.
  let swipe = null;
  canvas.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') return;
    useTouch();
    const cell = cellAt(event);
    swipe = { x: event.clientX, y: event.clientY, startX: event.clientX, startY: event.clientY,
              cell, moved: false };
  });
  canvas.addEventListener('pointermove', (event) => {
    if (!swipe || event.pointerType === 'mouse') return;
    const across = screenKind === 'menu';
    const step = across ? swipe.cell.columnWidth * 16 : swipe.cell.rowHeight;
    const moved = across ? event.clientX - swipe.x : event.clientY - swipe.y;
    if (Math.hypot(event.clientX - swipe.startX, event.clientY - swipe.startY) > 12) {
      swipe.moved = true;
    }
    if (Math.abs(moved) < step) return;
    const count = Math.trunc(Math.abs(moved) / step);
    const key = across ? (moved < 0 ? 'ArrowRight' : 'ArrowLeft')
                       : (moved < 0 ? 'ArrowDown' : 'ArrowUp');
    for (let i = 0; i < count; ++i) pressPageKey(key);
    if (across) swipe.x += Math.sign(moved) * count * step;
    else swipe.y += Math.sign(moved) * count * step;
  });
  canvas.addEventListener('pointerup', (event) => {
    if (!swipe || event.pointerType === 'mouse') return;
    audio.allow();  // a touch allows sound only once it ends
    if (!swipe.moved) tapScreen(swipe.cell);
    swipe = null;
  });
  canvas.addEventListener('pointercancel', () => { swipe = null; });

  // ------------------------------------------------------------------ copying the text
  // Ctrl+C (or the Copy text button) copies the screen's text, its rows without their
  // trailing spaces.
  function screenTextToCopy() {
    return textRows().map((row) => row.trimEnd()).join('\n').replace(/\n+$/, '\n');
  }

  async function copyScreenText() {
    const text = screenTextToCopy();
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      // Without the clipboard's API (a page not served securely): the browser's own copy.
      const focused = document.activeElement;
      const scratch = document.createElement('textarea');
      scratch.value = text;
      document.body.append(scratch);
      scratch.select();
      document.execCommand('copy');
      scratch.remove();
      if (focused) focused.focus();
    }
    shown.copiedText = text;
    $('what-to-press').textContent = 'Copied the screen\'s text';
    setTimeout(() => { $('what-to-press').textContent = WHAT_TO_PRESS[screenKind]; }, 1500);
  }

  canvas.addEventListener('keydown', (event) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== 'c') return;
    event.preventDefault();
    copyScreenText();
  });
  $('copy-text').addEventListener('click', copyScreenText);

  // ------------------------------------------------------------------ full screen
  function showFullscreenButton() {
    $('fullscreen').textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
  }
  $('fullscreen').hidden = !document.fullscreenEnabled;
  $('fullscreen').addEventListener('click', () => {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else {
      document.documentElement.requestFullscreen().catch(() => {});
    }
  });
  document.addEventListener('fullscreenchange', () => {
    showFullscreenButton();
    canvas.focus();
  });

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
  // Opened as a file, the page cannot fetch the program beside it: it says how to serve it (the
  // one-file magazine carries everything it needs and plays).
  if (location.protocol === 'file:' && !window.vortzineFiles) {
    shown.state = 'unserved';
    showNotice([
      'This page has to be served by a web server: browsers do not let a page opened as a ' +
      'file load the magazine beside it.',
      'Serve this folder, for instance with scripts/serve-web from the source tree, or with ' +
      '"python3 -m http.server" run in this folder, and open the address the server prints.',
    ]);
    $('status').textContent = 'Not served: see the message above';
    return;
  }

  const folder = issueFolder();
  if (folder === null) {
    refuseIssue();
    return;
  }
  showIssueName(folder);
  // The issue's files are fetched while the program loads; a file the site does not have is
  // simply not there, and the magazine says so itself.
  const manifest = window.VortzineIssueCheck.fetchManifest((name) => pageFetch(`${folder}${name}`));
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
  if (keyScript !== null) args.push('--keys', '/keys.txt');

  VortzineModule({
    arguments: args,
    vzPage,
    instantiateWasm: instantiateOnce,
    preRun: [(module) => {
      program = module;
      module.addRunDependency('issue');
      Promise.all([issue, manifest]).then(([files, listed]) => {
        const problems = window.VortzineIssueCheck.mismatches(listed, files, sha256);
        if (problems.length) {
          // The program never starts: its run waits on the issue for good.
          shown.messages.push(...problems);
          shown.state = 'refused';
          showNotice(problems);
          showStatus();
          return;
        }
        if (listed.name) document.title = listed.name;
        module.FS.mkdir('/issue');
        for (const [name, bytes] of files) {
          if (bytes) {
            module.FS.writeFile(`/issue/${name}`, bytes);
          } else {
            shown.missingFiles.push(name);
          }
        }
        if (keyScript !== null) module.FS.writeFile('/keys.txt', keyScript);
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

  if (!embedded()) canvas.focus();
  showFocus();
  showStatus();
})();
