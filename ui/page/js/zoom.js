// The musician's zoom of the editor: a menu in the top bar. The choice goes
// to the plug-in as "lirex.setZoom" (value 0.75 to 2); the editor's view
// zooms the page and, where the host allows, grows or shrinks its window,
// and the plug-in keeps the zoom with the project and tells it right after
// the hello ("lirex.zoom").
import { send } from './bridge.js';
import { ChoiceMenu } from './choice_menu.js';

const ZOOMS = [0.75, 0.9, 1, 1.1, 1.25, 1.5, 1.75, 2];

export class ZoomMenu {
  constructor(root) {
    this.menu = new ChoiceMenu({ label: 'Editor zoom',
      onChoose: (value) => send({ type: 'lirex.setZoom', value: Number(value) }) });
    this.menu.setOptions(ZOOMS.map((zoom) => ({ value: String(zoom), text: `${Math.round(zoom * 100)} %` })));
    root.append(this.menu.root);
    this.adopt(1);
  }

  // The zoom the plug-in holds; one the menu does not offer shows as none.
  adopt(zoom) {
    this.menu.value = ZOOMS.includes(zoom) ? String(zoom) : '1';
  }
}
