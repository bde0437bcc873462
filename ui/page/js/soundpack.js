// The sound-pack panel: load a pack from a folder or from a pinned download,
// choose its instrument, apply its presets, adjust its pads, and read the
// plug-in's "lirex.bankState" in words a musician understands.
import { send } from './bridge.js';
import { el } from './dom.js';
import { PAD_FIELD_FACTS, MAX_PAD_KEY_BYTES } from './plugin_facts.js';

// What each refusal means for the person loading the pack.
const ERROR_WORDS = {
  'bank-missing': 'No sound pack was found there. Check that the folder exists and holds the pack\'s bank.json.',
  'bank-fetch-failed': 'The pack could not be downloaded, or what arrived did not match its SHA-256 fingerprint. Check the address, the fingerprint and your connection.',
  'missing': 'The instrument did not take the request. Try loading the pack again.',
  'bank-hash-mismatch': 'The pack\'s files do not match the fingerprints it lists: it may be damaged or incomplete.',
  'bank-malformed': 'The pack is damaged or not in a format Pendula reads.',
  'bank-unsupported-codec': 'The pack uses an audio format Pendula cannot read.',
  'bank-too-large': 'The pack is valid, but there is no room to play its samples: this instrument synthesises its sound and plays no samples, so the pack was not loaded.',
  'bank-instrument-unknown': 'The pack has no instrument or kit by that name.',
};

function describeBankError(error) {
  if (!error) return '';
  if (error.code === 'bank-missing' && error.requestedId === 'user-folder') return 'Enter the folder that holds the sound pack first.';
  return ERROR_WORDS[error.code] ?? `The pack could not be loaded (${error.code}).`;
}

// What the page calls each pad field the plug-in accepts; the fields, their
// ranges and rules and the zone id's limit are the plug-in's
// (plugin_facts.js). A field the page has no words for shows its key.
const PAD_FIELD_WORDS = {
  transpose: { label: 'Transpose', unit: 'st' },
  fineTune: { label: 'Fine tune', unit: 'ct' },
  gain: { label: 'Gain', unit: '×' },
  pan: { label: 'Pan' },
  start: { label: 'Start' },
  end: { label: 'End' },
  attack: { label: 'Attack', unit: 's' },
  release: { label: 'Release', unit: 's' },
  filterHz: { label: 'Filter', unit: 'Hz' },
  resonance: { label: 'Resonance' },
  reverse: { label: 'Reverse' },
  muted: { label: 'Muted' },
  chokeGroup: { label: 'Choke group' },
  roundRobinGroup: { label: 'Round robin' },
  velocitySensitivity: { label: 'Velocity' },
};
// A flag is a whole number from 0 to 1.
const PAD_FIELDS = PAD_FIELD_FACTS.map((field) => ({
  key: field.key, label: PAD_FIELD_WORDS[field.key]?.label ?? field.key, unit: PAD_FIELD_WORDS[field.key]?.unit ?? '',
  min: field.min, max: field.max, whole: field.rule !== 'range',
}));
const SHA256_PATTERN = /^[0-9a-f]{64}$/i;

// One pad field's value, or the reason it cannot be used.
function checkPadValue(field, text) {
  if (text.trim() === '') return { value: undefined };
  const value = Number(text);
  if (!Number.isFinite(value)) return { problem: `${field.label} must be a number.` };
  if (value < field.min || value > field.max) return { problem: `${field.label} must be between ${field.min} and ${field.max}.` };
  if (field.whole && !Number.isInteger(value)) return { problem: `${field.label} must be a whole number.` };
  return { value };
}

export class SoundPackPanel {
  constructor(root) {
    this.root = root;
    this.pads = [];
    this.q = (selector) => root.querySelector(selector);
    this.q('#pack-form').addEventListener('submit', (event) => { event.preventDefault(); this.load(); });
    for (const radio of root.querySelectorAll('input[name=pack-source]')) radio.addEventListener('change', () => this.showSource());
    this.q('#pack-pick').addEventListener('click', () => send({ type: 'lirex.pickFolder' }));
    this.q('#pad-add').addEventListener('click', () => { this.pads.push({ key: '', values: {} }); this.renderPads(true); });
    this.q('#pad-apply').addEventListener('click', () => this.applyPads());
    this.showSource();
    this.renderPads();
  }

  source() {
    return this.root.querySelector('input[name=pack-source]:checked')?.value ?? 'user-folder';
  }

  showSource() {
    const hosted = this.source() === 'hosted';
    this.q('#pack-folder-fields').hidden = hosted;
    this.q('#pack-hosted-fields').hidden = !hosted;
  }

  say(text, tone = 'info') {
    const status = this.q('#pack-message');
    status.textContent = text;
    status.dataset.tone = tone;
  }

  load() {
    const instrument = this.q('#pack-instrument').value.trim();
    if (this.source() === 'hosted') {
      const url = this.q('#pack-url').value.trim();
      const sha256 = this.q('#pack-sha').value.trim().toLowerCase();
      if (!/^https:\/\//i.test(url)) return this.say('Enter the pack\'s address; it must start with https://.', 'error');
      if (!SHA256_PATTERN.test(sha256)) return this.say('Enter the pack\'s SHA-256 fingerprint: 64 characters, 0-9 and a-f.', 'error');
      this.say('Downloading and checking the pack…', 'busy');
      send({ type: 'lirex.loadBank', source: 'hosted', url, sha256, instrument });
      return;
    }
    const bankPath = this.q('#pack-path').value.trim();
    if (!bankPath) return this.say('Enter the folder that holds the sound pack first.', 'error');
    this.say('Checking the pack…', 'busy');
    send({ type: 'lirex.loadBank', source: 'user-folder', bankPath, instrument });
  }

  // Another instrument of the loaded pack: the same pack asked again.
  useInstrument(runtime, id) {
    const hosted = runtime.source === 'hosted';
    this.root.querySelector(`input[name=pack-source][value=${hosted ? 'hosted' : 'user-folder'}]`).checked = true;
    this.showSource();
    this.q(hosted ? '#pack-url' : '#pack-path').value = runtime.locator ?? '';
    this.q('#pack-instrument').value = id;
    this.load();
  }

  adoptFolderPicked(message) {
    if (message.ok && typeof message.path === 'string') {
      this.q('#pack-path').value = message.path;
      this.say('Folder chosen. Load it when ready.');
    } else if (message.cancelled) {
      this.say('No folder was chosen.');
    } else {
      this.say('This version cannot open a folder chooser: type or paste the folder\'s path instead.', 'error');
    }
  }

  adoptBankState(state) {
    const runtime = state.runtime;
    const error = state.error;
    if (error) this.say(describeBankError(error), 'error');
    else if (runtime) this.say('Sound pack loaded.', 'ok');
    else if (state.reason === 'setPadOverrides') this.say('Pad settings sent.', 'ok');
    else if (state.reason === 'query' || state.reason === 'restore') this.say('No sound pack is loaded: the instrument plays its own oscillators.');

    const summary = this.q('#pack-summary');
    summary.replaceChildren();
    if (runtime) {
      const rows = [['From', runtime.source === 'hosted' ? 'Download' : 'Folder'], ['Location', runtime.locator]];
      if (runtime.instrument) rows.push(['Instrument', runtime.instrument.name || runtime.instrument.id]);
      summary.append(el('dl', { class: 'facts' }, rows.flatMap(([k, v]) => [el('dt', {}, [k]), el('dd', {}, [v ?? ''])])));
      const positionings = runtime.positionings ?? [];
      if (positionings.length) {
        summary.append(el('h4', {}, ['Instruments and kits']),
          el('ul', { class: 'plain-list' }, positionings.map((p) => el('li', {}, [
            el('button', { type: 'button', class: 'link-button', 'data-instrument': p.id,
              'aria-label': `Use ${p.name || p.id}` }, [p.name || p.id]),
          ]))));
        for (const button of summary.querySelectorAll('[data-instrument]')) {
          button.addEventListener('click', () => this.useInstrument(runtime, button.dataset.instrument));
        }
      }
    }

    const presets = this.q('#pack-presets');
    const scoped = state.presets?.bankScoped === true;
    const items = scoped ? state.presets.items ?? [] : [];
    this.q('#pack-presets-section').hidden = !scoped;
    presets.replaceChildren(...items.map((p) => {
      const button = el('button', { type: 'button', class: 'chip', 'aria-label': `Apply pack preset ${p.name || p.id}` }, [p.name || p.id]);
      button.addEventListener('click', () => send({ type: 'lirex.loadBankPreset', id: p.id }));
      return el('li', {}, [button]);
    }));

    if (state.pads && typeof state.pads === 'object') {
      this.pads = Object.entries(state.pads).map(([key, values]) => ({ key, values: { ...values } }));
      this.renderPads();
    }
  }

  renderPads(focusLast = false) {
    const list = this.q('#pad-list');
    list.replaceChildren(...this.pads.map((pad, index) => {
      const n = index + 1;
      const key = el('input', { type: 'text', value: pad.key, 'aria-label': `Pad ${n} zone id`, placeholder: 'zone id', spellcheck: 'false' });
      key.addEventListener('input', () => { pad.key = key.value; });
      const remove = el('button', { type: 'button', class: 'icon-button', 'aria-label': `Remove pad ${n}`, title: 'Remove' }, ['×']);
      remove.addEventListener('click', () => { this.pads.splice(index, 1); this.renderPads(); this.q('#pad-add').focus(); });
      const fields = PAD_FIELDS.map((field) => {
        const input = el('input', {
          type: 'number', min: String(field.min), max: String(field.max), step: field.whole ? '1' : 'any',
          value: pad.values[field.key] ?? '', placeholder: '—', 'aria-label': `Pad ${n} ${field.label}${field.unit ? ` (${field.unit})` : ''}`,
        });
        input.addEventListener('change', () => {
          const checked = checkPadValue(field, input.value);
          input.setAttribute('aria-invalid', String(Boolean(checked.problem)));
          input.title = checked.problem ?? '';
          if (!checked.problem) {
            if (checked.value === undefined) delete pad.values[field.key];
            else pad.values[field.key] = checked.value;
          }
        });
        return el('label', { class: 'pad-field' }, [el('span', {}, [field.label]), input]);
      });
      return el('li', { class: 'pad-card' }, [el('div', { class: 'pad-head' }, [key, remove]), el('div', { class: 'pad-fields' }, fields)]);
    }));
    this.q('#pad-empty').hidden = this.pads.length > 0;
    if (focusLast) list.lastElementChild?.querySelector('input')?.focus();
  }

  applyPads() {
    const invalid = this.root.querySelector('#pad-list [aria-invalid=true]');
    if (invalid) return this.say(`Fix the highlighted pad value first: ${invalid.title}`, 'error');
    const pads = {};
    for (const pad of this.pads) {
      const key = pad.key.trim();
      if (!key || !Object.keys(pad.values).length) continue;
      if (new TextEncoder().encode(key).length > MAX_PAD_KEY_BYTES) return this.say(`The zone id "${key.slice(0, 24)}…" is too long.`, 'error');
      pads[key] = { ...pad.values };
    }
    send({ type: 'lirex.setPadOverrides', pads });
  }
}
