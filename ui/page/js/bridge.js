// The page's side of the bridge to the plug-in: window.lirexHost, which the
// editor injects before any page script runs. Messages are single JSON
// objects with a "type"; handlers subscribe by type.

const handlers = new Map();

export function on(type, handler) {
  if (!handlers.has(type)) handlers.set(type, []);
  handlers.get(type).push(handler);
}

function dispatch(message) {
  if (!message || typeof message !== 'object') return;
  for (const handler of handlers.get(message.type) ?? []) handler(message);
}

export function send(message) {
  const host = window.lirexHost;
  if (host && typeof host.postMessage === 'function') host.postMessage(message);
}

// Registers with the host and announces the page; the host answers with the
// hello. Without a host (the page opened on its own) nothing is sent.
export function connect() {
  const host = window.lirexHost;
  if (!host || typeof host.onMessage !== 'function') return false;
  host.onMessage(dispatch);
  send({ type: 'lirex.ready' });
  return true;
}
