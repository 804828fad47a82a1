// The page and the online board: a page served by a plain static server has no board (it looks
// once at /api/health and asks nothing more); a page served by tilora-server finds the board on
// its own origin, reads a day's board and sends the day's game it played, which the server keeps
// with its replayed score. Both in ?driver pages, through the driver's `board`.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, expect, SITE } = require('./fixtures');

test.setTimeout(120000);

// tilora-server on 127.0.0.1 (a free port, SQLite in a temporary folder) serving the built site.
async function startServer() {
  const bin = path.join(path.dirname(process.env.TILORA_DESKTOP || ''), 'server', 'tilora-server');
  expect(fs.existsSync(bin), `the server beside the desktop build: ${bin}`).toBeTruthy();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tilora-board-'));
  const p = spawn(bin, ['--bind', '127.0.0.1', '--port', '0', '--site', SITE, '--db', `sqlite:${path.join(dir, 'board.sqlite')}`],
                  { stdio: ['ignore', 'pipe', 'inherit'] });
  const url = await new Promise((resolve, reject) => {
    let out = '';
    p.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) resolve(m[1]);
    });
    p.on('exit', (code) => reject(new Error(`tilora-server ended (${code}): ${out}`)));
  });
  return { url, stop: () => { p.kill('SIGTERM'); fs.rmSync(dir, { recursive: true, force: true }); } };
}

async function board(game) { return JSON.parse(await game.command('frames 1\nboard')); }

// The driver's `board` once nothing is under way.
async function settled(game, test_, what) {
  let last = null;
  await expect.poll(async () => { last = await board(game); return last.inFlight === 0 && test_(last); },
    { message: what, timeout: 20000 }).toBe(true);
  return last;
}

// The day's game played out by the lowest cell that fits, to its card.
async function playDaily(game) {
  await game.command('frames 1\nclick btnDaily\nframes 30\nclick btnPlayDaily\nframes 40');
  for (let i = 0; i < 200; i++) {
    const s = await game.state();
    if (s.status === 2) return s;
    if (s.tray.every((p) => p === null)) {
      await game.command('frames 10');
      continue;
    }
    const n = s.grid.size, taken = new Set(s.grid.cells.filter((c) => c[2] === 2).map((c) => `${c[0]},${c[1]}`));
    let best = null;
    s.tray.forEach((p, slot) => {
      if (!p) return;
      for (let ay = -4; ay < n + 4; ay++) for (let ax = -4; ax < n + 4; ax++) {
        const fits = p.blocks.every(([dx, dy]) => ax + dx >= 0 && ax + dx < n && ay + dy >= 0 && ay + dy < n && !taken.has(`${ax + dx},${ay + dy}`));
        if (fits && (!best || ay < best[2] || (ay === best[2] && ax < best[1]))) best = [slot, ax, ay];
      }
    });
    expect(best, 'a game still playing has a piece that fits').not.toBeNull();
    await game.command(`drag ${best[0]} ${best[1]} ${best[2]}\nframes 2`);
  }
  throw new Error('the day\'s game did not end');
}

test('board_static', async ({ site, game }) => {
  await game.open(site.url('index.html?driver&seed=1'));
  await game.started();
  const b = await settled(game, () => true, 'the health check answered');
  expect(b.enabled, JSON.stringify(b)).toBe(false);
  await game.command('frames 120\nboard name Page\nboard optin 1\nframes 60');
  const asked = site.requests.filter((r) => r.path.startsWith('api/'));
  expect(asked.map((r) => `${r.path} ${r.status}`)).toEqual(['api/health 404']);
});

test('board_origin', async ({ page, game }) => {
  const server = await startServer();
  try {
    await game.open(`${server.url}index.html?driver&seed=1`);
    await game.started();
    await settled(game, (b) => b.enabled, 'the page finds the board on its own origin');
    const today = (await game.eval('(() => { const d = new Date(); return new Date(d.getTime() - d.getTimezoneOffset() * 60000).toISOString().slice(0, 10); })()'));
    await game.command(`board name Page Player\nboard optin 1\nboard request ${today}`);
    let b = await settled(game, (x) => today in x.boards, 'the day\'s board read');
    expect(b.reachable).toBe(true);
    const s = await playDaily(game);
    await game.command('wait 3\nframes 60\nboard offer');
    b = await settled(game, (x) => x.submissions[today] && x.submissions[today].state !== 'sending' && x.submissions[today].state !== 'queued',
                      'the game sent');
    expect(b.submissions[today], JSON.stringify(b)).toMatchObject({ state: 'sent', score: s.score, rank: 1, players: 1 });
    const day = await (await page.request.get(`${server.url}api/daily/${today}/board`)).json();
    expect(day.top).toEqual([{ rank: 1, name: 'Page Player', score: s.score }]);
  } finally {
    server.stop();
  }
});
