// The factory preset selector: the presets the hello lists, the current one,
// and a mark when the sound has been changed since it was loaded. The page
// works the mark out itself, by the controller's rule: the current preset
// is dirty once any parameter's normalized value differs from the preset's
// in single precision (hosts that keep normalized values as floats, Ardour
// among them, echo a preset's values rounded, which is no edit). The
// presets' values are the plug-in's own normalized ones (plugin_facts.js).
// A preset is current when it was chosen here or named by the plug-in;
// values that match another preset (the host's own program menu, a restored
// project) make that one current, as the controller does when it hears of
// them.
import { PARAMS, normalize } from './catalogue.js';
import { FACTORY_PRESET_FACTS } from './plugin_facts.js';
import { send } from './bridge.js';
import * as store from './param_store.js';
import { ChoiceMenu } from './choice_menu.js';

const PRESET_VALUES = new Map(FACTORY_PRESET_FACTS.map((preset) => [preset.id, preset.normalized]));

// The controller's comparison (controller/preset_tracker.cpp), parameter by
// parameter in catalogue order.
function holdsValues(normalizedValues) {
  return PARAMS.every((p, i) => Math.fround(normalize(p, store.value(p.path))) === Math.fround(normalizedValues[i]));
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
    const values = PRESET_VALUES.get(preset.id);
    return Boolean(values) && holdsValues(values);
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
