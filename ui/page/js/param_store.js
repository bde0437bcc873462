// The page's picture of the 21 parameter values (plain units), fed by the
// hello and "lirex.paramChanged", and the one way controls edit them: a
// gesture of "lirex.beginEdit", any number of "lirex.setParam" and
// "lirex.endEdit". The plug-in does not echo the page's own edits, so the
// store records them itself, as the value the plug-in will hold.
import { PARAMS, PARAM_BY_PATH, settle, snap } from './catalogue.js';
import { send } from './bridge.js';

const values = new Map(PARAMS.map((p) => [p.path, p.def]));
const listeners = new Set();

export function value(path) {
  return values.get(path);
}

// listener(path, plain, origin): origin is "host" or "page".
export function subscribe(listener) {
  listeners.add(listener);
}

function store(path, plain, origin) {
  if (!PARAM_BY_PATH.has(path) || !Number.isFinite(plain)) return;
  values.set(path, plain);
  for (const listener of listeners) listener(path, plain, origin);
}

export function adoptFromHost(path, plain) {
  store(path, plain, 'host');
}

export function beginEdit(path) {
  send({ type: 'lirex.beginEdit', path });
}

export function endEdit(path) {
  send({ type: 'lirex.endEdit', path });
}

// Sends plain (snapped to the parameter's range and step) unless the plug-in
// already holds it; returns the value now held.
export function edit(path, plain) {
  const p = PARAM_BY_PATH.get(path);
  const sent = snap(p, plain);
  const settled = settle(p, sent);
  if (settled === values.get(path)) return settled;
  send({ type: 'lirex.setParam', path, value: sent });
  store(path, settled, 'page');
  return settled;
}

// A complete gesture for one discrete change (a click, a key, a typed value).
export function editOnce(path, plain) {
  beginEdit(path);
  const settled = edit(path, plain);
  endEdit(path);
  return settled;
}
