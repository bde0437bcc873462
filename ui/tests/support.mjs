// Test support: a file server for the page, Debian's Chromium through
// playwright-core, and a scripted host double that stands in for the
// editor's web view (window.lirexHost as the view injects it, recording what
// the page posts and delivering what the test plays as the plug-in).
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
// The page as the build lays it out (ctest names the bundle's UI folder):
// its modules import the tables the build writes from the plug-in's sources
// (js/plugin_facts.js), which the source folder ui/page does not hold.
export const pageRoot = path.resolve(process.env.PENDULA_UI_ROOT || path.join(here, '..', 'page'));
if (!fs.existsSync(path.join(pageRoot, 'js', 'plugin_facts.js'))) {
  throw new Error(`${pageRoot} has no js/plugin_facts.js: set PENDULA_UI_ROOT to a built bundle's Contents/Resources/ui`);
}

// One of the page's modules (js/<name>), loaded in node as the page loads it.
export function pageModule(name) {
  return import(pathToFileURL(path.join(pageRoot, 'js', name)).href);
}
// Screenshots and other artefacts: the build folder when the test command
// names one, else a folder beside the tests that git ignores.
export const artefactDir = path.resolve(process.env.PENDULA_UI_ARTEFACTS || path.join(here, 'artefacts'));

const MIME = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.json': 'application/json', '.svg': 'image/svg+xml', '.png': 'image/png' };

// Serves root (and an optional handler first) on 127.0.0.1 at a free port.
export function serve(root, handler = null) {
  const server = http.createServer((request, response) => {
    if (handler && handler(request, response)) return;
    const url = new URL(request.url, 'http://127.0.0.1');
    const relative = decodeURIComponent(url.pathname === '/' ? '/index.html' : url.pathname);
    const file = path.resolve(root, `.${relative}`);
    if (!file.startsWith(root + path.sep)) { response.writeHead(404).end(); return; }
    fs.readFile(file, (error, data) => {
      if (error) { response.writeHead(404).end(); return; }
      response.writeHead(200, { 'content-type': MIME[path.extname(file)] ?? 'application/octet-stream' }).end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve({
    server, url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((r) => server.close(r)),
  })));
}

export function launchBrowser() {
  return chromium.launch({
    executablePath: process.env.PENDULA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  });
}

// The page object the editor's view injects, recording every posted text.
export const HOST_DOUBLE = `
  (() => {
    const handlers = [];
    window.__posted = [];
    window.lirexHost = {
      postMessage(message) { window.__posted.push(JSON.stringify(message)); },
      onMessage(handler) { handlers.push(handler); },
      _deliver(message) {
        for (const handler of handlers) {
          try { handler(message); } catch (error) { console.error(error); }
        }
      },
    };
  })();`;

// Reduced motion unless told otherwise, so that the scope holds still for
// pictures and comparisons.
export async function openPage(browser, url, { width = 1100, height = 760, scale = 1, hostScript = HOST_DOUBLE, reducedMotion = 'reduce' } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale, reducedMotion });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  if (hostScript) await page.addInitScript(hostScript);
  await page.goto(url);
  return { page, context, errors };
}

// What the page posted, parsed, from index from on.
export async function posted(page, from = 0) {
  return (await page.evaluate(() => window.__posted)).slice(from).map((text) => JSON.parse(text));
}

export function deliver(page, message) {
  return page.evaluate((m) => window.lirexHost._deliver(m), message);
}

export async function waitForPosted(page, predicate, timeout = 2000) {
  const end = Date.now() + timeout;
  for (;;) {
    const messages = await posted(page);
    if (messages.some(predicate)) return messages;
    if (Date.now() > end) throw new Error(`no posted message matched; posted: ${JSON.stringify(messages)}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}
