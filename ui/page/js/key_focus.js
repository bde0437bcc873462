// Tells the editor's view whether the page holds the keyboard, so that the
// view keeps key presses for the page while it does and leaves them to the
// host otherwise (Space to play, the host's shortcuts):
// {"type":"lirex.ui.keyFocus","focused":true|false}, sent on every change.
// The page holds the keyboard while a text field has focus, and while the
// musician operates a control by keyboard (reached it with Tab or moved on
// from one with keys). A control that was clicked keeps the focus for
// nothing: Space after a click reaches the host, not the control.
import { send } from './bridge.js';

const TEXT_INPUT_TYPES = new Set(['text', 'search', 'url', 'number', 'email', 'password', 'tel', '']);

function isTextField(node) {
  if (!node || !(node instanceof HTMLElement)) return false;
  if (node.isContentEditable || node.tagName === 'TEXTAREA') return true;
  return node.tagName === 'INPUT' && TEXT_INPUT_TYPES.has((node.getAttribute('type') ?? '').toLowerCase());
}

function isControl(node) {
  return node instanceof HTMLElement && node !== document.body && node !== document.documentElement;
}

export function watchKeyFocus() {
  let focused = false;
  // True after a key press reached the page (only Tab does while it does
  // not hold the keyboard), false after a press of the pointer. Typing in a
  // text field is not operating the page by keyboard: a value typed into a
  // clicked readout gives the keys back to the host once it is entered.
  let byKeyboard = false;
  const update = () => {
    const active = document.activeElement;
    const now = isTextField(active) || (byKeyboard && isControl(active));
    if (now === focused) return;
    focused = now;
    send({ type: 'lirex.ui.keyFocus', focused });
  };
  document.addEventListener('keydown', (event) => {
    if (event.key === 'Tab' || !isTextField(event.target)) byKeyboard = true;
  }, true);
  document.addEventListener('pointerdown', () => {
    byKeyboard = false;
    // The focus moves after pointerdown: look once it has.
    setTimeout(update, 0);
  }, true);
  document.addEventListener('focusin', update);
  // focusout fires before the next element has focus: look once it has.
  document.addEventListener('focusout', () => setTimeout(update, 0));
}
