// The day's board from a phone's page against the real tilora-server on 127.0.0.1 (SQLite in a
// temporary folder, the built site served by the server itself, as one origin): the day's game
// played to its end by touch; the card's "Join the board" with the server stopped, the name typed
// into the page's own text field laid over the game's; the card says the game waits offline; the
// server back, the game goes and the card shows the rank the server gave, and the board holds
// the replayed score, once, after the next start too.
const { spawn } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { test, expect, phone, SITE } = require('./fixtures');

test.setTimeout(280000);

// tilora-server on `port` (0: any free one), its store in `dir`.
async function startServer(dir, port = 0) {
  const exe = path.join(path.dirname(process.env.TILORA_DESKTOP || ''), 'server', 'tilora-server');
  expect(fs.existsSync(exe), `the server beside the desktop build: ${exe}`).toBeTruthy();
  const proc = spawn(exe, ['--bind', '127.0.0.1', '--port', String(port), '--site', SITE, '--db', `sqlite:${path.join(dir, 'board.sqlite')}`],
                     { stdio: ['ignore', 'pipe', 'inherit'] });
  const bound = await new Promise((resolve, reject) => {
    let out = '';
    proc.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve(Number(m[1]));
    });
    proc.on('exit', (code) => reject(new Error(`tilora-server ended (${code}): ${out}`)));
  });
  let exited = false;
  proc.removeAllListeners('exit');
  const gone = new Promise((resolve) => proc.on('exit', () => { exited = true; resolve(); }));
  return {
    port: bound,
    url: (p = 'index.html') => `http://127.0.0.1:${bound}/${p}`,
    stop: async () => {
      if (!exited) proc.kill('SIGTERM');
      await gone;
    },
  };
}

function getJson(url) {
  return new Promise((resolve, reject) => {
    http.get(url, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: JSON.parse(body) }));
    }).on('error', reject);
  });
}

const HELD = (s) => s.tray.some((p) => p && p.held);

// Where the held piece can go: its first block's cell, the lines it would complete and how full
// it leaves its rows and columns.
function placements(state, held) {
  const size = state.grid.size;
  const filled = new Set(state.grid.cells.filter((c) => c[2] === 2).map((c) => `${c[0]},${c[1]}`));
  const out = [];
  for (let col = 0; col < size; col++) {
    for (let row = 0; row < size; row++) {
      const cells = held.blocks.map(([dx, dy]) => [col + dx, row + dy]);
      if (!cells.every(([x, y]) => x >= 0 && x < size && y >= 0 && y < size && !filled.has(`${x},${y}`))) continue;
      const after = new Set([...filled, ...cells.map(([x, y]) => `${x},${y}`)]);
      let lines = 0, gain = 0;
      for (const y of new Set(cells.map((c) => c[1]))) {
        let n = 0;
        for (let x = 0; x < size; x++) n += after.has(`${x},${y}`);
        gain += n * n;
        lines += n === size;
      }
      for (const x of new Set(cells.map((c) => c[0]))) {
        let n = 0;
        for (let y = 0; y < size; y++) n += after.has(`${x},${y}`);
        gain += n * n;
        lines += n === size;
      }
      out.push({ col, row, lines, gain, edge: Math.abs(col - size / 2) + Math.abs(row - size / 2) });
    }
  }
  return out;
}

// A filler: nothing cleared, out by the edges, so that the board fills and the game ends soon.
const filler = (options) => options.reduce((a, b) => (b.lines < a.lines || (b.lines === a.lines && b.edge > a.edge) ? b : a));

// Lifts the tray piece a finger reaches first (else one further along the tray) and drags it with
// the finger where `choose` says; false when no piece could be lifted and placed.
async function touchMove(game, choose) {
  let block = null;
  await expect.poll(async () => {
    const last = block;
    block = JSON.parse(await game.command('find Block0'));
    return !!last && block.found && last.pageX === block.pageX && last.pageY === block.pageY;
  }, { message: 'the tray to settle', intervals: [100] }).toBe(true);
  const width = await game.eval('window.innerWidth');
  let x = block.pageX, y = block.pageY;
  let state = null;
  for (const at of [block.pageX, width / 6, width / 2, (width * 5) / 6]) {
    x = at;
    y = block.pageY;
    await game.touch('touchStart', x, y);
    try {
      state = await game.until(HELD, 'a piece lifted', 1500);
      break;
    } catch (e) {
      await game.touch('touchEnd');
    }
  }
  if (!state) return false;
  const options = placements(state, state.tray.find((p) => p && p.held));
  if (!options.length) {
    await game.touch('touchEnd');
    return false;
  }
  const target = choose(options);
  const cell = await game.find(`${target.col}-${target.row}`);
  for (let i = 0; i < 40; i++) {
    const first = await game.find('Block0');  // the held piece is drawn above the others
    const dx = cell.pageX - first.pageX, dy = cell.pageY - first.pageY;
    if (Math.abs(dx) < 2 && Math.abs(dy) < 2) break;
    x += dx * 0.5;
    y += dy * 0.5;
    await game.touch('touchMove', x, y);
    await game.page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  }
  await game.touch('touchEnd');
  await game.until((s) => !HELD(s), 'the drop');
  return true;
}

// Plays the day's game by touch until its card shows; `choose(options)` picks each drop.
async function playToTheCard(game, choose) {
  await game.scene('PlayScene');
  for (let move = 0; move < 40; move++) {
    if ((await game.state()).status !== 0) break;
    if (!await touchMove(game, choose)) break;
  }
  // The end's banner, then the card.
  await expect.poll(async () => JSON.parse(await game.command('find btnReplay')).active, { message: 'the result card', timeout: 20000 }).toBe(true);
  return game.state();
}

async function text(game, name) { return (await game.find(name)).text; }

test.describe('on a phone', () => {
  test.use(phone('iPhone 13'));  // 390x844 at ratio 3, touch, mobile

  test('board', async ({ page, game }) => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tilora-board-'));
    let server = await startServer(dir);
    const boardOf = async (date) => (await getJson(server.url(`api/daily/${date}/board`))).body;
    try {
      await game.open(server.url());
      await game.home();
      await game.tapUntil('btnDaily', (s) => s.popup === 'Home/PopupCalendar', 'the calendar');
      await game.tapUntil('btnPlayDaily', (s) => s.scene === 'PlayScene', 'the day\'s game');
      const end = await playToTheCard(game, filler);
      const date = end.daily.date;
      expect(end.score, 'the game scored').toBeGreaterThan(0);

      // Nothing goes on the board before the player asks.
      expect(await text(game, 'txtBoardTitle')).toBe("TODAY'S BOARD");
      expect((await boardOf(date)).players).toBe(0);

      // Joined with the server down: the name first.
      await server.stop();
      await game.tap('btnJoinBoard');
      // The page's own field over the game's, focused, so a phone's keyboard opens.
      const input = page.locator('#tilora-text');
      await expect(input).toBeFocused();
      // It follows the game's field as the popup comes in, and lies over it once it is in.
      await expect.poll(async () => {
        const field = await game.find('btnField');
        const box = await input.boundingBox();
        return Math.max(Math.abs(box.x + box.width / 2 - field.pageX), Math.abs(box.y + box.height / 2 - field.pageY),
                        Math.abs(box.width - field.pageW), Math.abs(box.height - field.pageH));
      }, { message: 'the page\'s field over the game\'s' }).toBeLessThan(2);
      // A name the board would refuse is refused on the phone, with the reason, the field still open.
      await input.fill('  ');
      await input.press('Enter');
      await expect.poll(() => text(game, 'txtWhy')).not.toBe('');
      await expect(input).toBeFocused();
      await input.fill('Tester');
      await input.press('Enter');
      await expect(page.locator('#tilora-text'), 'the field goes with the popup (the keyboard closes)').toHaveCount(0);

      // The game waits, and the card says so.
      await expect.poll(() => text(game, 'txtBoardLine'), { message: 'the card says it is offline' }).toBe('Offline');
      expect(`${await text(game, 'txtBoardNote1')} ${await text(game, 'txtBoardNote2')}`).toBe('Your score goes on the board once you are back online.');

      // The server back (the same port, the same store): the game goes, the server replays it,
      // and the card shows its rank.
      server = await startServer(dir, server.port);
      await expect.poll(() => text(game, 'txtBoardTitle'), { message: 'the rank on the card', timeout: 60000 })
        .toBe("TODAY'S BOARD  \u00B7  #1 of 1");
      expect(await text(game, 'txtBoardLine')).toBe("The first on today's board");
      expect(await boardOf(date)).toMatchObject({ players: 1, top: [{ rank: 1, name: 'Tester', score: end.score }] });

      // The next start sends nothing again: still one entry.
      await game.reload();
      await game.home();
      await game.tapUntil('btnDaily', (s) => s.popup === 'Home/PopupCalendar', 'the calendar');
      expect(await boardOf(date)).toMatchObject({ players: 1, top: [{ rank: 1, name: 'Tester', score: end.score }] });
    } finally {
      await server.stop();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
});
