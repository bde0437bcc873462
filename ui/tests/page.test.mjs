// The editor page in Debian's Chromium against a scripted host double: what
// it posts for every kind of gesture, how it follows the host, keyboard
// operation, an accessibility scan, and screenshots at the smallest and
// largest editor sizes at 1x and 2x (kept in the artefact folder).
import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { serve, launchBrowser, openPage, posted, deliver, waitForPosted, pageRoot, pageModule, artefactDir, HOST_DOUBLE } from './support.mjs';
import { hello, FACTORY_PRESETS, DEFAULTS } from './hello_fixture.mjs';

const require = createRequire(import.meta.url);
const AXE_SOURCE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

let server;
let browser;
before(async () => {
  server = await serve(pageRoot);
  browser = await launchBrowser();
  fs.mkdirSync(artefactDir, { recursive: true });
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// A page that has said ready and received a hello.
async function connectedPage(options = {}, helloOptions = {}) {
  const opened = await openPage(browser, server.url, options);
  await waitForPosted(opened.page, (m) => m.type === 'lirex.ready');
  await deliver(opened.page, hello(helloOptions));
  await opened.page.waitForSelector('html[data-connected=true]');
  opened.mark = async () => (await posted(opened.page)).length;
  return opened;
}

const knob = (page, path) => page.locator(`[data-path="${path}"] [role=slider]`);
const ofTypes = (messages, ...types) => messages.filter((m) => types.includes(m.type));

describe('value texts', async () => {
  const { readoutText, parseTypedValue } = await pageModule('value_text.js');
  const { PARAM_BY_PATH } = await pageModule('catalogue.js');
  test('readouts show what a musician reads, at a precision fitting each range and step', () => {
    const p = (path) => PARAM_BY_PATH.get(path);
    const cases = [
      ['amp.attack', 0.010000000000000002, '0.01'], ['lfo1.rate', 2.5000000182539224, '2.5'], ['amp.attack', 0.001, '0.001'],
      ['amp.attack', 1.23456, '1.235'], ['lfo1.rate', 19.996, '20'], ['lfo1.rate', 0.05, '0.05'], ['osc1.level', 0.8000000119, '0.8'],
      ['osc1.detune', -3.26, '-3.3'], ['osc1.detune', -0.02, '0'], ['amp.release', 4.99999, '5'], ['scope.trail', 450.4, '450'],
      ['osc2.interval', -5, '-5'], ['osc1.wave', 2, 'saw'], ['scope.glow', 0, 'off'], ['scope.glow', 1, 'on'], ['tuning.key', 6, 'F#'],
    ];
    for (const [path, value, text] of cases) assert.equal(readoutText(p(path), value), text, `${path} ${value}`);
  });
  test('typed texts are read like the host reads them', () => {
    const p = (path) => PARAM_BY_PATH.get(path);
    const typed = [['lfo1.rate', '2.5 Hz', 2.5], ['lfo1.rate', '50', 20], ['osc2.interval', '5.4', 5], ['osc2.interval', '-30', -12],
      ['osc1.wave', 'Saw', 2], ['scope.glow', 'off', 0], ['tuning.key', 'F#', 6], ['lfo1.rate', 'fast', null], ['osc1.level', '', null]];
    for (const [path, text, expected] of typed) assert.equal(parseTypedValue(p(path), text), expected, `${path} ${text}`);
  });
});

describe('the page and its host', () => {
  test('until its scripts have built the controls, the page shows only its background', async () => {
    const context = await browser.newContext({ viewport: { width: 800, height: 560 } });
    await context.route('**/js/main.js', (route) => route.abort());
    const page = await context.newPage();
    await page.goto(server.url);
    for (const part of ['.topbar', '#panel-synth', '.scope-card']) assert.equal(await page.locator(part).isVisible(), false, part);
    await context.close();
  });

  test('announces itself, then shows every parameter grouped as the catalogue groups them', async () => {
    const { page, errors, context } = await connectedPage();
    const first = (await posted(page))[0];
    assert.deepEqual(first, { type: 'lirex.ready' });
    const groups = await page.locator('.group h2').allTextContents();
    assert.deepEqual(groups, ['Oscillator 1', 'Oscillator 2', 'LFO', 'Amp', 'Tuning', 'Master', 'Scope']);
    assert.equal(await page.locator('[data-path]').count(), 21);
    assert.equal(await page.locator('[role=slider]').count(), 13);
    assert.equal(await page.locator('[role=radiogroup]').count(), 5);
    assert.equal(await page.locator('[role=switch]').count(), 2);
    assert.equal(await page.locator('[data-path="tuning.key"] [role=combobox]').count(), 1);
    assert.equal(await knob(page, 'lfo1.rate').getAttribute('aria-valuetext'), '2.5 Hz');
    assert.equal(await knob(page, 'amp.attack').getAttribute('aria-valuetext'), '0.01 s');
    assert.equal(await page.locator('[data-path="amp.attack"] .value-readout').textContent(), '0.01s');
    assert.equal(await page.locator('[data-path="osc2.interval"] .value-readout').textContent(), '7st');
    assert.deepEqual(errors, []);
    await context.close();
  });

  test('a drag is one gesture of begin, rising values and end; Shift makes it finer', async () => {
    const { page, context, mark } = await connectedPage();
    const box = await knob(page, 'osc1.level').boundingBox();
    const drag = async (pixels, shift) => {
      const from = await mark();
      await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
      if (shift) await page.keyboard.down('Shift');
      await page.mouse.down();
      for (let i = 1; i <= 4; ++i) await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 - (pixels * i) / 4);
      await page.mouse.up();
      if (shift) await page.keyboard.up('Shift');
      return ofTypes(await posted(page, from), 'lirex.beginEdit', 'lirex.setParam', 'lirex.endEdit');
    };
    const coarse = await drag(-40, false);  // downwards: the level falls
    assert.deepEqual(coarse[0], { type: 'lirex.beginEdit', path: 'osc1.level' });
    assert.deepEqual(coarse.at(-1), { type: 'lirex.endEdit', path: 'osc1.level' });
    const values = coarse.slice(1, -1).map((m) => m.value);
    assert.ok(values.length >= 2, JSON.stringify(coarse));
    assert.ok(coarse.slice(1, -1).every((m) => m.type === 'lirex.setParam' && m.path === 'osc1.level'));
    for (let i = 1; i < values.length; ++i) assert.ok(values[i] < values[i - 1]);
    assert.ok(Math.abs(values.at(-1) - 0.6) < 1e-9, String(values.at(-1)));
    const fine = await drag(40, true);
    const fineValue = fine.at(-2).value;
    assert.ok(Math.abs(fineValue - 0.62) < 1e-9, String(fineValue));
    await context.close();
  });

  test('double-click gives the default, a typed value is sent once, stepped values stay on their step', async () => {
    const { page, context, mark } = await connectedPage({}, { values: { ...DEFAULTS, 'lfo1.rate': 7, 'osc2.interval': 3 } });
    let from = await mark();
    await knob(page, 'lfo1.rate').dblclick();
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.setParam'), [{ type: 'lirex.setParam', path: 'lfo1.rate', value: 2.5 }]);

    from = await mark();
    await page.locator('[data-path="lfo1.rate"] .value-readout').click();
    await page.locator('[data-path="lfo1.rate"] .value-field').fill('12.5 Hz');
    await page.keyboard.press('Enter');
    assert.deepEqual((await posted(page, from)).filter((m) => m.type !== 'lirex.ui.keyFocus'), [
      { type: 'lirex.beginEdit', path: 'lfo1.rate' }, { type: 'lirex.setParam', path: 'lfo1.rate', value: 12.5 },
      { type: 'lirex.endEdit', path: 'lfo1.rate' }]);
    assert.equal(await knob(page, 'lfo1.rate').getAttribute('aria-valuetext'), '12.5 Hz');

    from = await mark();
    await knob(page, 'osc2.interval').focus();
    await page.keyboard.press('Enter');
    await page.keyboard.type('5.4');
    await page.keyboard.press('Enter');
    await knob(page, 'osc2.interval').press('ArrowUp');
    await knob(page, 'osc2.interval').press('Escape');
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.setParam').map((m) => m.value), [5, 6]);

    // The field opens with the rounded readout; left as it is, it sends
    // nothing, so the host's exact value stays.
    await deliver(page, { type: 'lirex.paramChanged', path: 'amp.attack', value: 0.010000000000000002, normalized: 0 });
    from = await mark();
    await page.locator('[data-path="amp.attack"] .value-readout').click();
    assert.equal(await page.locator('[data-path="amp.attack"] .value-field').inputValue(), '0.01');
    await page.keyboard.press('Enter');
    await page.locator('[data-path="amp.attack"] .value-readout').click();
    await page.locator('[data-path="amp.attack"] .value-field').fill('0.02');
    await page.keyboard.press('Enter');
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.setParam'), [{ type: 'lirex.setParam', path: 'amp.attack', value: 0.02 }]);
    await context.close();
  });

  test('every kind of control works from the keyboard', async () => {
    const { page, context, mark } = await connectedPage();
    const from = await mark();
    await knob(page, 'osc1.detune').focus();
    await page.keyboard.press('ArrowUp');           // 1% of the range
    await page.keyboard.press('Shift+ArrowUp');     // a tenth of that
    await page.keyboard.press('End');
    await page.keyboard.press('Delete');            // the default again
    await page.locator('[data-path="osc1.wave"] [aria-checked=true]').focus();
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowRight');
    await page.locator('[data-path="osc2.on"] [role=switch]').focus();
    await page.keyboard.press('Space');
    const key = page.locator('[data-path="tuning.key"] [role=combobox]');
    await key.focus();
    await page.keyboard.press('a');                 // the first key that starts with it
    await page.keyboard.press('ArrowDown');         // opens the list on A
    assert.equal(await key.getAttribute('aria-expanded'), 'true');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');             // B, then the list closes
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('Home');
    await page.keyboard.press('Escape');            // closes without a choice
    assert.equal(await key.getAttribute('aria-expanded'), 'false');
    const sent = ofTypes(await posted(page, from), 'lirex.setParam').map((m) => [m.path, m.value]);
    assert.deepEqual(sent, [['osc1.detune', 2], ['osc1.detune', 2.2], ['osc1.detune', 100], ['osc1.detune', 0],
      ['osc1.wave', 1], ['osc1.wave', 2], ['osc2.on', 0], ['tuning.key', 9], ['tuning.key', 11]]);
    assert.equal(await key.textContent(), 'B');
    assert.equal(await page.locator('[data-path="osc1.wave"] [aria-checked=true]').getAttribute('aria-label'), 'saw');

    // Every parameter is reached with Tab, once each.
    await page.locator('#tab-synth').focus();
    const reached = [];
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press('Tab');
      const path = await page.evaluate(() => document.activeElement.closest('[data-path]')?.dataset.path);
      if (path && path === reached[0]) break;  // round the page once
      if (path) reached.push(path);
    }
    const { PARAMS } = await pageModule('catalogue.js');
    assert.deepEqual(reached, PARAMS.map((p) => p.path));

    // Tabs: arrow keys move between sections.
    await page.locator('#tab-synth').focus();
    await page.keyboard.press('ArrowRight');
    assert.equal(await page.locator('#panel-midi').isVisible(), true);
    await page.keyboard.press('End');
    assert.equal(await page.locator('#panel-diag').isVisible(), true);
    await context.close();
  });

  test('host changes move the controls and are not sent back', async () => {
    const { page, context, mark } = await connectedPage();
    const from = await mark();
    await deliver(page, { type: 'lirex.paramChanged', path: 'osc2.interval', value: -5, normalized: 0.2916666666666667 });
    await deliver(page, { type: 'lirex.paramChanged', path: 'osc2.wave', value: 3, normalized: 1 });
    await deliver(page, { type: 'lirex.paramChanged', path: 'nosuch', value: 3, normalized: 1 });
    assert.equal(await knob(page, 'osc2.interval').getAttribute('aria-valuenow'), '-5');
    assert.equal(await page.locator('[data-path="osc2.wave"] [aria-checked=true]').getAttribute('aria-label'), 'square');
    assert.match(await page.locator('#scope-caption').textContent(), /-5 st · fourth below · just 3:4/);
    assert.deepEqual(await posted(page, from), []);
    await context.close();
  });
});

describe('presets', () => {
  test('choosing a preset sends its id; it stays current until a value differs from it', async () => {
    const { page, context, mark } = await connectedPage();
    const select = page.locator('#preset-select');
    assert.equal(await select.textContent(), 'No preset');
    let from = await mark();
    await select.click();
    // No tooltip over the open list; the whole name again once it closes.
    assert.equal(await select.getAttribute('title'), null);
    await page.getByRole('option', { name: 'Octave Bloom' }).click();
    assert.equal(await select.getAttribute('aria-expanded'), 'false');
    assert.equal(await select.getAttribute('title'), 'Octave Bloom');
    assert.deepEqual(await posted(page, from), [{ type: 'lirex.loadFactoryPreset', id: 'factory-3' }]);
    const bloom = FACTORY_PRESETS[2].values;
    for (const [path, value] of Object.entries(bloom)) await deliver(page, { type: 'lirex.paramChanged', path, value, normalized: 0 });
    assert.equal(await page.locator('#preset-dirty').isHidden(), true);

    await knob(page, 'master.level').press('ArrowDown');
    assert.equal(await page.locator('#preset-dirty').isVisible(), true);
    assert.equal(await select.textContent(), 'Octave Bloom');

    // The host's own program menu, in a host that keeps normalized values in
    // single precision (Ardour): its echo of another preset's values makes
    // that one current. Deep Siren's 0.01 s attack comes back as
    // 0.010000000305939467, a different float even once plain.
    const { PARAM_BY_PATH, normalize, denormalize } = await pageModule('catalogue.js');
    for (const [path, value] of Object.entries(FACTORY_PRESETS[5].values)) {
      const p = PARAM_BY_PATH.get(path);
      await deliver(page, { type: 'lirex.paramChanged', path, value: denormalize(p, Math.fround(normalize(p, value))), normalized: 0 });
    }
    assert.equal(await select.textContent(), 'Deep Siren');
    assert.equal(await page.locator('#preset-dirty').isHidden(), true);
    // A difference that survives single precision is a change.
    await deliver(page, { type: 'lirex.paramChanged', path: 'lfo1.rate', value: 5.501, normalized: 0 });
    assert.equal(await page.locator('#preset-dirty').isVisible(), true);
    await deliver(page, { type: 'lirex.paramChanged', path: 'lfo1.rate', value: 5.5, normalized: 0 });

    from = await mark();
    await page.locator('#preset-next').click();
    await page.locator('#preset-prev').click();
    await page.locator('#preset-prev').click();
    // The keyboard's hand-back after the key press above may come in between.
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.loadFactoryPreset').map((m) => m.id), ['factory-7', 'factory-6', 'factory-5']);
    await context.close();
  });

  test('the preset the plug-in names in its hello is shown whole, dirty when the values differ', async () => {
    for (const width of [720, 800, 1000]) {
      const { page, context } = await connectedPage({ width, height: 560 }, { values: { ...FACTORY_PRESETS[6].values, 'osc1.level': 0.3 },
        presetState: { factoryCount: 7, currentId: 'factory-7', currentName: 'Cathedral Fourth', dirty: true } });
      assert.equal(await page.locator('#preset-select').textContent(), 'Cathedral Fourth');
      assert.equal(await page.locator('#preset-dirty').isVisible(), true);
      const cut = await page.evaluate(() => {
        const text = document.querySelector('#preset-select .choice-text');
        return text.scrollWidth > text.clientWidth;
      });
      assert.equal(cut, false, `the longest name is cut at ${width} px`);
      await context.close();
    }
  });
});

describe('MIDI controller map', () => {
  test('adding, editing and removing bindings sends the whole map each time', async () => {
    const { page, context, mark } = await connectedPage();
    await page.locator('#tab-midi').click();
    let from = await mark();
    await page.locator('#cc-add').click();
    const maps = async () => ofTypes(await posted(page, from), 'lirex.setCcMap').map((m) => m.map);
    assert.deepEqual(await maps(), [{ version: 1, bindings: [{ cc: 1, path: 'osc1.wave' }] }]);

    from = await mark();
    const row = page.locator('.cc-row').first();
    await row.getByLabel('Binding 1 parameter').selectOption('lfo1.rate');
    await row.getByLabel('Binding 1 controller number').fill('74');
    await row.getByLabel('Binding 1 controller number').press('Enter');
    await row.getByLabel('Binding 1 MIDI channel').selectOption('10');
    await row.getByLabel('Binding 1 range low (Hz)').fill('0.5');
    await row.getByLabel('Binding 1 range low (Hz)').press('Tab');
    await row.getByLabel('Binding 1 range high (Hz)').fill('99');
    await row.getByLabel('Binding 1 range high (Hz)').press('Tab');
    await row.getByLabel('Binding 1 curve').selectOption('exp');
    await row.getByLabel('Binding 1 value mode').selectOption('relative-twos-complement');
    await row.getByLabel('Binding 1 takeover').selectOption('pickup');
    await row.getByLabel('Binding 1 enabled').uncheck();
    assert.deepEqual((await maps()).at(-1), { version: 1, bindings: [{ cc: 74, path: 'lfo1.rate', channel: 10, min: 0.5, max: 20,
      curve: 'exp', valueMode: 'relative-twos-complement', takeover: 'pickup', enabled: false }] });

    await page.locator('#cc-add').click();
    from = await mark();
    await page.getByLabel('Remove binding 1').click();
    assert.deepEqual((await maps()).at(-1), { version: 1, bindings: [{ cc: 1, path: 'osc1.wave' }] });
    assert.equal(await page.evaluate(() => document.activeElement.getAttribute('aria-label')), 'Remove binding 1');
    await page.getByLabel('Remove binding 1').click();
    assert.deepEqual((await maps()).at(-1), { version: 1, bindings: [] });
    assert.equal(await page.locator('#cc-empty').isVisible(), true);
    await context.close();
  });

  test('the map the plug-in adopted is what the editor shows', async () => {
    const { page, context } = await connectedPage({}, { ccMap: { version: 1, bindings: [{ cc: 7, path: 'master.level' }] } });
    await page.locator('#tab-midi').click();
    assert.equal(await page.locator('.cc-row').count(), 1);
    await deliver(page, { type: 'lirex.ccMapChanged', map: { version: 1, bindings: [
      { cc: 11, path: 'osc2.level', channel: 3, takeover: 'scaled' }, { cc: 12, path: 'nosuch' }] } });
    assert.equal(await page.locator('.cc-row').count(), 1);
    assert.equal(await page.getByLabel('Binding 1 controller number').inputValue(), '11');
    assert.equal(await page.getByLabel('Binding 1 MIDI channel').inputValue(), '3');
    assert.equal(await page.getByLabel('Binding 1 takeover').inputValue(), 'scaled');
    await context.close();
  });
});

describe('sound packs', () => {
  test('folder and download requests, checked before they are sent', async () => {
    const { page, context, mark } = await connectedPage();
    await page.locator('#tab-packs').click();
    let from = await mark();
    await page.locator('#pack-load').click();
    assert.match(await page.locator('#pack-message').textContent(), /Enter the folder/);
    await page.locator('#pack-path').fill('/music/packs/kit');
    await page.locator('#pack-instrument').fill('brushes');
    await page.locator('#pack-load').click();
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.loadBank'),
      [{ type: 'lirex.loadBank', source: 'user-folder', bankPath: '/music/packs/kit', instrument: 'brushes' }]);

    from = await mark();
    await page.getByLabel('A download').check();
    await page.locator('#pack-url').fill('https://example.org/kit.zip');
    await page.locator('#pack-sha').fill('abc');
    await page.locator('#pack-load').click();
    assert.match(await page.locator('#pack-message').textContent(), /SHA-256 fingerprint: 64 characters/);
    const digest = 'A'.repeat(64);
    await page.locator('#pack-sha').fill(digest);
    await page.locator('#pack-load').click();
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.loadBank'),
      [{ type: 'lirex.loadBank', source: 'hosted', url: 'https://example.org/kit.zip', sha256: 'a'.repeat(64), instrument: 'brushes' }]);

    from = await mark();
    await page.getByLabel('A folder on this computer').check();
    await page.locator('#pack-pick').click();
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.pickFolder'), [{ type: 'lirex.pickFolder' }]);
    await deliver(page, { type: 'lirex.folderPicked', ok: false, error: 'this build has no folder picker' });
    assert.match(await page.locator('#pack-message').textContent(), /type or paste the folder's path/);

    // A chosen folder goes into the field and loads as if typed there.
    await deliver(page, { type: 'lirex.folderPicked', ok: true, path: '/music/Packs "Brush" kit' });
    assert.equal(await page.locator('#pack-path').inputValue(), '/music/Packs "Brush" kit');
    assert.match(await page.locator('#pack-message').textContent(), /Folder chosen/);
    from = await mark();
    await page.locator('#pack-load').click();
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.loadBank'),
      [{ type: 'lirex.loadBank', source: 'user-folder', bankPath: '/music/Packs "Brush" kit', instrument: 'brushes' }]);
    await deliver(page, { type: 'lirex.folderPicked', ok: false, cancelled: true });
    assert.match(await page.locator('#pack-message').textContent(), /No folder was chosen/);
    assert.equal(await page.locator('#pack-path').inputValue(), '/music/Packs "Brush" kit');
    await context.close();
  });

  test('the bank state is told in words, with pack presets and pads', async () => {
    const { page, context, mark } = await connectedPage();
    await page.locator('#tab-packs').click();
    const state = (extra) => ({ type: 'lirex.bankState', reason: 'loadBank', stateVersion: 1, pads: {}, banks: [],
      presets: { bankScoped: false, items: FACTORY_PRESETS.map(({ id, name }) => ({ id, name })) }, ...extra });
    const words = [
      [{ code: 'bank-too-large', requestedId: '/music/kit' }, /plays no samples/],
      [{ code: 'bank-fetch-failed', requestedId: 'https://x' }, /could not be downloaded/],
      [{ code: 'bank-missing', requestedId: 'user-folder' }, /Enter the folder/],
      [{ code: 'bank-missing', requestedId: 'bank-a' }, /No sound pack was found/],
      [{ code: 'bank-strange', requestedId: '' }, /could not be loaded \(bank-strange\)/],
    ];
    for (const [error, expected] of words) {
      await deliver(page, state({ error }));
      assert.match(await page.locator('#pack-message').textContent(), expected, error.code);
    }
    assert.equal(await page.locator('#pack-presets-section').isHidden(), true);

    await deliver(page, state({
      runtime: { source: 'user-folder', locator: '/music/kit', instrument: { id: 'kit', name: 'Brush Kit', list: '' },
        positionings: [{ id: 'kit', name: 'Brush Kit', list: '' }, { id: 'sticks', name: 'Sticks', list: '' }] },
      presets: { bankScoped: true, items: [{ id: 'p1', name: 'Soft', instrument: 'kit', params: { '3': 0.25 } }] },
      pads: { snare: { gain: 0.5, muted: 1 } },
    }));
    assert.match(await page.locator('#pack-message').textContent(), /loaded/);
    assert.match(await page.locator('#pack-summary').textContent(), /Brush Kit/);
    const from = await mark();
    await page.getByLabel('Apply pack preset Soft').click();
    await page.getByLabel('Use Sticks').click();
    assert.equal(await page.getByLabel('Pad 1 zone id').inputValue(), 'snare');
    await page.getByLabel('Pad 1 Transpose (st)').fill('30');
    await page.getByLabel('Pad 1 Transpose (st)').press('Tab');
    await page.locator('#pad-apply').click();
    assert.match(await page.locator('#pack-message').textContent(), /Transpose must be between -24 and 24/);
    await page.getByLabel('Pad 1 Transpose (st)').fill('-3');
    await page.getByLabel('Pad 1 Transpose (st)').press('Tab');
    await page.locator('#pad-apply').click();
    const sent = (await posted(page, from)).filter((m) => m.type !== 'lirex.ui.keyFocus');
    assert.deepEqual(sent, [
      { type: 'lirex.loadBankPreset', id: 'p1' },
      { type: 'lirex.loadBank', source: 'user-folder', bankPath: '/music/kit', instrument: 'sticks' },
      { type: 'lirex.setPadOverrides', pads: { snare: { gain: 0.5, muted: 1, transpose: -3 } } },
    ]);
    await context.close();
  });
});

describe('diagnostics', () => {
  test('subscribes after the hello and shows health, host and lifecycle', async () => {
    const host = { hostName: 'Harness', sampleRate: 48000, maxBlockFrames: 512, processMode: 'realtime', sampleSize: 32,
      latencySamples: 0, tailSamples: 'unreported', buses: [{ id: 'out0', direction: 'output', channels: 2, active: true, layout: 'stereo' }] };
    const { page, context } = await connectedPage({}, { host });
    const messages = await posted(page);
    const readyAt = messages.findIndex((m) => m.type === 'lirex.ready');
    const subscribeAt = messages.findIndex((m) => m.type === 'lirex.diag.subscribe');
    assert.ok(subscribeAt > readyAt);
    assert.ok(messages[subscribeAt].feeds.includes('lifecycle'));
    await page.locator('#tab-diag').click();
    assert.match(await page.locator('#diag-host').textContent(), /48000 Hz/);
    await deliver(page, { type: 'lirex.hostChanged', host: { sampleRate: 96000 }, event: { seq: 1, timeMs: 5, kind: 'sampleRateChanged' } });
    assert.match(await page.locator('#diag-host').textContent(), /96000 Hz/);
    await deliver(page, { type: 'lirex.lifecycle', events: [{ seq: 1, timeMs: 12, kind: 'created' }, { seq: 2, timeMs: 40, kind: 'editorOpened' }] });
    await deliver(page, { type: 'lirex.lifecycle', events: [{ seq: 2, timeMs: 40, kind: 'editorOpened' }, { seq: 3, timeMs: 90, kind: 'presetLoaded', detail: { id: 'factory-2', origin: 'factory' } }] });
    assert.deepEqual(await page.locator('#lifecycle-list .event-kind').allTextContents(), ['presetLoaded', 'editorOpened', 'created']);
    assert.match(await page.locator('#lifecycle-list').textContent(), /id factory-2/);
    await deliver(page, { type: 'lirex.runtimeDiagnostics', report: { status: 'failed', counters: { diagnostics: 1, 'diagnostics.dropped': 0 },
      diagnostics: [{ code: 'runtime.invalid-configuration', severity: 'error', message: 'sample rate 0 is outside 0.000001..4000000 Hz' }] } });
    assert.equal(await page.locator('#health-badge').textContent(), 'failed');
    assert.match(await page.locator('#health-list').textContent(), /sample rate 0/);
    await context.close();
  });
});

describe('keyboard hand-over, accessibility and appearance', () => {
  test('the view hears when the page holds the keyboard: a text field, or a control reached by keyboard', async () => {
    const { page, context, mark } = await connectedPage();
    const focusMessages = async (from) => {
      await page.waitForTimeout(20);
      return ofTypes(await posted(page, from), 'lirex.ui.keyFocus').map((m) => m.focused);
    };
    // A click leaves the keys to the host, Tab takes them, a click gives
    // them back: Space after a click reaches the host's transport.
    let from = await mark();
    await knob(page, 'osc1.level').click();
    assert.deepEqual(await focusMessages(from), []);
    await page.keyboard.press('Tab');
    assert.deepEqual(await focusMessages(from), [true]);
    await page.keyboard.press('Space');
    await page.locator('[data-path="scope.glow"] [role=switch]').click();
    await page.locator('main').click({ position: { x: 4, y: 4 } });
    assert.deepEqual(await focusMessages(from), [true, false]);
    // A value typed into a clicked readout holds the keys only while it is
    // typed; reached by Tab, the knob keeps them after its value is typed.
    from = await mark();
    await page.locator('[data-path="master.level"] .value-readout').click();
    await page.keyboard.type('0.5');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focusMessages(from), [true, false]);
    from = await mark();
    await page.keyboard.press('Tab');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Enter');
    await page.keyboard.type('0.6');
    await page.keyboard.press('Enter');
    assert.deepEqual(await focusMessages(from), [true]);
    assert.equal(await page.evaluate(() => document.activeElement.closest('[data-path]')?.dataset.path), 'master.level');
    await page.locator('main').click({ position: { x: 4, y: 4 } });
    // The switch's tooltip names it and never a state that could go stale.
    assert.equal(await page.locator('[data-path="scope.glow"] [role=switch]').getAttribute('title'), 'Scope Glow');

    await page.locator('#tab-packs').click();
    from = await mark();
    await page.locator('#pack-path').click();
    await page.locator('#pack-instrument').click();
    await page.locator('#pack-load').click();
    assert.deepEqual(await focusMessages(from), [true, false]);
    await context.close();
  });

  test('the zoom the musician chooses goes to the plug-in, and the plug-in sets it', async () => {
    const { page, context, mark } = await connectedPage();
    await deliver(page, { type: 'lirex.zoom', value: 1.25 });
    const zoom = page.getByRole('combobox', { name: 'Editor zoom' });
    assert.equal(await zoom.textContent(), '125 %');
    const from = await mark();
    await zoom.click();
    await page.getByRole('option', { name: '150 %' }).click();
    await zoom.focus();
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    await page.keyboard.press('Enter');
    assert.deepEqual(ofTypes(await posted(page, from), 'lirex.setZoom'),
      [{ type: 'lirex.setZoom', value: 1.5 }, { type: 'lirex.setZoom', value: 2 }]);
    await deliver(page, { type: 'lirex.zoom', value: 7 });
    assert.equal(await zoom.textContent(), '100 %', 'a zoom the menu does not offer shows as none');
    await context.close();
  });

  test('no accessibility violations in any section', async () => {
    const { page, context } = await connectedPage({}, { ccMap: { version: 1, bindings: [{ cc: 7, path: 'master.level' }] } });
    await deliver(page, { type: 'lirex.bankState', reason: 'query', stateVersion: 1, pads: { snare: { gain: 0.5 } }, banks: [],
      presets: { bankScoped: false, items: [] }, error: { code: 'bank-missing', requestedId: 'x' } });
    await page.addScriptTag({ content: AXE_SOURCE });
    for (const tab of ['#tab-synth', '#tab-midi', '#tab-packs', '#tab-diag', '#preset-select']) {
      await page.locator(tab).click();
      const result = await page.evaluate(() => window.axe.run(document, { resultTypes: ['violations'] }));
      const found = result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
      assert.deepEqual(found, [], `${tab}\n${found.join('\n')}`);
    }
    await context.close();
  });

  test('the scope follows the oscillators and the scope parameters, and moves only when the sound does', async () => {
    const { page, context } = await connectedPage();
    const picture = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => {
      const c = document.getElementById('scope');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let hash = 0;
      let lit = 0;
      for (let i = 0; i < data.length; i += 4) {
        hash = (hash * 31 + data[i] + 7 * data[i + 1] + 13 * data[i + 2]) >>> 0;
        if (data[i + 1] > 120) lit += 1;
      }
      resolve({ hash, lit });
    }))));
    const still = async () => { await page.waitForTimeout(60); return picture(); };
    const first = await still();
    assert.ok(first.lit > 200, 'the beam is drawn');
    assert.equal((await still()).hash, first.hash, 'with reduced motion the picture holds still');
    for (const [path, value] of [['osc2.interval', 4], ['osc1.wave', 3], ['scope.phase', 0.1], ['scope.trail', 1200], ['scope.glow', 0]]) {
      const before = await still();
      await deliver(page, { type: 'lirex.paramChanged', path, value, normalized: 0 });
      assert.notEqual((await still()).hash, before.hash, path);
    }
    await context.close();

    const moving = await connectedPage({ reducedMotion: 'no-preference' });
    const moves = () => moving.page.evaluate(() => new Promise((resolve) => {
      const c = document.getElementById('scope');
      const before = c.toDataURL();
      setTimeout(() => resolve(before !== c.toDataURL()), 600);
    }));
    const set = (path, value) => deliver(moving.page, { type: 'lirex.paramChanged', path, value, normalized: 0 });
    // A just fifth with the LFO on pitch draws the same figure at every moment.
    assert.equal(await moves(), false, 'the default figure holds still');
    for (const [path, value, back] of [['tuning.system', 1, 0], ['osc2.detune', 5, 0], ['lfo1.target', 2, 0], ['lfo1.target', 1, 0]]) {
      await set(path, value);
      assert.equal(await moves(), true, `${path} ${value} moves the figure`);
      await set(path, back);
      await moving.page.waitForTimeout(60);
      assert.equal(await moves(), false, `${path} back to ${back} holds it still again`);
    }
    // A moving figure that cannot be seen is not drawn.
    await set('tuning.system', 1);
    await moving.page.locator('#tab-midi').click();
    assert.equal(await moves(), false, 'the scope on a hidden tab is not drawn');
    await moving.page.locator('#tab-synth').click();
    assert.equal(await moves(), true, 'shown again, it moves again');
    await moving.context.close();
  });

  test('a breathing or swaying figure repaints only what moved, and looks as a whole repaint would', async () => {
    // The page's clock and frames run only when the test says, so that a
    // frame painted piece by piece and a whole repaint show the same moment.
    const steppedClock = `
      window.testClock = 0;
      const frames = [];
      performance.now = () => window.testClock;
      window.requestAnimationFrame = (callback) => frames.push(callback);
      window.runFrames = (ms, step) => {
        for (let t = 0; t < ms; t += step) { window.testClock += step; for (const f of frames.splice(0)) f(window.testClock); }
      };
      window.repaintWhole = () => {
        document.dispatchEvent(new Event('visibilitychange'));
        for (const f of frames.splice(0)) f(window.testClock);
      };
      window.clearedArea = 0;
      const clearRect = CanvasRenderingContext2D.prototype.clearRect;
      CanvasRenderingContext2D.prototype.clearRect = function (x, y, w, h) {
        if (this.canvas.id === 'scope') window.clearedArea += w * h;
        return clearRect.call(this, x, y, w, h);
      };`;
    const { page, context } = await connectedPage({ reducedMotion: 'no-preference', hostScript: HOST_DOUBLE + steppedClock });
    const set = (path, value) => deliver(page, { type: 'lirex.paramChanged', path, value, normalized: 0 });
    const picture = () => page.evaluate(() => {
      const c = document.getElementById('scope');
      const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      let hash = 0;
      for (let i = 0; i < data.length; ++i) hash = (hash * 31 + data[i]) >>> 0;
      return hash;
    });
    // At the default 2.5 Hz a frame every 50 ms: each step paints one.
    const run = (ms) => page.evaluate((time) => window.runFrames(time, 50), ms);
    await set('lfo1.depth', 1);
    // A closed fifth, the tritone's long 45:32 figure, a tempered fifth.
    for (const [target, interval, system] of [[2, 7, 0], [1, 7, 0], [2, 6, 0], [1, 7, 1]]) {
      const name = `lfo1.target ${target}, osc2.interval ${interval}, tuning.system ${system}`;
      await set('osc2.interval', interval);
      await set('tuning.system', system);
      await set('lfo1.target', target);
      await run(100);
      const start = await picture();
      await page.evaluate(() => { window.clearedArea = 0; });
      await run(1300);
      const { cleared, canvas } = await page.evaluate(() => {
        const c = document.getElementById('scope');
        return { cleared: window.clearedArea, canvas: c.width * c.height };
      });
      assert.notEqual(await picture(), start, `${name}: the figure moves`);
      assert.ok(cleared < 0.75 * 26 * canvas, `${name}: ${(cleared / canvas).toFixed(1)} canvases repainted in 26 frames`);
      // A scaled figure may be resampled a little differently where a
      // repaint's edge crosses it; anything left behind would be a line.
      const differing = await page.evaluate(() => {
        const c = document.getElementById('scope');
        const pixels = () => c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        const painted = pixels();
        window.repaintWhole();
        const whole = pixels();
        let count = 0;
        for (let i = 0; i < whole.length; i += 4) {
          if ([0, 1, 2, 3].some((k) => Math.abs(whole[i + k] - painted[i + k]) > 8)) count += 1;
        }
        return count / (c.width * c.height);
      });
      assert.ok(differing < 0.002, `${name}: ${(100 * differing).toFixed(2)} % of the pixels differ from a whole repaint`);
    }
    await context.close();
  });

  test('screenshots at the smallest, opening and largest sizes, sharp at 2x', async () => {
    // 800 x 560 at 1.5: the opening size zoomed to 150 % by the view.
    for (const [width, height, scales] of [[480, 360, [1, 2]], [800, 560, [1, 1.5]], [1400, 1000, [1, 2]]]) {
      for (const scale of scales) {
        const { page, context } = await connectedPage({ width, height, scale });
        await page.waitForTimeout(100);
        const canvas = await page.evaluate(() => {
          const c = document.getElementById('scope');
          const r = c.getBoundingClientRect();
          return { w: c.width, h: c.height, cssW: r.width, cssH: r.height };
        });
        assert.equal(canvas.w, Math.round(canvas.cssW * scale));
        assert.equal(canvas.h, Math.round(canvas.cssH * scale));
        // Nothing wider than the window: the layout fits every size.
        assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true);
        // Every part of every control inside its card.
        const outside = await page.evaluate(() => [...document.querySelectorAll('[data-path]')].filter((control) => {
          const card = control.closest('.card').getBoundingClientRect();
          return [control, ...control.children].some((part) => {
            const r = part.getBoundingClientRect();
            return r.width > 0 && (r.left < card.left || r.right > card.right);
          });
        }).map((control) => control.dataset.path));
        assert.deepEqual(outside, [], `${width}x${height}`);
        if (width >= 800) {
          // Every control of the Synth section shows without scrolling.
          const hidden = await page.evaluate(() => [...document.querySelectorAll('[data-path]')].filter((control) => {
            const r = control.getBoundingClientRect();
            return r.bottom > window.innerHeight || r.right > window.innerWidth;
          }).map((control) => control.dataset.path));
          assert.deepEqual(hidden, [], `${width}x${height}`);
        }
        await page.screenshot({ path: path.join(artefactDir, `editor-${width}x${height}@${scale}x.png`) });
        await context.close();
      }
    }
  });
});
