// The page's readouts, and the reading of typed values. The host's own
// texts stay exact (every digit of the double); the page shows what a
// musician reads.
import { KIND_LIST, KIND_TOGGLE, normalize, denormalize } from './catalogue.js';

// Decimals a readout of p shows: a stepped value those of its step, any
// other enough to tell apart a thousandth of its range (the finest a drag
// with Shift reaches), so 0.001..2 s shows milliseconds and 0.05..20 Hz
// hundredths.
function readoutDecimals(p) {
  if (p.step > 0) return Math.max(0, -Math.floor(Math.log10(p.step) + 1e-9));
  const range = p.max - p.min;
  if (!(range > 0)) return 0;
  return Math.min(6, Math.max(0, Math.ceil(-Math.log10(range / 1000) - 1e-9)));
}

// What a musician reads: the value the plug-in holds at its parameter's
// precision without trailing zeros ("0.01" where the host writes
// 0.010000000000000002, "2.5" for a host's single-precision
// 2.5000000182539224); an option's name; "on" or "off". The unit is shown
// apart.
export function readoutText(p, plain) {
  const x = normalize(p, plain);
  if (p.kind === KIND_LIST) return p.options[denormalize(p, x)] ?? '';
  if (p.kind === KIND_TOGGLE) return x >= 0.5 ? 'on' : 'off';
  const rounded = Number(denormalize(p, x).toFixed(readoutDecimals(p)));
  return String(rounded === 0 ? 0 : rounded);
}

// The readout with its unit, for labels and assistive technology.
export function readoutTextWithUnit(p, plain) {
  const text = readoutText(p, plain);
  return p.unit ? `${text} ${p.unit}` : text;
}

// A typed value as a plain value, or null when the text says nothing usable.
// Keywords and option names first (case-insensitive, since a musician types
// "Saw" as readily as "saw"), then a number at the start of the text, so
// "2.5 Hz" reads as 2.5. The result is clamped and snapped to the parameter's
// step, as the knob itself would give it.
export function parseTypedValue(p, text) {
  const trimmed = String(text).trim();
  const lower = trimmed.toLowerCase();
  if (p.kind === KIND_TOGGLE) {
    if (lower === 'on' || lower === 'true') return 1;
    if (lower === 'off' || lower === 'false') return 0;
  }
  if (p.kind === KIND_LIST) {
    const index = p.options.findIndex((o) => o.toLowerCase() === lower);
    if (index >= 0) return index;
  }
  const match = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?/i.exec(trimmed);
  if (!match) return null;
  const number = Number(match[0]);
  if (!Number.isFinite(number)) return null;
  if (p.kind === KIND_TOGGLE) return number === 0 ? 0 : 1;
  if (p.kind === KIND_LIST) return Math.min(Math.max(Math.round(number), 0), p.options.length - 1);
  return denormalize(p, normalize(p, number));
}

