// Tells the editor's view whether a text field has the keyboard, so that the
// view keeps key presses for the page while one does and leaves them to the
// host otherwise (space to play, the host's shortcuts):
// {"type":"lirex.ui.textFocus","focused":true|false}, sent on every change.
import { send } from './bridge.js';

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'url', 'number', 'email', 'password', 'tel', '']);

function isTextField(node) {
  if (!node || !(node instanceof HTMLElement)) return false;
  if (node.isContentEditable || node.tagName === 'TEXTAREA') return true;
  return node.tagName === 'INPUT' && TEXT_INPUT_TYPES.has((node.getAttribute('type') ?? '').toLowerCase());
}

export function watchTextFocus() {
  let focused = false;
  const update = () => {
    const now = isTextField(document.activeElement);
    if (now === focused) return;
    focused = now;
    send({ type: 'lirex.ui.textFocus', focused });
  };
  // focusout fires before the next element has focus: look once it has.
  document.addEventListener('focusin', update);
  document.addEventListener('focusout', () => setTimeout(update, 0));
}
