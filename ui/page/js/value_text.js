// Value texts exactly as the host shows them (option text, "on"/"off", or the
// shortest decimal that reads back to the same double, in plain or exponent
// notation, whichever is shorter), and the reading of typed values.
import { KIND_LIST, KIND_TOGGLE, normalize, denormalize } from './catalogue.js';

// Shortest round-trip decimal: plain notation unless exponent notation is
// shorter (plain on a tie), the exponent with a sign and at least two digits.
export function shortestNumberText(value) {
  if (Number.isNaN(value)) return 'nan';
  if (!Number.isFinite(value)) return value < 0 ? '-inf' : 'inf';
  const sign = value < 0 || Object.is(value, -0) ? '-' : '';
  const [mantissa, exponentText] = Math.abs(value).toExponential().split('e');
  const digits = mantissa.replace('.', '');
  const exponent = Number(exponentText);
  const n = digits.length;
  const e = exponent - (n - 1);
  const plain = n === 1 ? e >= -3 && e <= 4 : e >= -(n + 3) && e <= 5;
  if (plain) {
    if (e >= 0) return sign + digits + '0'.repeat(e);
    if (n + e > 0) return `${sign}${digits.slice(0, n + e)}.${digits.slice(n + e)}`;
    return `${sign}0.${'0'.repeat(-(n + e))}${digits}`;
  }
  const magnitude = Math.abs(exponent);
  const fraction = n > 1 ? `.${digits.slice(1)}` : '';
  return `${sign}${digits[0]}${fraction}e${exponent < 0 ? '-' : '+'}${magnitude < 10 ? '0' : ''}${magnitude}`;
}

// The host's display text of a plain value (no unit: the host shows it apart).
export function displayText(p, plain) {
  const x = normalize(p, plain);
  if (p.kind === KIND_LIST) return p.options[denormalize(p, x)] ?? '';
  if (p.kind === KIND_TOGGLE) return x >= 0.5 ? 'on' : 'off';
  return shortestNumberText(denormalize(p, x));
}

// The text with its unit, for labels and assistive technology.
export function displayTextWithUnit(p, plain) {
  const text = displayText(p, plain);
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

