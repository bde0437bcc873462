// The factory preset selector: the presets the hello lists, the current one,
// and a mark when the sound has been changed since it was loaded. The page
// works the mark out itself from the values: a preset is current when it was
// chosen here or named by the plug-in, and any parameter that differs from
// it makes it dirty; values that match another preset (the host's own
// program menu) make that one current. Values are compared as the plug-in
// compares them, normalized and in single precision: hosts that keep
// normalized values as floats (Ardour) echo a preset's 2.5 Hz as
// 2.5000000182539224 and its 0.01 s attack as 0.010000000305939467, which
// differ from the preset even in single precision once they are plain.
import { PARAMS, normalize } from './catalogue.js';
import { send } from './bridge.js';
import * as store from './param_store.js';
import { ChoiceMenu } from './choice_menu.js';

function sameValue(p, a, b) {
  return Math.fround(normalize(p, a)) === Math.fround(normalize(p, b));
}

export class PresetSelector {
  constructor(root) {
    this.presets = [];
    this.currentId = '';
    this.menu = new ChoiceMenu({ label: 'Factory preset', placeholder: 'No preset', className: 'preset-choice',
      onChoose: (id) => this.load(id) });
    this.menu.button.id = 'preset-select';
    this.menu.button.setAttribute('aria-describedby', 'preset-dirty');
    root.querySelector('#preset-select').replaceWith(this.menu.root);
    this.mark = root.querySelector('#preset-dirty');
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
    this.menu.setOptions(this.presets.map((p) => ({ value: p.id, text: p.name })));
    this.refresh();
  }

  load(id) {
    if (!this.presets.some((p) => p.id === id)) return;
    // The values follow from the host; until they arrive the choice stands.
    this.currentId = id;
    this.menu.value = id;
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
    return PARAMS.every((p) => {
      const value = preset.values?.[p.path];
      return typeof value === 'number' && sameValue(p, value, store.value(p.path));
    });
  }

  refresh() {
    const current = this.presets.find((p) => p.id === this.currentId);
    if (!current || !this.matches(current)) {
      const exact = this.presets.find((p) => this.matches(p));
      if (exact) this.currentId = exact.id;
    }
    const shown = this.presets.find((p) => p.id === this.currentId);
    const dirty = Boolean(shown) && !this.matches(shown);
    this.menu.value = shown ? shown.id : '';
    this.mark.hidden = !dirty;
    document.documentElement.dataset.presetDirty = String(dirty);
  }
}
