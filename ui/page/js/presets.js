// The factory preset selector: the presets the hello lists, the current one,
// and a mark when the sound has been changed since it was loaded. The page
// works the mark out itself from the values: a preset is current when it was
// chosen here or named by the plug-in, and any parameter that differs from
// it makes it dirty; values that match another preset exactly (the host's own
// program menu) make that one current.
import { PARAMS } from './catalogue.js';
import { send } from './bridge.js';
import * as store from './param_store.js';
import { el } from './dom.js';

export class PresetSelector {
  constructor(root) {
    this.presets = [];
    this.currentId = '';
    this.select = root.querySelector('#preset-select');
    this.mark = root.querySelector('#preset-dirty');
    this.select.addEventListener('change', () => this.load(this.select.value));
    root.querySelector('#preset-prev').addEventListener('click', () => this.step(-1));
    root.querySelector('#preset-next').addEventListener('click', () => this.step(1));
    let pending = false;
    // A preset arrives as 21 changes in a row: judge once they are all in.
    store.subscribe(() => {
      if (pending) return;
      pending = true;
      queueMicrotask(() => { pending = false; this.refresh(); });
    });
  }

  adoptHello(hello) {
    this.presets = Array.isArray(hello.factoryPresets) ? hello.factoryPresets : [];
    this.currentId = hello.presetState?.currentId ?? '';
    const placeholder = el('option', { value: '', disabled: '' }, ['No preset']);
    this.select.replaceChildren(placeholder,
      ...this.presets.map((p) => el('option', { value: p.id }, [p.name])));
    this.refresh();
  }

  load(id) {
    if (!this.presets.some((p) => p.id === id)) return;
    // The values follow from the host; until they arrive the choice stands.
    this.currentId = id;
    this.select.value = id;
    this.mark.hidden = true;
    send({ type: 'lirex.loadFactoryPreset', id });
  }

  step(direction) {
    if (!this.presets.length) return;
    const index = this.presets.findIndex((p) => p.id === this.currentId);
    const next = index < 0 ? (direction > 0 ? 0 : this.presets.length - 1)
      : (index + direction + this.presets.length) % this.presets.length;
    this.load(this.presets[next].id);
  }

  matches(preset) {
    return PARAMS.every((p) => preset.values?.[p.path] === store.value(p.path));
  }

  refresh() {
    const current = this.presets.find((p) => p.id === this.currentId);
    if (!current || !this.matches(current)) {
      const exact = this.presets.find((p) => this.matches(p));
      if (exact) this.currentId = exact.id;
    }
    const shown = this.presets.find((p) => p.id === this.currentId);
    const dirty = Boolean(shown) && !this.matches(shown);
    this.select.value = shown ? shown.id : '';
    this.mark.hidden = !dirty;
    document.documentElement.dataset.presetDirty = String(dirty);
  }
}
