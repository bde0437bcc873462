// The scope: a harmonograph of the two oscillators drawn on a canvas at the
// device pixel ratio. Oscillator 1 swings the beam sideways, oscillator 2 up
// and down at its interval, so a just fifth draws its 3:2 figure and a
// detuned or tempered interval slowly turns. The plug-in sends no audio to
// the page: everything here follows from the parameter values. "scope.phase"
// sets oscillator 2's phase, "scope.trail" how long the beam's trail lasts
// (milliseconds), "scope.glow" the glow.
//
// The figure moves only where the sound does: a tempered or detuned
// interval turns, an LFO on level or pan breathes or sways. Otherwise (a
// just interval, an LFO on pitch) the figure is drawn once, still, and again
// only when a value or the canvas changes, so that an open editor costs
// next to nothing. The beam advances by whole cycles of oscillator 1, so it
// keeps its place on the figure: a turn shows at a few frames a second, an
// LFO at a rate that follows it. A page that cannot be seen draws nothing.
import * as store from './param_store.js';
import { JUST_RATIOS } from './plugin_facts.js';

const BEAM_CYCLES_PER_SECOND = 4;   // oscillator 1 cycles the beam covers per second
const GHOST_CYCLES = 12;            // how much of a turning figure shows faintly behind the beam
const SAMPLES_PER_CYCLE = 160;
const TRAIL_SLICES = 28;            // fading steps along the trail
const GLOW_WIDTH = 14;              // the glow's widest line, in CSS pixels
const LFO_VISIBLE_HZ = 6;           // faster LFOs are shown at this rate
const FRAME_MS = 1000 / 30;         // the host's audio matters more than a smoother scope
const TURN_FRAME_MS = 1000 / BEAM_CYCLES_PER_SECOND;  // one frame for each cycle the beam advances
const LFO_FRAMES_PER_CYCLE = 8;     // enough to follow a sway or a swell
const LFO_TARGET_LEVEL = 1;
const LFO_TARGET_PAN = 2;
const INTERVAL_NAMES = ['unison', 'minor second', 'major second', 'minor third', 'major third', 'fourth',
  'tritone', 'fifth', 'minor sixth', 'major sixth', 'minor seventh', 'major seventh'];

const frac = (x) => x - Math.floor(x);
const WAVES = [
  (p) => Math.sin(2 * Math.PI * p),
  (p) => 1 - 4 * Math.abs(frac(p + 0.25) - 0.5),
  (p) => 2 * frac(p + 0.5) - 1,
  (p) => (frac(p) < 0.5 ? 1 : -1),
];

// Oscillator 2's frequency over oscillator 1's, as the synth tunes them.
function intervalRatio(semitones, equal, detune1, detune2) {
  const degree = ((semitones % 12) + 12) % 12;
  const [num, den] = JUST_RATIOS[degree];
  const base = equal ? 2 ** (semitones / 12) : (num / den) * 2 ** Math.floor(semitones / 12);
  return base * 2 ** ((detune2 - detune1) / 1200);
}

const gcd = (a, b) => (b ? gcd(b, a % b) : a);

// The smallest rectangle holding both, each [left, top, right, bottom].
const union = (a, b) => [Math.min(a[0], b[0]), Math.min(a[1], b[1]), Math.max(a[2], b[2]), Math.max(a[3], b[3])];

// The just ratio of a whole number of semitones in lowest terms, [3, 4] for -5.
function justFraction(semitones) {
  const degree = ((semitones % 12) + 12) % 12;
  let [num, den] = JUST_RATIOS[degree];
  const octaves = Math.floor(semitones / 12);
  if (octaves > 0) num *= 2 ** octaves; else den *= 2 ** -octaves;
  const common = gcd(num, den);
  return [num / common, den / common];
}

function intervalLabel(semitones, equal) {
  const size = Math.abs(semitones);
  const octaves = Math.floor(size / 12);
  const name = size === 0 ? 'unison' : size % 12 === 0 ? (octaves > 1 ? `${octaves} octaves` : 'octave') : INTERVAL_NAMES[size % 12];
  const direction = semitones < 0 ? ' below' : '';
  const ratio = equal ? `equal ${(2 ** (semitones / 12)).toFixed(4)}` : `just ${justFraction(semitones).join(':')}`;
  return `${semitones > 0 ? '+' : ''}${semitones} st · ${name}${direction} · ${ratio}`;
}

function readSettings() {
  const v = (path) => store.value(path);
  return {
    wave1: WAVES[v('osc1.wave')] ?? WAVES[0],
    wave2: WAVES[v('osc2.wave')] ?? WAVES[0],
    level1: v('osc1.level'),
    level2: v('osc2.level'),
    osc2On: v('osc2.on') === 1,
    ratio: intervalRatio(v('osc2.interval'), v('tuning.system') === 1, v('osc1.detune'), v('osc2.detune')),
    // A just interval, or an octave, without detune: a closed figure.
    intervalCloses: v('osc1.detune') === v('osc2.detune') && (v('tuning.system') !== 1 || v('osc2.interval') % 12 === 0),
    osc2Interval: v('osc2.interval'),
    phase: v('scope.phase'),
    trailSeconds: v('scope.trail') / 1000,
    glow: v('scope.glow') === 1,
    lfoWave: WAVES[v('lfo1.wave')] ?? WAVES[0],
    lfoHz: Math.min(v('lfo1.rate'), LFO_VISIBLE_HZ),
    lfoDepth: v('lfo1.depth'),
    lfoTarget: v('lfo1.target'),
    master: v('master.level'),
  };
}

// How often the figure changes with time, in milliseconds between frames;
// 0 when it holds still and one frame says all.
function frameInterval(settings) {
  const lfoMoves = settings.lfoDepth > 0 && (settings.lfoTarget === LFO_TARGET_LEVEL || settings.lfoTarget === LFO_TARGET_PAN);
  if (lfoMoves) return Math.min(TURN_FRAME_MS, Math.max(FRAME_MS, 1000 / (LFO_FRAMES_PER_CYCLE * settings.lfoHz)));
  return settings.osc2On && !settings.intervalCloses ? TURN_FRAME_MS : 0;
}

// After how many cycles of oscillator 1 the figure, its trail and the
// oscillators' shapes repeat: the denominator of a closed interval's ratio,
// one cycle for oscillator 1 alone, never for a figure that turns.
function cyclesPerFigure(settings) {
  if (!settings.osc2On) return 1;
  return settings.intervalCloses ? justFraction(settings.osc2Interval)[1] : Infinity;
}

// The beam's position at oscillator 1 phase s (cycles), in -1..1 units.
function beam(settings, s) {
  const x = settings.wave1(s) * (0.35 + 0.65 * settings.level1);
  const y = settings.osc2On
    ? settings.wave2(settings.ratio * s + settings.phase) * (0.35 + 0.65 * settings.level2)
    : settings.wave1(s + 0.25 + settings.phase) * (0.35 + 0.65 * settings.level1);
  return [x, y];
}

export class Scope {
  constructor(canvas, caption) {
    this.canvas = canvas;
    this.caption = caption;
    this.context = canvas.getContext('2d');
    this.startTime = performance.now();
    this.reducedMotion = window.matchMedia?.('(prefers-reduced-motion: reduce)').matches ?? false;
    this.grid = null;          // the grid, drawn once for each canvas size
    this.dirty = true;         // the still figure needs drawing again
    this.figure = null;        // the figure's layer, for one place of the beam
    this.ghost = null;         // a closed figure's faint whole, drawn once
    this.placed = null;        // where the last frame put the figure
    this.repaintAll = true;    // the next frame paints the whole canvas
    this.framePending = false;
    this.lastFrame = -Infinity;
    // Shown again (another tab, the host's window), resized or rescaled:
    // the observer fires, and the figure is drawn anew.
    new ResizeObserver(() => this.resize()).observe(canvas);
    document.addEventListener('visibilitychange', () => this.invalidate());
    this.resize();
    this.watchPixelRatio();
    store.subscribe(() => {
      this.updateCaption();
      this.invalidate();
    });
    this.updateCaption();
  }

  invalidate() {
    this.dirty = true;
    this.repaintAll = true;
    this.figure = null;
    this.ghost = null;
    this.requestFrame();
  }

  requestFrame() {
    if (this.framePending) return;
    this.framePending = true;
    requestAnimationFrame((now) => this.frame(now));
  }

  // A moving figure asks for the next frame (at most 30 a second); a still
  // one is drawn when something changed and then waits.
  frame(now) {
    this.framePending = false;
    if (document.hidden || this.canvas.offsetParent === null) return;
    const settings = readSettings();
    const interval = this.reducedMotion ? 0 : frameInterval(settings);
    if (interval > 0) {
      if (this.dirty || now - this.lastFrame >= interval - 1) {
        this.lastFrame = now;
        this.draw(settings, (now - this.startTime) / 1000);
      }
      this.requestFrame();
    } else if (this.dirty) {
      this.draw(settings, 0);
    }
    this.dirty = false;
  }

  // A window moved to a screen of another density, or the view's content
  // scale changed: the size in CSS pixels stays, the pixel ratio does not.
  watchPixelRatio() {
    const query = window.matchMedia?.(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query?.addEventListener('change', () => {
      this.resize();
      this.watchPixelRatio();
    }, { once: true });
  }

  // Backing store at the device pixel ratio, so lines stay sharp at 2x.
  resize() {
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = this.canvas.getBoundingClientRect();
    // Hidden (another tab): the figure stays as it is until shown again.
    if (width === 0 || height === 0) return;
    const w = Math.max(1, Math.round(width * ratio));
    const h = Math.max(1, Math.round(height * ratio));
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
      this.grid = null;
    }
    this.pixelRatio = ratio;
    this.invalidate();
  }

  // The picture is three layers: the grid, the figure with its trail and
  // glow, and the oscillators' shapes. The figure is drawn into a layer of
  // its own once for each place of the beam on it; an LFO on level or pan
  // only scales or shifts that layer. A frame repaints the parts of the
  // canvas that changed and nothing else: the web view paints in software,
  // and its cost follows the area a frame touches.
  draw(settings, seconds) {
    const { context: g, canvas } = this;
    const w = canvas.width;
    const h = canvas.height;
    const dpr = this.pixelRatio;
    const band = this.waveBand(h, dpr);
    const figureHeight = h - 2 * band - 12 * dpr;
    const layout = {
      w, h, dpr, band,
      size: Math.min(w, figureHeight) * 0.42,
      cx: w / 2,
      cy: figureHeight / 2 + 4 * dpr,
      gain: 0.55 + 0.45 * settings.master,
    };
    const head = Math.floor(seconds * BEAM_CYCLES_PER_SECOND);
    const period = cyclesPerFigure(settings);
    // The beam's place on a closed figure: the same place draws the same
    // pixels, whichever cycle it is.
    const place = Number.isFinite(period) ? head % period : head;
    const figureChanged = this.figure?.place !== place;
    if (figureChanged) this.figure = this.drawFigure(settings, layout, place, period);

    // The LFO's level scales the figure about its centre, its pan shifts it
    // by whole pixels (a shifted figure stays as sharp as it was drawn).
    const lfo = settings.lfoWave(seconds * settings.lfoHz) * settings.lfoDepth;
    const scale = settings.lfoTarget === LFO_TARGET_LEVEL
      ? (0.55 + 0.45 * settings.master * (1 - 0.5 * (1 - lfo) * settings.lfoDepth)) / layout.gain : 1;
    const shift = settings.lfoTarget === LFO_TARGET_PAN ? Math.round(lfo * w * 0.12) : 0;
    const transform = [scale, layout.cx + shift - scale * layout.cx, layout.cy - scale * layout.cy];
    const bounds = this.figure.bounds;
    const placed = [
      transform[0] * bounds[0] + transform[1], transform[0] * bounds[1] + transform[2],
      transform[0] * bounds[2] + transform[1], transform[0] * bounds[3] + transform[2],
    ];
    const wavesTop = h - 2 * band - 8 * dpr;

    const regions = [];
    if (this.repaintAll) {
      regions.push([0, 0, w, h]);
    } else {
      if (figureChanged || this.placed.some((edge, i) => edge !== placed[i])) regions.push(union(this.placed, placed));
      if (figureChanged) regions.push([0, wavesTop, w, h]);
    }
    this.repaintAll = false;
    this.placed = placed;
    for (const region of regions) this.repaint(region, settings, layout, place, transform, wavesTop);
  }

  // One rectangle of the canvas, [left, top, right, bottom] in pixels,
  // painted anew from its layers.
  repaint(region, settings, layout, head, transform, wavesTop) {
    const g = this.context;
    const left = Math.max(0, Math.floor(region[0]));
    const top = Math.max(0, Math.floor(region[1]));
    const width = Math.min(layout.w, Math.ceil(region[2])) - left;
    const height = Math.min(layout.h, Math.ceil(region[3])) - top;
    if (width <= 0 || height <= 0) return;
    g.save();
    g.beginPath();
    g.rect(left, top, width, height);
    g.clip();
    g.clearRect(left, top, width, height);
    g.drawImage(this.gridImage(layout.w, layout.h, layout.dpr, layout.cy), left, top, width, height, left, top, width, height);
    // The web view's default resampling of a scaled image costs several
    // times the fast one, which a figure that scales a little does not need.
    g.imageSmoothingQuality = 'low';
    g.setTransform(transform[0], 0, 0, transform[0], transform[1], transform[2]);
    if (this.ghost) g.drawImage(this.ghost.image, 0, 0);
    g.drawImage(this.figure.image, 0, 0);
    g.setTransform(1, 0, 0, 1, 0, 0);
    if (top + height > wavesTop) this.drawWaves(g, layout.w, layout.h, layout.dpr, layout.band, settings, head);
    g.restore();
  }

  // The figure at rest (no LFO) with the beam at head, into its layer, with
  // the rectangle it covers. Behind the beam, faintly, the whole of a closed
  // figure (drawn once into a layer of its own), or the last cycles of one
  // that turns, so that its shape reads even with a short trail.
  drawFigure(settings, layout, head, period) {
    const { w, h, dpr } = layout;
    const closed = Number.isFinite(period);
    if (closed && !this.ghost) {
      const ghostBounds = [Infinity, Infinity, -Infinity, -Infinity];
      const ghost = this.layer('ghostLayer', w, h).getContext('2d');
      ghost.clearRect(0, 0, w, h);
      // Whole turns of the figure, as many as a turning one shows: some
      // engines add up where a thin line crosses itself.
      const cycles = period * Math.ceil(GHOST_CYCLES / period);
      this.strokeGhost(ghost, settings, this.mapper(layout, ghostBounds), 0, cycles, dpr);
      this.ghost = { image: ghost.canvas, bounds: ghostBounds };
    }
    const bounds = closed ? [...this.ghost.bounds] : [Infinity, Infinity, -Infinity, -Infinity];
    const toScreen = this.mapper(layout, bounds);
    const g = this.layer('figureLayer', w, h).getContext('2d');
    g.clearRect(0, 0, w, h);
    if (!closed) this.strokeGhost(g, settings, toScreen, head - GHOST_CYCLES, GHOST_CYCLES, dpr);

    // The trail, brightening toward the beam.
    const trailCycles = settings.trailSeconds * BEAM_CYCLES_PER_SECOND;
    const samples = Math.max(TRAIL_SLICES, Math.round(trailCycles * SAMPLES_PER_CYCLE));
    const trailPoint = (i) => toScreen(beam(settings, head - trailCycles + (i / samples) * trailCycles));
    g.lineCap = 'butt';
    g.lineJoin = 'round';
    if (settings.glow) {
      // The glow: the newer half of the trail again, wide and faint, added
      // to what is below it (cheaper than a blur).
      g.globalCompositeOperation = 'lighter';
      g.beginPath();
      for (let i = Math.floor(samples / 2); i <= samples; ++i) {
        const [x, y] = trailPoint(i);
        if (i === Math.floor(samples / 2)) g.moveTo(x, y); else g.lineTo(x, y);
      }
      for (const [width, alpha] of [[GLOW_WIDTH, 0.07], [GLOW_WIDTH / 2, 0.14], [GLOW_WIDTH / 4, 0.2]]) {
        g.lineWidth = width * dpr;
        g.strokeStyle = `rgba(94, 234, 212, ${alpha})`;
        g.stroke();
      }
      g.globalCompositeOperation = 'source-over';
    }
    let previous = trailPoint(0);
    for (let slice = 0; slice < TRAIL_SLICES; ++slice) {
      const age = 1 - (slice + 1) / TRAIL_SLICES;
      g.strokeStyle = `rgba(94, 234, 212, ${(0.08 + 0.92 * (1 - age) ** 2).toFixed(3)})`;
      g.lineWidth = (1.2 + 1.6 * (1 - age)) * dpr;
      g.beginPath();
      g.moveTo(previous[0], previous[1]);
      const from = Math.floor((slice * samples) / TRAIL_SLICES);
      const to = Math.floor(((slice + 1) * samples) / TRAIL_SLICES);
      for (let i = from + 1; i <= to; ++i) {
        previous = trailPoint(i);
        g.lineTo(previous[0], previous[1]);
      }
      g.stroke();
    }
    g.fillStyle = '#e6fffb';
    g.beginPath();
    g.arc(previous[0], previous[1], 2.6 * dpr, 0, 2 * Math.PI);
    g.fill();

    // Beyond the points: half the widest line, and a pixel for antialiasing.
    const margin = ((settings.glow ? GLOW_WIDTH : 2.8) / 2) * dpr + 2;
    return { image: this.figureLayer, place: head, bounds: [bounds[0] - margin, bounds[1] - margin, bounds[2] + margin, bounds[3] + margin] };
  }

  // From the beam's -1..1 units to canvas pixels at rest, widening bounds
  // ([left, top, right, bottom]) to hold every point it gives.
  mapper({ w, h, size, cx, cy, gain }, bounds) {
    return ([x, y]) => {
      const point = [cx + x * size * gain * (w > h ? 1.35 : 1), cy - y * size * gain];
      bounds[0] = Math.min(bounds[0], point[0]);
      bounds[1] = Math.min(bounds[1], point[1]);
      bounds[2] = Math.max(bounds[2], point[0]);
      bounds[3] = Math.max(bounds[3], point[1]);
      return point;
    };
  }

  // The figure from oscillator 1 phase from on for cycles, faint.
  strokeGhost(g, settings, toScreen, from, cycles, dpr) {
    g.lineWidth = 1 * dpr;
    g.strokeStyle = 'rgba(122, 162, 255, 0.13)';
    g.beginPath();
    for (let i = 0; i <= cycles * SAMPLES_PER_CYCLE; ++i) {
      const [x, y] = toScreen(beam(settings, from + i / SAMPLES_PER_CYCLE));
      if (i === 0) g.moveTo(x, y); else g.lineTo(x, y);
    }
    g.stroke();
  }

  // An offscreen canvas of the given size, kept under name for reuse.
  layer(name, w, h) {
    if (!this[name] || this[name].width !== w || this[name].height !== h) {
      this[name] = document.createElement('canvas');
      this[name].width = w;
      this[name].height = h;
    }
    return this[name];
  }

  // The grid never moves: kept in an offscreen canvas of the canvas's size.
  gridImage(w, h, dpr, cy) {
    if (!this.grid) {
      this.grid = this.layer('gridLayer', w, h);
      const g = this.grid.getContext('2d');
      g.clearRect(0, 0, w, h);
      this.drawGrid(g, w, h, dpr, cy);
    }
    return this.grid;
  }

  drawGrid(g, w, h, dpr, cy) {
    g.strokeStyle = 'rgba(148, 163, 184, 0.08)';
    g.lineWidth = 1 * dpr;
    g.beginPath();
    const step = Math.max(24 * dpr, Math.min(w, h) / 8);
    for (let x = w / 2 % step; x < w; x += step) { g.moveTo(Math.round(x) + 0.5, 0); g.lineTo(Math.round(x) + 0.5, h); }
    for (let y = cy % step; y < h; y += step) { g.moveTo(0, Math.round(y) + 0.5); g.lineTo(w, Math.round(y) + 0.5); }
    g.stroke();
    g.strokeStyle = 'rgba(148, 163, 184, 0.16)';
    g.beginPath();
    g.moveTo(0, Math.round(cy) + 0.5); g.lineTo(w, Math.round(cy) + 0.5);
    g.moveTo(Math.round(w / 2) + 0.5, 0); g.lineTo(Math.round(w / 2) + 0.5, h);
    g.stroke();
  }

  // Half the height of the strip along the bottom edge that shows both
  // oscillators' shapes.
  waveBand(h, dpr) {
    return Math.min(h * 0.08, 22 * dpr);
  }

  // Both oscillators' shapes along the bottom edge, two cycles of oscillator 1.
  drawWaves(g, w, h, dpr, band, settings, head) {
    const baseline = h - band - 6 * dpr;
    const lanes = [
      { wave: (s) => settings.wave1(s), color: 'rgba(94, 234, 212, 0.7)', level: settings.level1 },
      { wave: (s) => settings.wave2(settings.ratio * s + settings.phase), color: 'rgba(251, 191, 36, 0.7)', level: settings.osc2On ? settings.level2 : 0 },
    ];
    g.lineWidth = 1.25 * dpr;
    for (const lane of lanes) {
      if (lane.level <= 0) continue;
      g.strokeStyle = lane.color;
      g.beginPath();
      const count = 2 * SAMPLES_PER_CYCLE;
      for (let i = 0; i <= count; ++i) {
        const x = 10 * dpr + (i / count) * (w - 20 * dpr);
        const y = baseline - lane.wave(head + (2 * i) / count) * band * 0.8 * (0.4 + 0.6 * lane.level);
        if (i === 0) g.moveTo(x, y); else g.lineTo(x, y);
      }
      g.stroke();
    }
  }

  updateCaption() {
    if (!this.caption) return;
    const text = store.value('osc2.on') === 1
      ? intervalLabel(store.value('osc2.interval'), store.value('tuning.system') === 1)
      : 'Oscillator 2 off';
    if (this.caption.textContent !== text) this.caption.textContent = text;
  }
}
