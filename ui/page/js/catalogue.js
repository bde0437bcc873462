// The instrument's 21 parameters as the plug-in publishes them: path, title,
// group, kind, range, step, default, unit and option texts. The hello carries
// only paths and values; the build writes the plug-in's catalogue into
// plugin_facts.js, and this module keeps only the page's rules on top of it.
import { KIND_CONTINUOUS, KIND_LIST, KIND_TOGGLE, PARAM_FACTS } from './plugin_facts.js';

export { KIND_CONTINUOUS, KIND_LIST, KIND_TOGGLE };

export const PARAMS = PARAM_FACTS;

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
