// The instrument's 21 parameters as the plug-in publishes them: path, title,
// group, kind, range, step, default, unit and option texts. The hello carries
// only paths and values, so the page keeps its own copy of the catalogue; the
// end-to-end test checks it against the built plug-in.

export const KIND_CONTINUOUS = 0;
export const KIND_LIST = 1;
export const KIND_TOGGLE = 2;

const WAVES = ['sine', 'triangle', 'saw', 'square'];

function continuous(path, title, group, min, max, step, def, unit = '') {
  return { path, title, group, kind: KIND_CONTINUOUS, min, max, step, def, unit, options: [] };
}
function list(path, title, group, options, def = 0) {
  return { path, title, group, kind: KIND_LIST, min: 0, max: options.length - 1, step: 0, def, unit: '', options };
}
function toggle(path, title, group, def) {
  return { path, title, group, kind: KIND_TOGGLE, min: 0, max: 1, step: 0, def, unit: '', options: [] };
}

export const PARAMS = [
  list('osc1.wave', 'Osc 1 Wave', 'Oscillator 1', WAVES),
  continuous('osc1.octave', 'Osc 1 Octave', 'Oscillator 1', -2, 2, 1, 0),
  continuous('osc1.detune', 'Osc 1 Detune', 'Oscillator 1', -100, 100, 0, 0, 'ct'),
  continuous('osc1.level', 'Osc 1 Level', 'Oscillator 1', 0, 1, 0, 0.8),
  toggle('osc2.on', 'Osc 2 On', 'Oscillator 2', 1),
  list('osc2.wave', 'Osc 2 Wave', 'Oscillator 2', WAVES),
  continuous('osc2.interval', 'Interval', 'Oscillator 2', -12, 12, 1, 7, 'st'),
  continuous('osc2.detune', 'Osc 2 Detune', 'Oscillator 2', -100, 100, 0, 0, 'ct'),
  continuous('osc2.level', 'Osc 2 Level', 'Oscillator 2', 0, 1, 0, 0.6),
  list('lfo1.wave', 'LFO Wave', 'LFO', WAVES),
  continuous('lfo1.rate', 'LFO Rate', 'LFO', 0.05, 20, 0, 2.5, 'Hz'),
  continuous('lfo1.depth', 'LFO Depth', 'LFO', 0, 1, 0, 0.12),
  list('lfo1.target', 'LFO Target', 'LFO', ['pitch', 'level', 'pan']),
  continuous('amp.attack', 'Attack', 'Amp', 0.001, 2, 0, 0.01, 's'),
  continuous('amp.release', 'Release', 'Amp', 0.02, 5, 0, 0.4, 's'),
  list('tuning.key', 'Key', 'Tuning', ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']),
  list('tuning.system', 'System', 'Tuning', ['just', 'equal']),
  continuous('master.level', 'Level', 'Master', 0, 1, 0, 0.8),
  continuous('scope.phase', 'Scope Phase', 'Scope', 0, 1, 0, 0.69),
  continuous('scope.trail', 'Scope Trail', 'Scope', 120, 1200, 1, 450),
  toggle('scope.glow', 'Scope Glow', 'Scope', 1),
];

export const PARAM_BY_PATH = new Map(PARAMS.map((p) => [p.path, p]));

// Groups in catalogue order, each with its parameters in catalogue order.
export function groupedParams() {
  const groups = new Map();
  for (const p of PARAMS) {
    if (!groups.has(p.group)) groups.set(p.group, []);
    groups.get(p.group).push(p);
  }
  return [...groups].map(([name, params]) => ({ name, params }));
}

const clamp = (v, lo, hi) => Math.min(Math.max(v, lo), hi);

// Plain to normalized, the plug-in's rule (no step rounding).
export function normalize(p, plain) {
  if (p.kind === KIND_LIST) {
    const last = p.options.length - 1;
    return last < 1 ? 0 : clamp(plain, 0, last) / last;
  }
  if (p.kind === KIND_TOGGLE) return plain === 0 ? 0 : 1;
  return p.max === p.min ? 0 : clamp((plain - p.min) / (p.max - p.min), 0, 1);
}

// Normalized to plain, the plug-in's rule: lists round half up, continuous
// values snap to their step. The arithmetic is the plug-in's, operation for
// operation, so the page lands on the same doubles the host displays.
export function denormalize(p, x) {
  if (p.kind === KIND_LIST) {
    const last = p.options.length - 1;
    return clamp(Math.floor(last * x + 0.5), 0, last);
  }
  if (p.kind === KIND_TOGGLE) return x >= 0.5 ? 1 : 0;
  let plain = p.min + clamp(x, 0, 1) * (p.max - p.min);
  if (p.step !== 0) plain = p.step * Math.floor(plain / p.step + 0.5);
  return plain;
}

// The value the plug-in will hold after the page sends plain: what the host
// then shows for it.
export function settle(p, plain) {
  return denormalize(p, normalize(p, plain));
}

// A plain value made acceptable before it is sent: inside the range, on the
// step, a whole option index, or 0/1 for a toggle.
export function snap(p, plain) {
  if (p.kind === KIND_TOGGLE) return plain === 0 ? 0 : 1;
  let v = clamp(plain, p.min, p.max);
  if (p.kind === KIND_LIST) return Math.round(v);
  if (p.step !== 0) v = clamp(p.step * Math.floor(v / p.step + 0.5), p.min, p.max);
  return v;
}
