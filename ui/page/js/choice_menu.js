// A menu of choices drawn by the page, in place of the platform's <select>,
// whose pop-up list some web views draw in the system's light theme on the
// dark page. It follows the select-only combobox pattern: the button keeps
// the focus and names the active option (aria-activedescendant); Up, Down,
// Home, End, Enter, Space and Escape work as in a native menu, and typing a
// letter jumps to the next choice that starts with it.
import { el } from './dom.js';

let menus = 0;

export class ChoiceMenu {
  // label: the accessible name; placeholder: the text while no choice is
  // made; onChoose(value) runs when the musician picks one.
  constructor({ label, placeholder = '', className = '', onChoose }) {
    const id = `choice-${++menus}`;
    this.listId = id;
    this.placeholder = placeholder;
    this.onChoose = onChoose;
    this.options = [];
    this.current = '';
    this.active = -1;
    this.button = el('div', {
      class: 'choice-button', role: 'combobox', tabindex: '0', 'aria-label': label,
      'aria-haspopup': 'listbox', 'aria-expanded': 'false', 'aria-controls': `${id}-list`,
    });
    this.text = el('span', { class: 'choice-text' });
    this.button.append(this.text, el('span', { class: 'choice-caret', 'aria-hidden': 'true' }));
    this.list = el('ul', { class: 'choice-list', id: `${id}-list`, role: 'listbox', 'aria-label': label, hidden: '' });
    this.root = el('div', { class: `choice ${className}`.trim() }, [this.button, this.list]);

    this.button.addEventListener('click', () => (this.isOpen() ? this.close() : this.open()));
    this.button.addEventListener('keydown', (event) => this.onKey(event));
    this.button.addEventListener('blur', () => this.close());
    // A press on the list must not take the focus from the button first.
    this.list.addEventListener('pointerdown', (event) => event.preventDefault());
    this.list.addEventListener('click', (event) => {
      const item = event.target.closest('[role=option]');
      if (item && item.getAttribute('aria-disabled') !== 'true') this.choose(Number(item.dataset.index));
    });
  }

  // options: [{ value, text }] in menu order.
  setOptions(options) {
    this.options = options;
    this.list.replaceChildren(...options.map((option, index) => el('li', {
      id: `${this.listId}-${index}`, role: 'option', class: 'choice-option', 'data-index': String(index),
      'aria-selected': 'false',
    }, [option.text])));
    this.value = this.current;
  }

  get value() { return this.current; }

  set value(value) {
    const index = this.options.findIndex((o) => o.value === value);
    this.current = index >= 0 ? value : '';
    this.text.textContent = index >= 0 ? this.options[index].text : this.placeholder;
    if (!this.isOpen()) this.button.title = this.text.textContent;
    for (const item of this.list.children) item.setAttribute('aria-selected', String(Number(item.dataset.index) === index));
  }

  isOpen() { return !this.list.hidden; }

  open() {
    if (!this.options.length) return;
    this.list.hidden = false;
    // The button's tooltip (the whole name, for a name cut short) would
    // cover the first choices of the open list.
    this.button.removeAttribute('title');
    // Upwards when the window has more room above the button than below.
    const box = this.button.getBoundingClientRect();
    const below = window.innerHeight - box.bottom;
    this.list.classList.toggle('above', below < this.list.offsetHeight + 8 && box.top > below);
    this.button.setAttribute('aria-expanded', 'true');
    this.highlight(Math.max(0, this.options.findIndex((o) => o.value === this.current)));
  }

  close() {
    if (!this.isOpen()) return;
    this.list.hidden = true;
    this.button.title = this.text.textContent;
    this.button.setAttribute('aria-expanded', 'false');
    this.button.removeAttribute('aria-activedescendant');
    this.active = -1;
  }

  highlight(index) {
    this.active = Math.min(Math.max(index, 0), this.options.length - 1);
    for (const item of this.list.children) item.classList.toggle('active', Number(item.dataset.index) === this.active);
    const item = this.list.children[this.active];
    this.button.setAttribute('aria-activedescendant', item.id);
    item.scrollIntoView({ block: 'nearest' });
  }

  choose(index) {
    const option = this.options[index];
    this.close();
    if (!option) return;
    this.value = option.value;
    this.onChoose(option.value);
  }

  // The next choice after the active one whose text starts with the letter.
  jump(letter) {
    const count = this.options.length;
    const from = this.isOpen() ? this.active : this.options.findIndex((o) => o.value === this.current);
    for (let step = 1; step <= count; ++step) {
      const index = (from + step + count) % count;
      if (this.options[index].text.toLowerCase().startsWith(letter)) return index;
    }
    return -1;
  }

  onKey(event) {
    if (event.ctrlKey || event.metaKey) return;
    const open = this.isOpen();
    const last = this.options.length - 1;
    const key = event.key;
    if (!open && (key === 'ArrowDown' || key === 'ArrowUp' || key === 'Enter' || key === ' ')) {
      this.open();
    } else if (open && (key === 'ArrowDown' || key === 'ArrowUp')) {
      this.highlight(this.active + (key === 'ArrowDown' ? 1 : -1));
    } else if (open && (key === 'Home' || key === 'End')) {
      this.highlight(key === 'Home' ? 0 : last);
    } else if (open && (key === 'Enter' || key === ' ')) {
      this.choose(this.active);
    } else if (open && key === 'Escape') {
      this.close();
    } else if (key.length === 1 && /\S/.test(key) && !event.altKey) {
      const index = this.jump(key.toLowerCase());
      if (index < 0) return;
      if (open) this.highlight(index); else this.choose(index);
    } else {
      return;
    }
    event.preventDefault();
    event.stopPropagation();
  }
}
