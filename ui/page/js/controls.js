// One control per parameter, chosen by kind: a knob for continuous values, a
// segmented choice or a menu for lists, a switch for toggles. Every control
// is a labelled, keyboard-operable widget with a readout of its value.
import { KIND_CONTINUOUS, KIND_LIST, normalize, denormalize } from './catalogue.js';
import { readoutText, readoutTextWithUnit, parseTypedValue } from './value_text.js';
import * as store from './param_store.js';
import { ChoiceMenu } from './choice_menu.js';
import { el, svg } from './dom.js';

const DRAG_PIXELS = 200;     // a full sweep of the knob, in pixels of travel
const FINE_FACTOR = 0.1;     // Shift slows dragging and keys by this much
const KEY_FRACTION = 0.01;   // one arrow press on an unstepped value
const PAGE_FRACTION = 0.1;   // one Page Up/Down press
const ARC_DEGREES = 270;     // the knob's sweep, open at the bottom
const SEGMENTED_MAX = 4;     // longer lists get a menu

const WAVE_ICONS = {
  sine: 'M2 10 C5 0 9 0 12 10 S19 20 22 10',
  triangle: 'M2 10 L7 3 L17 17 L22 10',
  saw: 'M2 16 L12 4 L12 16 L22 4 L22 16',
  square: 'M2 16 L2 4 L12 4 L12 16 L22 16 L22 4',
};

function polar(cx, cy, r, degrees) {
  const a = ((degrees - 90) * Math.PI) / 180;
  return [cx + r * Math.cos(a), cy + r * Math.sin(a)];
}

function arcPath(cx, cy, r, from, to) {
  if (Math.abs(to - from) < 0.01) return '';
  const [x0, y0] = polar(cx, cy, r, from);
  const [x1, y1] = polar(cx, cy, r, to);
  const large = Math.abs(to - from) > 180 ? 1 : 0;
  const sweep = to > from ? 1 : 0;
  return `M${x0.toFixed(2)} ${y0.toFixed(2)} A${r} ${r} 0 ${large} ${sweep} ${x1.toFixed(2)} ${y1.toFixed(2)}`;
}

// The visible label inside its group's card: "Osc 1 Octave" under the
// heading "Oscillator 1" reads as "Octave". Assistive technology gets the
// full title.
function shortTitle(p) {
  return p.title.replace(/^(Osc \d|LFO|Scope) /, '');
}

// Continuous parameters: a rotary knob (role slider) with the value text
// beneath it, which opens a text field when clicked.
function knob(p) {
  const start = -ARC_DEGREES / 2;
  const bipolar = p.min < 0 && p.max > 0;
  const origin = bipolar ? start + ARC_DEGREES * normalize(p, 0) : start;
  const track = svg('path', { class: 'knob-track', d: arcPath(32, 32, 25, start, start + ARC_DEGREES) });
  const fill = svg('path', { class: 'knob-fill' });
  const pointer = svg('line', { class: 'knob-pointer', x1: 32, y1: 32, x2: 32, y2: 12 });
  const face = svg('circle', { class: 'knob-face', cx: 32, cy: 32, r: 19 });
  const dial = svg('svg', { class: 'knob-dial', viewBox: '0 0 64 64', 'aria-hidden': 'true' },
    [track, fill, face, pointer]);
  const widget = el('div', {
    class: 'knob', role: 'slider', tabindex: '0', 'aria-label': p.title,
    'aria-valuemin': String(p.min), 'aria-valuemax': String(p.max),
    title: 'Drag, or use the arrow keys; Shift for fine steps; double-click for the default',
  }, [dial]);
  // One tab stop per knob: from the keyboard, Enter on the knob opens the
  // text field that a click on the readout opens.
  const readout = el('button', { class: 'value-readout', type: 'button', tabindex: '-1' });
  const field = el('input', {
    class: 'value-field', type: 'text', hidden: '', spellcheck: 'false', autocomplete: 'off',
    'aria-label': `${p.title} value${p.unit ? ` in ${p.unit}` : ''}`,
  });
  const root = el('div', { class: 'control control-knob', 'data-path': p.path }, [
    el('div', { class: 'control-label', 'aria-hidden': 'true' }, [shortTitle(p)]), widget, readout, field,
  ]);

  let position = normalize(p, store.value(p.path));
  const render = (plain) => {
    const x = normalize(p, plain);
    const angle = start + ARC_DEGREES * x;
    fill.setAttribute('d', arcPath(32, 32, 25, Math.min(origin, angle), Math.max(origin, angle)));
    pointer.setAttribute('transform', `rotate(${angle.toFixed(2)} 32 32)`);
    widget.setAttribute('aria-valuenow', String(plain));
    const text = readoutText(p, plain);
    widget.setAttribute('aria-valuetext', readoutTextWithUnit(p, plain));
    readout.title = `${readoutTextWithUnit(p, plain)}: click to type a value`;
    readout.setAttribute('aria-label', `${text}${p.unit} ${p.title}, type a value`);
    readout.textContent = '';
    readout.append(text, p.unit ? el('span', { class: 'unit' }, [p.unit]) : '');
  };
  const apply = (x) => {
    position = Math.min(Math.max(x, 0), 1);
    store.edit(p.path, denormalize(p, position));
  };

  // Dragging: vertical travel (up is more), Shift for fine control.
  let drag = null;
  widget.addEventListener('pointerdown', (event) => {
    if (event.button !== 0) return;
    widget.focus();
    widget.setPointerCapture(event.pointerId);
    position = normalize(p, store.value(p.path));
    drag = { y: event.clientY, x: event.clientX };
    store.beginEdit(p.path);
    event.preventDefault();
  });
  widget.addEventListener('pointermove', (event) => {
    if (!drag) return;
    const travel = (drag.y - event.clientY) + (event.clientX - drag.x);
    drag = { y: event.clientY, x: event.clientX };
    apply(position + (travel / DRAG_PIXELS) * (event.shiftKey ? FINE_FACTOR : 1));
  });
  const finish = () => {
    if (!drag) return;
    drag = null;
    store.endEdit(p.path);
  };
  widget.addEventListener('pointerup', finish);
  widget.addEventListener('pointercancel', finish);
  widget.addEventListener('lostpointercapture', finish);
  widget.addEventListener('dblclick', () => store.editOnce(p.path, p.def));

  // Keys: arrows step (Shift finer), Page keys leap, Home/End and Delete.
  widget.addEventListener('keydown', (event) => {
    const plain = store.value(p.path);
    const range = p.max - p.min;
    const unit = p.step || range * KEY_FRACTION * (event.shiftKey ? FINE_FACTOR : 1);
    const leap = Math.max(p.step, range * PAGE_FRACTION);
    const moves = {
      ArrowUp: plain + unit, ArrowRight: plain + unit, ArrowDown: plain - unit, ArrowLeft: plain - unit,
      PageUp: plain + leap, PageDown: plain - leap, Home: p.min, End: p.max, Delete: p.def, Backspace: p.def,
    };
    if (event.key in moves) {
      store.editOnce(p.path, moves[event.key]);
    } else if (event.key === 'Enter') {
      openField();
    } else {
      return;
    }
    event.preventDefault();
  });

  // Typing a value. The field opens with the readout's text; left as it is,
  // it changes nothing (the readout is rounded, the value is not).
  let openedWith = '';
  const openField = () => {
    openedWith = readoutText(p, store.value(p.path));
    field.value = openedWith;
    readout.hidden = true;
    field.hidden = false;
    field.focus();
    field.select();
  };
  // Focus goes back to the knob only when the field still has it: a click
  // elsewhere that closed the field keeps its own target.
  const closeField = (commit) => {
    if (field.hidden) return;
    if (commit && field.value.trim() !== openedWith) {
      const typed = parseTypedValue(p, field.value);
      if (typed !== null) store.editOnce(p.path, typed);
    }
    const hadFocus = document.activeElement === field;
    field.hidden = true;
    readout.hidden = false;
    if (hadFocus) widget.focus();
  };
  readout.addEventListener('click', openField);
  field.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') closeField(true);
    else if (event.key === 'Escape') closeField(false);
    else return;
    event.preventDefault();
    event.stopPropagation();
  });
  field.addEventListener('blur', () => closeField(true));

  return { root, render };
}

// Short lists: a row of options (role radiogroup, arrow keys move the choice).
function segmented(p) {
  const isWave = p.options.every((o) => o in WAVE_ICONS);
  const buttons = p.options.map((option, index) => {
    const content = isWave
      ? [svg('svg', { viewBox: '0 0 24 20', 'aria-hidden': 'true' }, [svg('path', { d: WAVE_ICONS[option] })])]
      : [option];
    const button = el('button', {
      type: 'button', role: 'radio', class: 'segment', 'data-index': String(index), title: option,
      'aria-label': option,
    }, content);
    button.addEventListener('click', () => store.editOnce(p.path, index));
    return button;
  });
  const group = el('div', { class: `segments${isWave ? ' segments-icons' : ''}`, role: 'radiogroup', 'aria-label': p.title }, buttons);
  group.addEventListener('keydown', (event) => {
    const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[event.key];
    if (step === undefined) return;
    const count = p.options.length;
    const next = (store.value(p.path) + step + count) % count;
    store.editOnce(p.path, next);
    buttons[next].focus();
    event.preventDefault();
  });
  const readout = el('div', { class: 'value-readout static' });
  const root = el('div', { class: 'control control-list', 'data-path': p.path }, [
    el('div', { class: 'control-label', 'aria-hidden': 'true' }, [shortTitle(p)]), group, readout,
  ]);
  const render = (plain) => {
    buttons.forEach((button, index) => {
      const selected = index === plain;
      button.setAttribute('aria-checked', String(selected));
      button.tabIndex = selected ? 0 : -1;
    });
    readout.textContent = readoutText(p, plain);
  };
  return { root, render };
}

// Long lists: a menu.
function menu(p) {
  const choice = new ChoiceMenu({ label: p.title, className: 'menu',
    onChoose: (value) => store.editOnce(p.path, Number(value)) });
  choice.setOptions(p.options.map((option, index) => ({ value: String(index), text: option })));
  const root = el('div', { class: 'control control-menu', 'data-path': p.path }, [
    el('div', { class: 'control-label', 'aria-hidden': 'true' }, [shortTitle(p)]), choice.root,
  ]);
  const render = (plain) => { choice.value = String(plain); };
  return { root, render };
}

// Toggles: a switch; Space or Enter flips it.
function toggleSwitch(p) {
  const button = el('button', { type: 'button', role: 'switch', class: 'switch', 'aria-label': p.title },
    [el('span', { class: 'switch-thumb', 'aria-hidden': 'true' })]);
  button.addEventListener('click', () => store.editOnce(p.path, store.value(p.path) ? 0 : 1));
  const readout = el('div', { class: 'value-readout static' });
  const root = el('div', { class: 'control control-switch', 'data-path': p.path }, [
    el('div', { class: 'control-label', 'aria-hidden': 'true' }, [shortTitle(p)]), button, readout,
  ]);
  // The tooltip names the switch only: a tooltip already on screen is not
  // redrawn when its text changes, so a state in it would go stale.
  button.title = p.title;
  const render = (plain) => {
    button.setAttribute('aria-checked', String(plain === 1));
    readout.textContent = readoutText(p, plain);
  };
  return { root, render };
}

export function createControl(p) {
  if (p.kind === KIND_CONTINUOUS) return knob(p);
  if (p.kind === KIND_LIST) return p.options.length <= SEGMENTED_MAX ? segmented(p) : menu(p);
  return toggleSwitch(p);
}
