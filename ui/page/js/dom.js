// Small element builders: attributes as an object, children as an array of
// nodes or texts (empty texts are left out).
const SVG_NS = 'http://www.w3.org/2000/svg';

function build(node, attributes, children) {
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  for (const child of children) {
    if (child === '' || child === null || child === undefined) continue;
    node.append(child);
  }
  return node;
}

export function el(tag, attributes = {}, children = []) {
  return build(document.createElement(tag), attributes, children);
}

export function svg(tag, attributes = {}, children = []) {
  return build(document.createElementNS(SVG_NS, tag), attributes, children);
}
