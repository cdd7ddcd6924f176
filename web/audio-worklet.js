// The page's sound output: plays the 16-bit stereo slices the program's player queues, and
// counts the frames it had to play as silence while the music ran (starved: the program did not
// prepare sound in time). Reports what it played to the page every few render quanta, with the
// moment, so that the page can tell how far it has got since.
'use strict';

// Render quanta (128 frames each): about one report for each of the output's 40 ms bursts, each
// a wake-up of the page's main thread.
const REPORT_EVERY = 14;

class VortzineSound extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.rate = options.processorOptions.rate;
    this.step = this.rate / sampleRate;  // 1 unless the browser would not run at the music's rate
    this.slices = [];                    // queued Int16Arrays, interleaved left and right
    this.at = 0;                         // position in the first slice, in frames (fractional)
    this.generation = 0;
    this.running = false;
    this.primed = false;                 // sound has arrived since the music started
    this.played = 0;                     // music frames played in this generation
    this.playedTotal = 0;
    this.starved = 0;                    // music frames that were not there in time, ever
    this.quanta = 0;
    this.port.onmessage = (event) => this.receive(event.data);
  }

  receive(message) {
    if (message.type === 'queue') {
      if (message.generation !== this.generation) return;
      this.slices.push(...message.slices);
      this.primed = true;
      return;
    }
    // 'start' or 'stop': what was queued before is dropped.
    this.generation = message.generation;
    this.slices = [];
    this.at = 0;
    this.played = 0;
    this.running = message.type === 'start';
    this.primed = false;
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    let missing = 0;
    for (let i = 0; i < left.length; ++i) {
      const slice = this.slices[0];
      if (!slice) {
        left[i] = right[i] = 0;
        missing += this.step;
        continue;
      }
      const frame = Math.floor(this.at);
      left[i] = slice[frame * 2] / 32768;
      right[i] = slice[frame * 2 + 1] / 32768;
      this.at += this.step;
      const frames = slice.length / 2;
      if (this.at >= frames) {
        this.played += frames;
        this.playedTotal += frames;
        this.at -= frames;
        this.slices.shift();
      }
    }
    if (this.running && this.primed) this.starved += Math.round(missing);
    if (++this.quanta % REPORT_EVERY === 0) {
      this.port.postMessage({ generation: this.generation, played: this.played + this.at,
                              time: currentTime, playedTotal: this.playedTotal,
                              starved: this.starved });
    }
    return true;
  }
}

registerProcessor('vortzine-sound', VortzineSound);
