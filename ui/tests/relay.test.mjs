// End to end: the page in Chromium against the real controller of the built
// plug-in, through the page relay (pendula-page-relay), which loads the
// bundle through the host harness and stands in for the web view. The page
// gets a small window.lirexHost that carries its messages over the relay's
// loopback HTTP connection.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { launchBrowser, openPage, pageModule } from './support.mjs';

const { PARAMS, KIND_CONTINUOUS, normalize, denormalize, settle } = await pageModule('catalogue.js');
const { readoutText, parseTypedValue } = await pageModule('value_text.js');

const relayPath = process.env.PENDULA_PAGE_RELAY;
const bundle = process.env.PENDULA_BUNDLE;
const skip = !relayPath || !bundle ? 'PENDULA_PAGE_RELAY and PENDULA_BUNDLE name the relay and the bundle' : false;

// Posts go out one after another, in order; a long poll brings the
// controller's messages back.
const RELAY_HOST = `
  (() => {
    const handlers = [];
    let chain = Promise.resolve();
    window.__delivered = [];
    window.lirexHost = {
      postMessage(message) {
        const body = JSON.stringify(message);
        chain = chain.then(() => fetch('/post', { method: 'POST', body }));
      },
      onMessage(handler) { handlers.push(handler); },
      _deliver(message) {
        window.__delivered.push(message);
        for (const handler of handlers) {
          try { handler(message); } catch (error) { console.error(error); }
        }
      },
    };
    (async function poll() {
      for (;;) {
        try {
          const messages = await (await fetch('/poll')).json();
          for (const message of messages) window.lirexHost._deliver(message);
        } catch (error) {
          await new Promise((resolve) => setTimeout(resolve, 100));
        }
      }
    })();
  })();`;

let relay;
let relayErrors = '';
let base;
let browser;
before(async () => {
  if (skip) return;
  relay = spawn(relayPath, [bundle], { stdio: ['ignore', 'pipe', 'pipe'] });
  relay.stderr.on('data', (chunk) => { relayErrors += chunk; });
  base = await new Promise((resolve, reject) => {
    let output = '';
    relay.stdout.on('data', (chunk) => {
      output += chunk;
      const match = /listening (\d+)/.exec(output);
      if (match) resolve(`http://127.0.0.1:${match[1]}/`);
    });
    relay.on('exit', (code) => reject(new Error(`relay ended with ${code}`)));
  });
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  if (relay && relay.exitCode === null) {
    await fetch(`${base}quit`, { method: 'POST' }).catch(() => {});
    await new Promise((resolve) => { relay.once('exit', resolve); setTimeout(() => { relay.kill(); resolve(); }, 2000); });
  }
});

const json = async (path) => (await fetch(base + path)).json();

async function until(check, what, timeout = 5000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 30));
  }
}

test('the page catalogue is the plug-in\'s, value texts included', { skip }, async () => {
  const catalogue = (await json('catalogue')).filter((p) => p.id < PARAMS.length);
  assert.equal(catalogue.length, PARAMS.length);
  for (const [i, p] of PARAMS.entries()) {
    assert.equal(catalogue[i].title, p.title, p.path);
    assert.equal(catalogue[i].units, p.unit, p.path);
    assert.equal(catalogue[i].defaultNormalized, normalize(p, p.def), p.path);
    // The host's text is every digit of its value; an option's or a
    // switch's is the page's readout.
    if (p.kind === KIND_CONTINUOUS) assert.equal(Number(catalogue[i].defaultText), settle(p, p.def), p.path);
    else assert.equal(catalogue[i].defaultText, readoutText(p, p.def), p.path);
  }
});

// The relay asks the controller for each parameter over a table of values
// (an even grid that meets every half step, values off it, the default, each
// also as a float): its plain value, its text, the plain value back to
// normalized, the text read back, and plain values outside the range. The
// page must land on the same doubles and show the same texts.
test('the page converts and reads values as the plug-in does, over a table of values', { skip }, async () => {
  const conversions = (await json('conversions')).filter((c) => c.id < PARAMS.length);
  assert.deepEqual(conversions.map((c) => c.id), PARAMS.map((p, i) => i));
  for (const [i, p] of PARAMS.entries()) {
    const { samples, plainSamples } = conversions[i];
    assert.ok(samples.length > 50, p.path);
    for (const s of samples) {
      const where = `${p.path} at ${s.normalized}`;
      assert.ok(Object.is(denormalize(p, s.normalized), s.plain), `${where}: plain ${denormalize(p, s.normalized)}, plug-in ${s.plain}`);
      assert.ok(Object.is(normalize(p, s.plain), s.renormalized), `${where}: normalized ${normalize(p, s.plain)}, plug-in ${s.renormalized}`);
      if (p.kind === KIND_CONTINUOUS) assert.ok(Object.is(Number(s.text), s.plain), `${where}: text ${s.text}`);
      else assert.equal(readoutText(p, s.plain), s.text, where);
      assert.equal(parseTypedValue(p, s.text), s.typedPlain, `${where}: typed ${s.text}`);
    }
    for (const s of plainSamples) assert.ok(Object.is(normalize(p, s.plain), s.normalized), `${p.path} plain ${s.plain}`);
  }
});

test('an edit on the page reaches the host; a preset load comes back as 21 changes', { skip }, async () => {
  const { page, context, errors } = await openPage(browser, base, { hostScript: RELAY_HOST });
  await page.waitForSelector('html[data-connected=true]');
  const first = await page.evaluate(() => window.__delivered.find((m) => m.type === 'lirex.hello'));
  assert.deepEqual(first.params.map((p) => p.path), PARAMS.map((p) => p.path));
  // The plug-in reads the build facts of the page from the manifest the build wrote.
  const manifest = await json('manifest.json');
  assert.match(manifest.sha256, /^[0-9a-f]{64}$/);
  assert.deepEqual(first.identity.ui, { buildTime: manifest.buildTime, sourceRevision: manifest.sourceRevision, sha256: manifest.sha256 });

  // A keyboard step on the interval: one complete host edit.
  await page.locator('[data-path="osc2.interval"] [role=slider]').press('ArrowUp');
  const edits = await until(async () => {
    const calls = (await json('calls')).filter((c) => c.id === 6);
    return calls.length >= 3 && calls;
  }, 'the interval edit');
  assert.deepEqual(edits.map((c) => c.kind), ['beginEdit', 'performEdit', 'endEdit']);
  assert.equal(edits[1].value, 20 / 24);

  // A drag on the level: begin, several performs, end.
  const box = await page.locator('[data-path="master.level"] [role=slider]').boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
  await page.mouse.down();
  for (let i = 1; i <= 5; ++i) await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2 + 8 * i);
  await page.mouse.up();
  const levels = await until(async () => {
    const calls = (await json('calls')).filter((c) => c.id === 17);
    return calls.at(-1)?.kind === 'endEdit' && calls;
  }, 'the level drag');
  assert.equal(levels[0].kind, 'beginEdit');
  assert.ok(levels.filter((c) => c.kind === 'performEdit').length >= 2);
  assert.ok(Math.abs(levels.filter((c) => c.kind === 'performEdit').at(-1).value - 0.6) < 1e-9);

  // Octave Bloom from the page's selector.
  const before = await page.evaluate(() => window.__delivered.length);
  await page.locator('#preset-select').click();
  await page.getByRole('option', { name: 'Octave Bloom' }).click();
  const changes = await until(async () => {
    const delivered = await page.evaluate((from) => window.__delivered.slice(from), before);
    const found = delivered.filter((m) => m.type === 'lirex.paramChanged');
    return found.length >= 21 && found;
  }, '21 parameter changes');
  await page.waitForTimeout(150);
  const all = await page.evaluate((from) => window.__delivered.slice(from).filter((m) => m.type === 'lirex.paramChanged'), before);
  assert.equal(all.length, 21);
  assert.deepEqual(new Set(changes.map((m) => m.path)), new Set(PARAMS.map((p) => p.path)));
  assert.equal(await page.locator('[data-path="osc2.interval"] [role=slider]').getAttribute('aria-valuetext'), '12 st');
  assert.equal(await page.locator('#preset-select').textContent(), 'Octave Bloom');
  assert.equal(await page.locator('#preset-dirty').isHidden(), true);
  const program = (await json('calls')).filter((c) => c.kind === 'performEdit' && c.id === 0x3f010001);
  assert.deepEqual(program.map((c) => c.value), [2 / 6]);

  // The key-focus notice is for the view; the controller lets it pass. The
  // zoom is kept in the controller's own state. Every message the page sent
  // was one it could read.
  await page.getByRole('combobox', { name: 'Editor zoom' }).click();
  await page.getByRole('option', { name: '125 %' }).click();
  await until(async () => (await json('controllerState')).editorZoom === 1.25, 'the zoom in the controller state');
  await page.locator('#tab-packs').click();
  await page.locator('#pack-path').focus();
  await page.locator('#pack-load').focus();
  await until(async () => (await page.evaluate(() => window.__delivered.some((m) => m.type === 'lirex.bankState'))), 'a bank state');
  await page.waitForTimeout(100);
  assert.doesNotMatch(relayErrors, /malformed bridge message/);
  assert.deepEqual(errors, []);
  await context.close();
});

// The page's modified mark follows the controller's rule: after a preset and
// a typed value, the page that made the edit and a page opened afterwards
// (whose hello carries the controller's own verdict) agree with it.
test('the page marks a preset modified exactly when the controller does', { skip }, async () => {
  const openConnected = async () => {
    const opened = await openPage(browser, base, { hostScript: RELAY_HOST });
    await opened.page.waitForSelector('html[data-connected=true]');
    return opened;
  };
  const closed = async ({ context, errors }) => {
    assert.deepEqual(errors, []);
    await context.close();
    // The closed page's held poll is answered (into nothing) before the next page asks.
    await new Promise((r) => setTimeout(r, 400));
  };
  let opened = await openConnected();
  const before = await opened.page.evaluate(() => window.__delivered.length);
  await opened.page.locator('#preset-select').click();
  await opened.page.getByRole('option', { name: 'Deep Siren' }).click();
  await until(async () => (await opened.page.evaluate((from) => window.__delivered.slice(from)
    .filter((m) => m.type === 'lirex.paramChanged').length, before)) >= 21, 'the preset\'s values');
  await opened.page.waitForTimeout(150);

  // Below single precision of the normalized value, then above it, then back
  // ("5.50", since the field's own "5.5" left as it is sends nothing).
  const verdicts = [];
  for (const typed of ['5.5000001', '5.501', '5.50']) {
    await opened.page.locator('[data-path="lfo1.rate"] .value-readout').click();
    await opened.page.locator('[data-path="lfo1.rate"] .value-field').fill(typed);
    await opened.page.keyboard.press('Enter');
    await opened.page.waitForTimeout(100);
    const pageDirty = await opened.page.evaluate(() => document.documentElement.dataset.presetDirty);
    await closed(opened);
    opened = await openConnected();
    const hello = await opened.page.evaluate(() => window.__delivered.find((m) => m.type === 'lirex.hello'));
    assert.equal(hello.presetState.currentId, 'factory-6', typed);
    assert.equal(pageDirty, String(hello.presetState.dirty), `typed ${typed}`);
    assert.equal(await opened.page.evaluate(() => document.documentElement.dataset.presetDirty), pageDirty, typed);
    verdicts.push(hello.presetState.dirty);
  }
  assert.deepEqual(verdicts, [false, true, false]);
  await closed(opened);
});
