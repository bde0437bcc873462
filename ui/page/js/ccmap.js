// The MIDI CC map editor: one row per binding (controller number, channel,
// parameter, range, curve, value mode, takeover, enabled), sent whole with
// "lirex.setCcMap" after every change and redrawn from "lirex.ccMapChanged",
// the plug-in's word on what it adopted.
import { PARAMS, PARAM_BY_PATH, groupedParams } from './catalogue.js';
import { send } from './bridge.js';
import { el } from './dom.js';

const MAX_BINDINGS = 64;
const CURVES = [['', 'Linear'], ['exp', 'Exponential'], ['log', 'Logarithmic'], ['s-curve', 'S-curve']];
const VALUE_MODES = [['', 'Absolute'], ['relative-signed-bit', 'Relative (signed bit)'],
  ['relative-binary-offset', 'Relative (binary offset)'], ['relative-twos-complement', "Relative (two's complement)"],
  ['toggle', 'Toggle']];
const TAKEOVERS = [['', 'Jump'], ['pickup', 'Pick up'], ['scaled', 'Scaled']];
const CHANNELS = [['0', 'Any'], ...Array.from({ length: 16 }, (_, i) => [String(i + 1), String(i + 1)])];

// The document the plug-in reads: defaults are left out, as it writes them.
function ccMapDocument(bindings) {
  return {
    version: 1,
    bindings: bindings.map((b) => {
      const out = { cc: b.cc, path: b.path };
      if (b.channel) out.channel = b.channel;
      if (Number.isFinite(b.min)) out.min = b.min;
      if (Number.isFinite(b.max)) out.max = b.max;
      if (b.curve) out.curve = b.curve;
      if (b.valueMode) out.valueMode = b.valueMode;
      if (b.takeover) out.takeover = b.takeover;
      if (b.enabled === false) out.enabled = false;
      return out;
    }),
  };
}

function fromDocument(map) {
  const list = Array.isArray(map) ? map : map?.bindings;
  if (!Array.isArray(list)) return [];
  return list.filter((b) => PARAM_BY_PATH.has(b?.path) && Number.isFinite(b?.cc)).map((b) => ({
    cc: b.cc, path: b.path, channel: b.channel ?? 0,
    min: Number.isFinite(b.min) ? b.min : undefined, max: Number.isFinite(b.max) ? b.max : undefined,
    curve: b.curve ?? '', valueMode: b.valueMode ?? '', takeover: b.takeover ?? '', enabled: b.enabled !== false,
  }));
}

function choice(options, value, label) {
  const select = el('select', { 'aria-label': label }, options.map(([v, text]) => el('option', { value: v }, [text])));
  select.value = value;
  return select;
}

function parameterChoice(value, label) {
  const select = el('select', { 'aria-label': label }, groupedParams().map((group) =>
    el('optgroup', { label: group.name }, group.params.map((p) => el('option', { value: p.path }, [p.title])))));
  select.value = value;
  return select;
}

export class CcMapEditor {
  constructor(root) {
    this.bindings = [];
    this.body = root.querySelector('#cc-rows');
    this.empty = root.querySelector('#cc-empty');
    this.addButton = root.querySelector('#cc-add');
    this.count = root.querySelector('#cc-count');
    this.addButton.addEventListener('click', () => this.add());
    this.render();
  }

  adopt(map) {
    this.bindings = fromDocument(map);
    this.render();
  }

  commit() {
    send({ type: 'lirex.setCcMap', map: ccMapDocument(this.bindings) });
  }

  add() {
    if (this.bindings.length >= MAX_BINDINGS) return;
    const usedCcs = new Set(this.bindings.map((b) => b.cc));
    const usedPaths = new Set(this.bindings.map((b) => b.path));
    // CC 1 (the mod wheel) first, then the general-purpose controllers.
    const cc = [1, ...Array.from({ length: 127 }, (_, i) => i + 1)].find((n) => !usedCcs.has(n)) ?? 0;
    const path = (PARAMS.find((p) => !usedPaths.has(p.path)) ?? PARAMS[0]).path;
    this.bindings.push({ cc, path, channel: 0, curve: '', valueMode: '', takeover: '', enabled: true });
    this.render();
    this.commit();
    this.body.lastElementChild?.querySelector('input[type=number]')?.focus();
  }

  remove(index) {
    this.bindings.splice(index, 1);
    this.render();
    this.commit();
    const rows = this.body.children;
    (rows[Math.min(index, rows.length - 1)]?.querySelector('.cc-remove') ?? this.addButton).focus();
  }

  update(index, changes) {
    Object.assign(this.bindings[index], changes);
    this.render();
    this.commit();
  }

  row(b, index) {
    const p = PARAM_BY_PATH.get(b.path);
    const n = index + 1;
    const number = (value, min, max, step, label, placeholder = '') => el('input', {
      type: 'number', min: String(min), max: String(max), step: String(step), value: value ?? '',
      placeholder, 'aria-label': label, inputmode: 'decimal',
    });
    const enabled = el('input', { type: 'checkbox', 'aria-label': `Binding ${n} enabled` });
    enabled.checked = b.enabled;
    const cc = number(b.cc, 0, 127, 1, `Binding ${n} controller number`);
    const channel = choice(CHANNELS, String(b.channel ?? 0), `Binding ${n} MIDI channel`);
    const param = parameterChoice(b.path, `Binding ${n} parameter`);
    const min = number(b.min, p.min, p.max, p.step || 'any', `Binding ${n} range low${p.unit ? ` (${p.unit})` : ''}`, String(p.min));
    const max = number(b.max, p.min, p.max, p.step || 'any', `Binding ${n} range high${p.unit ? ` (${p.unit})` : ''}`, String(p.max));
    const curve = choice(CURVES, b.curve, `Binding ${n} curve`);
    const mode = choice(VALUE_MODES, b.valueMode, `Binding ${n} value mode`);
    const takeover = choice(TAKEOVERS, b.takeover, `Binding ${n} takeover`);
    const remove = el('button', { type: 'button', class: 'cc-remove icon-button', 'aria-label': `Remove binding ${n}`, title: 'Remove' }, ['×']);

    enabled.addEventListener('change', () => this.update(index, { enabled: enabled.checked }));
    cc.addEventListener('change', () => {
      const value = Math.min(127, Math.max(0, Math.round(Number(cc.value))));
      if (cc.value === '' || !Number.isFinite(value)) { cc.value = String(b.cc); return; }
      cc.value = String(value);
      this.update(index, { cc: value });
    });
    channel.addEventListener('change', () => this.update(index, { channel: Number(channel.value) }));
    param.addEventListener('change', () => {
      // A range belongs to the parameter it was set for.
      this.update(index, { path: param.value, min: undefined, max: undefined });
    });
    const rangeEnd = (input, key) => input.addEventListener('change', () => {
      const value = input.value === '' ? undefined : Number(input.value);
      const bounded = value === undefined || !Number.isFinite(value) ? undefined : Math.min(p.max, Math.max(p.min, value));
      if (bounded !== undefined) input.value = String(bounded);
      this.update(index, { [key]: bounded });
    });
    rangeEnd(min, 'min');
    rangeEnd(max, 'max');
    curve.addEventListener('change', () => this.update(index, { curve: curve.value }));
    mode.addEventListener('change', () => this.update(index, { valueMode: mode.value }));
    takeover.addEventListener('change', () => this.update(index, { takeover: takeover.value }));
    remove.addEventListener('click', () => this.remove(index));

    const cell = (label, control) => el('div', { class: 'cc-cell', 'data-label': label }, [control]);
    return el('div', { class: `cc-row${b.enabled ? '' : ' disabled'}`, role: 'group', 'aria-label': `Binding ${n}` }, [
      cell('On', enabled), cell('CC', cc), cell('Channel', channel), cell('Parameter', param),
      cell('Low', min), cell('High', max), cell('Curve', curve), cell('Mode', mode), cell('Takeover', takeover),
      cell('', remove),
    ]);
  }

  render() {
    // Keep the keyboard where it was across a redraw.
    const active = document.activeElement;
    const label = this.body.contains(active) ? active.getAttribute('aria-label') : null;
    this.body.replaceChildren(...this.bindings.map((b, i) => this.row(b, i)));
    if (label) this.body.querySelector(`[aria-label="${CSS.escape(label)}"]`)?.focus();
    this.empty.hidden = this.bindings.length > 0;
    this.addButton.disabled = this.bindings.length >= MAX_BINDINGS;
    this.count.textContent = `${this.bindings.length} of ${MAX_BINDINGS}`;
  }
}
