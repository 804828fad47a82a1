// What every browser case shares: the site served on 127.0.0.1, pages with window.open stubbed,
// the game's own commands (window.tilora.command), touches and phone shapes.
const base = require('@playwright/test');
const fs = require('fs');
const http = require('http');
const path = require('path');

const { expect, devices } = base;

const SITE = process.env.TILORA_SITE || path.join(__dirname, '../../build/web/site');

// Every page under test: no window opens, no link leaves the machine.
const STUB_OPEN = () => {
  window.__tiloraOpened = [];
  window.open = (url) => { window.__tiloraOpened.push(String(url)); return null; };
};

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml', '.data': 'application/octet-stream',
};

// A static file server on 127.0.0.1 the way python's http.server is one: Last-Modified from the
// file (or `lastModified`), no Cache-Control, 304 for an If-Modified-Since that is not older.
// It keeps its port across stop() and start(); `root` may change between requests (a new
// version deployed); `once(name, body)` answers the next request for `name` with `body`.
class Site {
  constructor(root = SITE) {
    this.root = root;
    this.port = 0;
    this.lastModified = null;
    this.overrides = new Map();
    this.requests = [];  // [{path, status, bytes}]
  }

  async start() {
    this.server = http.createServer((req, res) => this.answer(req, res));
    this.sockets = new Set();
    this.server.on('connection', (s) => { this.sockets.add(s); s.on('close', () => this.sockets.delete(s)); });
    await new Promise((resolve) => this.server.listen(this.port, '127.0.0.1', resolve));
    this.port = this.server.address().port;
  }

  async stop() {
    if (!this.server) return;
    const closed = new Promise((resolve) => this.server.close(resolve));
    for (const s of this.sockets) s.destroy();
    await closed;
    this.server = null;
  }

  url(p = 'index.html') { return `http://127.0.0.1:${this.port}/${p}`; }

  once(name, body) { this.overrides.set(name, body); }

  answer(req, res) {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const log = (status, bytes) => this.requests.push({ path: name, status, bytes });
    if (this.overrides.has(name)) {
      const body = this.overrides.get(name);
      this.overrides.delete(name);
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream', 'Content-Length': body.length });
      res.end(body);
      log(200, body.length);
      return;
    }
    const file = path.join(this.root, name);
    let st;
    if (name.split('/').includes('..') || !(st = fs.statSync(file, { throwIfNoEntry: false })) || !st.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      res.end('not found');
      log(404, 0);
      return;
    }
    const modified = new Date(Math.floor((this.lastModified || st.mtime).getTime() / 1000) * 1000);
    const since = Date.parse(req.headers['if-modified-since'] || '');
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      res.writeHead(304, { 'Last-Modified': modified.toUTCString() });
      res.end();
      log(304, 0);
      return;
    }
    const body = fs.readFileSync(file);
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(name)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Last-Modified': modified.toUTCString(),
      'Date': new Date().toUTCString(),
    });
    res.end(req.method === 'HEAD' ? undefined : body);
    log(200, body.length);
  }
}

// The game in one page: its commands, its nodes in the page's CSS pixels and real touches on them
// (the browser's own input events, as a finger makes them).
class Game {
  constructor(page) { this.page = page; }

  // The value of `expression` in the page. Unlike page.evaluate (which Playwright runs as a user
  // gesture, so that the page may play sound from then on) it is no gesture: the page keeps what
  // a phone's autoplay rule allows it.
  async eval(expression) {
    const r = await (await this.cdp()).send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true, userGesture: false });
    if (r.exceptionDetails) throw new Error(`${expression.slice(0, 80)}: ${r.exceptionDetails.exception ? r.exceptionDetails.exception.description : r.exceptionDetails.text}`);
    return r.result.value;
  }

  // Navigates to `url` (and reload() reloads) as a typed address does, no gesture: Playwright's
  // page.goto and page.reload give the page a user activation, which a phone's player has not.
  async open(url) {
    const loaded = this.page.waitForEvent('load');
    const r = await (await this.cdp()).send('Page.navigate', { url });
    if (r.errorText) throw new Error(`${url}: ${r.errorText}`);
    await loaded;
  }

  async reload() {
    const loaded = this.page.waitForEvent('load');
    await (await this.cdp()).send('Page.reload', {});
    await loaded;
  }

  async command(text) {
    return this.eval(`Promise.resolve(window.tilora.command(${JSON.stringify(String(text))}))`);
  }

  async state() { return JSON.parse(await this.command('state')); }

  async find(name) {
    const j = JSON.parse(await this.command('find ' + name));
    expect(j.found && j.active, `${name} is on screen: ${JSON.stringify(j)}`).toBeTruthy();
    return j;
  }

  // Waits until `test(state)` holds (state polled) and returns that state.
  async until(test, what, timeout = 30000) {
    let last = null;
    await expect.poll(async () => {
      try { last = await this.state(); } catch (e) { return false; }
      return !!test(last);
    }, { message: what, timeout }).toBe(true);
    return last;
  }

  // The runtime is up and window.tilora answers.
  async started(timeout = 60000) {
    await expect.poll(() => this.eval('!!(window.Module && window.Module.calledRun === true && window.tilora)').catch(() => false),
      { message: 'the game to start', timeout }).toBe(true);
  }

  // The live page has run its first frames: the home scene answers `state`.
  async home(timeout = 60000) {
    await this.started(timeout);
    return this.until((s) => s.scene === 'HomeScene', 'the home screen', timeout);
  }

  // The scene's name shows as soon as it loads; the play fields once its first frame has built it.
  async scene(scene, timeout = 30000) {
    return this.until((s) => s.scene === scene && (scene !== 'PlayScene' || 'score' in s), scene, timeout);
  }

  async cdp() {
    if (!this.session) this.session = await this.page.context().newCDPSession(this.page);
    return this.session;
  }

  // A touch of one finger: 'touchStart' and 'touchMove' at x, y (CSS pixels), 'touchEnd'.
  async touch(type, x, y) {
    const points = type === 'touchEnd' ? [] : [{ x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
    await (await this.cdp()).send('Input.dispatchTouchEvent', { type, touchPoints: points });
  }

  // Taps the node named `name` with a finger; returns the node.
  async tap(name) {
    const j = await this.find(name);
    await this.touch('touchStart', j.pageX, j.pageY);
    await this.touch('touchEnd');
    return j;
  }

  // Taps `name` until `test(state)` holds (a screen still moving in or out may take the first
  // tap); returns that state.
  async tapUntil(name, test, what, tries = 5) {
    for (let i = 0; i < tries; i++) {
      await this.tap(name);
      try {
        return await this.until(test, what, 2000);
      } catch (e) {
        if (i === tries - 1) throw e;
      }
    }
    return null;
  }

  // The screenshot's pixels: px(x, y) is [r, g, b] at device pixel x, y.
  async pixels() {
    const png = await this.page.screenshot();
    const { width, height, data } = await this.page.evaluate(async (b64) => {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const img = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const c = new OffscreenCanvas(img.width, img.height);
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return { width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data) };
    }, png.toString('base64'));
    return { width, height, px: (x, y) => data.slice((y * width + x) * 4, (y * width + x) * 4 + 3) };
  }
}

// A phone shape from Playwright's devices (viewport, ratio, touch, mobile), for test.use().
function phone(name) {
  const { defaultBrowserType, ...shape } = devices[name];  // eslint-disable-line no-unused-vars
  return shape;
}

const test = base.test.extend({
  // The built site on its own port; stopped after the case.
  site: async ({}, use) => {  // eslint-disable-line no-empty-pattern
    expect(fs.existsSync(path.join(SITE, 'index.html')), `a built site in ${SITE}`).toBeTruthy();
    const site = new Site();
    await site.start();
    await use(site);
    await site.stop();
  },
  // Every page has window.open stubbed; what the pages print and throw is shown when a case fails.
  context: async ({ context }, use, testInfo) => {
    await context.addInitScript(STUB_OPEN);
    const said = [];
    const watch = (p) => {
      p.on('console', (m) => said.push(`${m.type()}: ${m.text()}`));
      p.on('pageerror', (e) => said.push(`error: ${e.message}`));
    };
    context.pages().forEach(watch);
    context.on('page', watch);
    await use(context);
    if (testInfo.status !== testInfo.expectedStatus && said.length) {
      await testInfo.attach('console', { body: said.join('\n'), contentType: 'text/plain' });
      console.log('the pages said:\n  ' + said.slice(-40).join('\n  '));
    }
  },
  // A Game on the case's first page.
  game: async ({ page }, use) => { await use(new Game(page)); },
});

module.exports = { test, expect, devices, phone, Game, Site, SITE, STUB_OPEN };
