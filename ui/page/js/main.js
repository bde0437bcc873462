// The editor page: builds the controls from the catalogue, connects to the
// plug-in and routes its messages to the parts of the page that show them.
import { groupedParams, PARAM_BY_PATH } from './catalogue.js';
import { connect, on, send } from './bridge.js';
import * as store from './param_store.js';
import { createControl } from './controls.js';
import { Scope } from './scope.js';
import { PresetSelector } from './presets.js';
import { CcMapEditor } from './ccmap.js';
import { SoundPackPanel } from './soundpack.js';
import { DiagnosticsPanel } from './diagnostics.js';
import { watchKeyFocus } from './key_focus.js';
import { ZoomMenu } from './zoom.js';
import { el } from './dom.js';

function buildGroups() {
  const renderers = new Map();
  const container = document.getElementById('groups');
  for (const group of groupedParams()) {
    const id = `group-${group.name.toLowerCase().replace(/\s+/g, '-')}`;
    const head = el('div', { class: 'group-head' }, [el('h2', { id }, [group.name])]);
    const body = el('div', { class: 'controls' });
    for (const p of group.params) {
      const control = createControl(p);
      renderers.set(p.path, control.render);
      control.render(store.value(p.path));
      // A group's own on switch ("osc2.on") sits in its heading, as on a panel.
      if (p.path.endsWith('.on')) {
        control.root.classList.add('control-header');
        head.append(control.root);
      } else {
        body.append(control.root);
      }
    }
    container.append(el('section', { class: 'card group', 'aria-labelledby': id, 'data-group': group.name }, [head, body]));
  }
  store.subscribe((path, plain) => renderers.get(path)?.(plain));

  // Oscillator 2's other controls dim while it is off; they still work.
  const second = container.querySelector('[data-group="Oscillator 2"]');
  const showSecond = () => second?.classList.toggle('resting', store.value('osc2.on') === 0);
  store.subscribe((path) => { if (path === 'osc2.on') showSecond(); });
  showSecond();
}

// Tabs: click or arrow keys; Home and End jump to the ends.
function buildTabs() {
  const tabs = [...document.querySelectorAll('[role=tab]')];
  const select = (tab) => {
    for (const t of tabs) {
      const selected = t === tab;
      t.setAttribute('aria-selected', String(selected));
      t.tabIndex = selected ? 0 : -1;
      document.getElementById(t.getAttribute('aria-controls')).hidden = !selected;
    }
    if (tab.id === 'tab-packs') send({ type: 'lirex.getBankState' });
  };
  tabs.forEach((tab, index) => {
    tab.addEventListener('click', () => select(tab));
    tab.addEventListener('keydown', (event) => {
      const target = { ArrowRight: index + 1, ArrowLeft: index - 1, Home: 0, End: tabs.length - 1 }[event.key];
      if (target === undefined) return;
      const next = tabs[(target + tabs.length) % tabs.length];
      select(next);
      next.focus();
      event.preventDefault();
    });
  });
}

function start() {
  buildGroups();
  buildTabs();
  const presets = new PresetSelector(document.getElementById('presets'));
  const ccMap = new CcMapEditor(document.getElementById('panel-midi'));
  const packs = new SoundPackPanel(document.getElementById('panel-packs'));
  const diagnostics = new DiagnosticsPanel(document.getElementById('panel-diag'));
  const zoom = new ZoomMenu(document.getElementById('zoom'));
  new Scope(document.getElementById('scope'), document.getElementById('scope-caption'));
  watchKeyFocus();

  on('lirex.hello', (hello) => {
    for (const { path, value } of hello.params ?? []) if (PARAM_BY_PATH.has(path)) store.adoptFromHost(path, value);
    presets.adoptHello(hello);
    ccMap.adopt(hello.ccMap ?? []);
    diagnostics.adoptHello(hello);
    document.getElementById('offline').hidden = true;
    document.documentElement.dataset.connected = 'true';
    send({ type: 'lirex.getBankState' });
  });
  on('lirex.zoom', (message) => zoom.adopt(message.value ?? 1));
  on('lirex.paramChanged', (message) => store.adoptFromHost(message.path, message.value));
  on('lirex.ccMapChanged', (message) => ccMap.adopt(message.map));
  on('lirex.bankState', (message) => packs.adoptBankState(message));
  on('lirex.folderPicked', (message) => packs.adoptFolderPicked(message));
  on('lirex.runtimeDiagnostics', (message) => diagnostics.renderHealth(message.report));
  on('lirex.hostChanged', (message) => diagnostics.adoptHostChanged(message));
  on('lirex.lifecycle', (message) => diagnostics.adoptLifecycle(message));

  if (!connect()) document.getElementById('offline').hidden = false;
  document.documentElement.dataset.built = 'true';
}

start();
