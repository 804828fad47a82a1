// The browser build's cases, in Debian's Chromium under Playwright (tests/web/fixtures.js has
// what they share).
//
// Adding a case: write `test('my_case', async ({ site, page, game }) => { ... })` in this file
// or in a new tests/web/<topic>.test.js (requiring ./fixtures), on a line of its own. The name is
// lower case letters, digits and _; CTest finds it by that pattern and runs it as web.my_case
// (the build re-runs cmake when a test file changes). Fixtures: `site` serves build/web/site on 127.0.0.1 (stop(),
// start(), once() for a broken answer, lastModified, root), `page` and `context` are Playwright's,
// with window.open stubbed (window.__tiloraOpened lists what was opened), `game` wraps the page:
// command(), eval(), state(), find(), tap(), tapUntil(), touch(), until(), home(), scene(), pixels(). Playwright's
// page.goto, page.reload, page.evaluate and waitForFunction count as a user gesture (the page may
// play sound from then on); game.open, game.reload, game.eval and game.command do not, as a phone's
// page has none until its player touches it: use those. A phone shape:
// `test.use(phone('iPhone 13'))` inside a test.describe. Wait on conditions (game.until,
// expect.poll, page.waitForFunction), never on fixed sleeps. Run one case by hand:
//   cd tests/web && node_modules/.bin/playwright test -g ' my_case$'
// A failing case leaves its trace and screenshots in build/web-results (CTest: build/<preset>/web-results/<case>).
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const readline = require('readline');
const { test, expect, phone, Game } = require('./fixtures');

// --- the live page -----------------------------------------------------------------------------

test.describe('on a tablet-sized page at ratio 2', () => {
  test.use({ viewport: { width: 400, height: 800 }, deviceScaleFactor: 2 });

  // The home screen drawn on a canvas at the device's pixel ratio: its night-blue background and
  // the three mode buttons' colours where the buttons are; Share and the settings' links.
  test('home', async ({ site, page, game, context }) => {
    await game.open(site.url());
    await game.home();
    await page.waitForFunction(() => document.getElementById('canvas').width === 800);
    expect(await page.evaluate(() => document.getElementById('canvas').height)).toBe(1600);
    const { width: w, height: h, px } = await game.pixels();
    expect([w, h]).toEqual([800, 1600]);
    // The background between the buttons: deep navy to indigo, blue above red and green.
    for (const y of [0.22, 0.55, 0.95]) {
      const [r, g, b] = px(Math.floor(w * 0.03), Math.floor(h * y));
      expect(b > r && b > g && b < 140 && r < 90, `background at ${y} is night blue: ${[r, g, b]}`).toBe(true);
    }
    // Each mode button, found by name, is drawn in its own colour: Classic blue, Time green, Bomb orange.
    for (const [name, channel] of [['btnClassic', 2], ['btnTime', 1], ['btnBomb', 0]]) {
      const j = await game.find(name);
      const x = Math.floor((j.pageX + j.pageW * 0.3) * 2), y = Math.floor(j.pageY * 2);
      const colour = px(x, y);
      expect(colour[channel] === Math.max(...colour) && colour[channel] > 150, `${name} at ${x},${y} is drawn in its colour: ${colour}`).toBe(true);
    }
    expect(await page.evaluate(() => window.__tiloraOpened.length)).toBe(0);
    // Share: the browser's share sheet, else the clipboard, and the toast tells which happened.
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: `http://127.0.0.1:${site.port}` });
    await game.tap('btnShare');
    const shared = await game.until((s) => s.toast !== null, "the share's toast");
    expect(shared.share, 'a share request').not.toBeNull();
    const copied = await page.evaluate(() => navigator.clipboard.readText().then((t) => t, () => null));
    expect(shared.toast === 'Link copied to the clipboard', `the toast ${shared.toast} tells the truth about the clipboard (${copied})`)
      .toBe(copied === shared.share.text);
    // The settings popup has no Quit in a page; its privacy link goes to a new tab.
    await game.tap('btnSetting');
    await game.until((s) => s.popup === 'Home/PopupSetting', 'the settings popup');
    await expect.poll(async () => JSON.parse(await game.command('find btnPrivacy')).active).toBe(true);
    expect(JSON.parse(await game.command('find btnQuit')).active, 'no Quit button').toBeFalsy();
    await game.tap('btnPrivacy');
    await expect.poll(() => page.evaluate(() => window.__tiloraOpened)).toHaveLength(1);
    expect(await page.evaluate(() => window.__tiloraOpened[0])).toMatch(/^https:\/\//);
  });
});

// A cell of the empty board where the held piece's first block can go, near the middle.
function fittingTarget(state) {
  const size = state.grid.size, mid = Math.floor(size / 2);
  const held = state.tray.find((p) => p && p.held);
  const cells = [];
  for (let c = 0; c < size; c++) for (let r = 0; r < size; r++) cells.push([c, r]);
  cells.sort((a, b) => (Math.abs(a[0] - mid) + Math.abs(a[1] - mid)) - (Math.abs(b[0] - mid) + Math.abs(b[1] - mid)));
  const fit = cells.find(([c, r]) => held.blocks.every(([dx, dy]) => c + dx >= 0 && c + dx < size && r + dy >= 0 && r + dy < size));
  if (!fit) throw new Error('no cell fits the held piece');
  return fit;
}

// Starts Classic and drags a tray piece onto the board with a finger; returns the state after.
async function playOneTouchMove(game) {
  await game.tap('btnClassic');
  const before = await game.scene('PlayScene');
  expect(before.score, 'a new Classic game').toBe(0);
  expect(before.grid.cells).toEqual([]);
  // The first block of a tray piece (the one a finger there reaches), once the tray has dealt in.
  let block = null;
  await expect.poll(async () => {
    const last = block;
    block = await game.find('Block0');
    return !!last && last.pageX === block.pageX && last.pageY === block.pageY;
  }, { message: 'the tray to settle', intervals: [100] }).toBe(true);
  let x = block.pageX, y = block.pageY;
  await game.touch('touchStart', x, y);
  const lifted = await game.until((s) => s.tray.some((p) => p && p.held), `the touch at ${x},${y} to lift a piece`);
  const [col, row] = fittingTarget(lifted);
  const held = lifted.tray.find((p) => p && p.held);
  // Moves in steps, watching where the held piece's first block is (drawn above the others),
  // until it is over the cell.
  for (let i = 0; i < 40; i++) {
    const cell = await game.find(`${col}-${row}`);
    const first = await game.find('Block0');
    const dx = cell.pageX - first.pageX, dy = cell.pageY - first.pageY;
    if (Math.abs(dx) < 2 && Math.abs(dy) < 2) break;
    x += dx * 0.5;
    y += dy * 0.5;
    await game.touch('touchMove', x, y);
    await game.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  await game.touch('touchEnd');
  const after = await game.until((s) => s.grid.cells.length === held.blocks.length && s.score > 0, 'the drop to fill the piece\'s cells and score');
  return after;
}

test.describe('on a phone', () => {
  test.use(phone('iPhone 13'));  // 390x844 at ratio 3, touch, mobile

  // A real touch drag on the live page places a piece (the touch events of a phone).
  test('touch', async ({ site, page, game }) => {
    await game.open(site.url());
    await game.home();
    await playOneTouchMove(game);
  });

  // Under a phone's autoplay rule there is no sound before a gesture, and one tap starts it: the
  // game reports the browser's audio context, running after the tap.
  test('touch_sound', async ({ site, page, game }) => {
    await game.open(site.url());
    const home = await game.home();
    expect(home.audio.context, 'no sound before a gesture').toBe('suspended');
    await game.touch('touchStart', 12, 420);  // the backdrop at the screen's left edge
    await game.touch('touchEnd');
    await game.until((s) => s.audio.context === 'running', 'the audio context to run after one tap');
  });

  // A reload brings the game back as it was after the last settled move.
  test('reload', async ({ site, page, game }) => {
    await game.open(site.url());
    await game.home();
    const played = await playOneTouchMove(game);
    // The move's save reaches the data folder by itself once its frame is over.
    await page.waitForFunction((score) => {
      try {
        const j = JSON.parse(new TextDecoder().decode(FS.readFile('/data/prefs.json')));
        return JSON.parse(j.pref_classical || '{}').totalScore === score;
      } catch (e) { return false; }
    }, played.score, { timeout: 5000 });
    await page.evaluate(() => window.tilora.flushed());
    await game.reload();
    await game.home();
    await game.tap('btnClassic');
    const back = await game.until((s) => s.scene === 'PlayScene' && 'score' in s && s.tray.every((p) => !p || p.selectable !== undefined), 'the game back');
    for (const field of ['score', 'grid', 'tray', 'life', 'counters']) expect(back[field], `${field} after the reload`).toEqual(played[field]);
  });

  // A hidden tab runs nothing: a Time game's clock stands still behind another tab, and the game
  // was saved as the tab went.
  test('hidden', async ({ site, page, game }) => {
    await game.open(site.url());
    await game.home();
    await game.tap('btnTime');
    await game.scene('PlayScene');
    await game.until((s) => s.time < 180, 'the clock to run while the tab shows');
    // The tab goes out of sight as the browser says it (Playwright keeps its pages shown): its
    // animation frames go on here, so the clock must stop by the game's own doing.
    await page.evaluate(() => {
      Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
      Object.defineProperty(document, 'hidden', { get: () => true, configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    });
    const stopped = (await game.state()).time;
    // A second and a half of frames.
    await page.evaluate(() => new Promise((r) => setTimeout(r, 1500)));
    expect((await game.state()).time, 'the clock stands still in a hidden tab').toBe(stopped);
    const saved = JSON.parse(JSON.parse(await game.command('prefs')).pref_time);
    expect(Math.abs(saved.totalTime - stopped), `the game was saved as the tab went: ${saved.totalTime} vs ${stopped}`).toBeLessThan(0.01);
    await page.evaluate(() => window.tilora.flushed());
  });

  // Where the browser keeps no storage the game plays on in memory and says so, once.
  test('no_storage', async ({ site, page, game }) => {
    await page.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true }));
    await game.open(site.url());
    await game.home();
    const told = await game.until((s) => s.toast !== null, 'the toast');
    expect(told.toast).toContain('keeps no saves');
    await game.until((s) => s.toast === null, 'the toast to go');
    await page.evaluate(() => Module._tilora_storage_unavailable());  // a later failure (a full store) says nothing again
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    expect((await game.state()).toast, 'said once').toBeNull();
    await playOneTouchMove(game);  // and the game plays on
  });
});

// A node's box in the page's CSS pixels: top, right, bottom, left edges.
async function pageBox(game, name) {
  const j = await game.find(name);
  return { top: j.pageY - j.pageH / 2, bottom: j.pageY + j.pageH / 2, left: j.pageX - j.pageW / 2, right: j.pageX + j.pageW / 2 };
}

test.describe('on a notched phone', () => {
  test.use(phone('iPhone 13'));

  // With the notch's 47 px and the home bar's 34 px the browser reports as its safe area, the
  // home screen's buttons and its ad banner keep out of them, and a game's score bar and tray too.
  test('safe_area', async ({ site, page, game }) => {
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: { top: 47, bottom: 34, left: 0, right: 0 } });
    await page.goto(site.url());
    await game.home();
    expect(await page.evaluate(() => getComputedStyle(document.getElementById('safe-area-probe')).paddingTop), 'the page reads the insets').toBe('47px');
    await expect.poll(async () => JSON.parse(await game.command('find ColliderNativeAd')).active, { message: 'the native ad' }).toBe(true);
    const { width, height } = page.viewportSize();
    for (const name of ['btnSetting', 'btnRate', 'ColliderNativeAd', 'btnShare', 'btnClassic']) {
      const b = await pageBox(game, name);
      expect(b.top, `${name} below the notch`).toBeGreaterThanOrEqual(47);
      expect(b.bottom, `${name} above the home bar`).toBeLessThanOrEqual(height - 34);
      expect(b.left, name).toBeGreaterThanOrEqual(0);
      expect(b.right, name).toBeLessThanOrEqual(width);
    }
    await game.tap('btnClassic');
    await game.scene('PlayScene');
    for (const name of ['btnPause', 'PanelPuzzleTaskbar']) {
      const b = await pageBox(game, name);
      expect(b.top, `${name} below the notch`).toBeGreaterThanOrEqual(47);
      expect(b.bottom, `${name} above the home bar`).toBeLessThanOrEqual(height - 34);
    }
  });
});

test.describe('on a phone on its side', () => {
  // An iPhone 13's whole screen on its side (Playwright's landscape descriptor keeps room for
  // the browser's bars): 844x390 at ratio 3, touch, mobile.
  test.use({ ...phone('iPhone 13 landscape'), viewport: { width: 844, height: 390 }, screen: { width: 844, height: 390 } });

  // The board beside the tray and the score bar, its cells at least 32 px: a game to play.
  test('landscape', async ({ site, page, game }) => {
    await page.goto(site.url());
    await game.home();
    await playOneTouchMove(game);  // a finger's drag from the tray at the right onto the board
    const a = await game.find('0-0'), b = await game.find('1-0');
    expect(b.pageX - a.pageX, 'a cell\'s side, CSS px').toBeGreaterThanOrEqual(32);
    const board = await pageBox(game, 'PanelGrid'), tray = await pageBox(game, 'PanelPuzzleTaskbar'), pause = await pageBox(game, 'btnPause');
    expect(tray.left, 'the tray beside the board').toBeGreaterThan(board.right);
    expect(pause.left, 'the score bar beside the board').toBeGreaterThan(board.right);
    expect(board.top, 'the board whole').toBeGreaterThanOrEqual(0);
    expect(board.bottom, 'the board whole').toBeLessThanOrEqual(page.viewportSize().height);
  });
});

// A second tab of the game says that it is open in another tab and starts nothing (so it writes
// nothing); once the first tab closes, it takes over.
test('second_tab', async ({ site, page, game, context }) => {
  await game.open(site.url());
  await game.home();
  const second = await context.newPage();
  const other = new Game(second);
  await other.open(site.url());
  await expect(second.locator('#notice')).toContainText('open in another tab');
  expect(await second.evaluate(() => window.Module === undefined), 'the second tab started no game').toBe(true);
  await page.close();
  await other.home(20000);
  await expect(second.locator('#notice')).toBeHidden();
});

// After one visit the service worker serves the whole site with the server stopped: the game
// starts, its house ad shows and a game starts.
test('offline', async ({ site, page, game }) => {
  await game.open(site.url());
  await game.home();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
  await page.evaluate(() => navigator.serviceWorker.ready);
  await site.stop();
  await game.reload();
  await game.home();
  expect(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'the page came from the service worker').toBe(true);
  await expect.poll(async () => JSON.parse(await game.command('find PanelNativeAd')).active, { message: 'the house ad on the home screen' }).toBe(true);
  await game.tap('btnTime');
  expect((await game.scene('PlayScene')).mode, 'a Time game started offline').toBe(1);
});

// --- the driver page against the desktop build -------------------------------------------------

// The desktop build's headless driver through its pipes, a command at a time.
class DesktopDriver {
  constructor(exe, seed, data) {
    this.proc = spawn(exe, ['--headless', '--seed', String(seed), '--data-dir', data], {
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: ['pipe', 'pipe', 'inherit'],
    });
    this.lines = [];
    this.waiting = null;
    readline.createInterface({ input: this.proc.stdout }).on('line', (l) => { this.lines.push(l); if (this.waiting) this.waiting(); });
    this.proc.on('exit', () => { this.exited = true; if (this.waiting) this.waiting(); });
  }

  // Runs `text`, which ends with `state`; returns every line printed.
  async untilState(text) {
    this.proc.stdin.write(text);
    const out = [];
    for (;;) {
      while (this.lines.length) {
        const l = this.lines.shift();
        out.push(l);
        if (l.startsWith('{')) return out;
      }
      if (this.exited) throw new Error('the desktop driver ended early');
      await new Promise((r) => { this.waiting = r; });
      this.waiting = null;
    }
  }

  async close() {
    this.proc.stdin.end();
    if (!this.exited) await new Promise((r) => this.proc.on('exit', r));
  }
}

// A greedy player's drag: the placement that fills the most of its rows and columns.
function bestMove(state) {
  const size = state.grid.size;
  const filled = new Set(state.grid.cells.filter((c) => c[2] === 2).map((c) => `${c[0]},${c[1]}`));
  let best = null;
  state.tray.forEach((piece, slot) => {
    if (!piece || !piece.selectable) return;
    for (let col = 0; col < size; col++) {
      for (let row = 0; row < size; row++) {
        const cells = piece.blocks.map(([dx, dy]) => [col + dx, row + dy]);
        if (!cells.every(([x, y]) => x >= 0 && x < size && y >= 0 && y < size && !filled.has(`${x},${y}`))) continue;
        const after = new Set([...filled, ...cells.map(([x, y]) => `${x},${y}`)]);
        let gain = 0;
        for (const y of new Set(cells.map((c) => c[1]))) {
          let n = 0;
          for (let x = 0; x < size; x++) n += after.has(`${x},${y}`);
          gain += n * n;
        }
        for (const x of new Set(cells.map((c) => c[0]))) {
          let n = 0;
          for (let y = 0; y < size; y++) n += after.has(`${x},${y}`);
          gain += n * n;
        }
        if (!best || gain > best[0]) best = [gain, slot, col, row];
      }
    }
  });
  return best && best.slice(1);
}

const RULE_FIELDS = ['scene', 'mode', 'status', 'score', 'level', 'life', 'grid', 'tray', 'counters', 'time'];

function compare(mode, step, desktopLines, webLines) {
  expect(webLines.length, `${mode} step ${step}: desktop ${desktopLines}, page ${webLines}`).toBe(desktopLines.length);
  desktopLines.forEach((d, i) => {
    const w = webLines[i];
    if (!d.startsWith('{')) {
      expect(w, `${mode} step ${step}`).toBe(d);
      return;
    }
    const dj = JSON.parse(d), wj = JSON.parse(w);
    for (const field of RULE_FIELDS) expect(wj[field], `${mode} step ${step}: ${field}`).toEqual(dj[field]);
  });
  return JSON.parse(desktopLines[desktopLines.length - 1]);
}

// Seeded games in ?driver pages follow the desktop build's rules in every mode: the same commands
// in lockstep (a greedy player's drags, chosen from the desktop's state), and after each one the
// score, level, cells, tray, life and time equal, as do the error lines.
test('driver', async ({ site, page, game }) => {
  const desktop = process.env.TILORA_DESKTOP;
  expect(desktop && fs.existsSync(desktop), 'the desktop build to compare with (TILORA_DESKTOP)').toBeTruthy();
  const filledCount = (st) => (st && st.grid ? st.grid.cells.filter((c) => c[2] === 2).length : 0);
  const modes = ['btnClassic', 'btnTime', 'btnBomb'];
  for (let n = 0; n < modes.length; n++) {
    const mode = modes[n], seed = 11 + n;
    await game.open(site.url(`index.html?driver&seed=${seed}`));
    const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tilora-driver-'));
    const driver = new DesktopDriver(desktop, seed, data);
    let state = null, linesCleared = 0, moves = 0;
    try {
      let stepText = `frames 1\nclick ${mode}\nframes 2\nstate\n`;
      for (let step = 0; step < 120; step++) {
        const d = await driver.untilState(stepText);
        const w = (await game.command(stepText)).split('\n').filter((l) => l !== '');
        const before = state;
        state = compare(mode, step, d, w);
        if (before && filledCount(state) < filledCount(before)) linesCleared++;  // a placement adds cells: fewer means lines cleared
        if (state.scene !== 'PlayScene' || state.status !== 0) break;  // the game ended (or waits on its continue offer)
        const move = bestMove(state);
        if (!move) {
          stepText = 'wait 3\nstate\n';
          continue;
        }
        moves++;
        // Now and then a move off the board too, which sends the piece back.
        const extra = step % 17 === 5 ? `drag ${move[0]} -3 -3\n` : '';
        stepText = extra + `drag ${move[0]} ${move[1]} ${move[2]}\nwait 0.5\nstate\n`;
      }
      // The end: its banner, its offer or popup, in both.
      compare(mode, 'end', await driver.untilState('wait 4\nstate\n'), (await game.command('wait 4\nstate\n')).split('\n').filter((l) => l !== ''));
    } finally {
      await driver.close();
      fs.rmSync(data, { recursive: true, force: true });
    }
    expect(moves >= 15 && linesCleared >= 3, `${mode}: a real game (${moves} moves, ${linesCleared} clearing moves)`).toBe(true);
  }
  // The driver page answers every command; a bad one is an error line, as on the desktop.
  expect(await game.command('nonsense 1')).toMatch(/^error: unknown command nonsense/);
});
