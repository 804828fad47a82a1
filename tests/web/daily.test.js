// The day's game and the seeded deals are the same in the page as on the desktop: every date of
// a year opened in a ?driver page and in `tilora --headless` gives the same start board, tray,
// deck and targets, and the same scripted game scores the same; so do seeded Classic, Time and
// Bomb deals with the same script.
const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, expect } = require('./fixtures');

test.setTimeout(280000);

// A fixed script of drags: every slot, cells all over the board (some off it, some that do not
// fit), and a state after the opening and at the end.
function scriptedGame(open, seed, drags) {
  let x = seed >>> 0;
  const next = (n) => { x = (Math.imul(x, 1103515245) + 12345) >>> 0; return (x >>> 16) % n; };
  const lines = [...open, 'state'];
  for (let i = 0; i < drags; i++) lines.push(`drag ${next(3)} ${next(11) - 1} ${next(11) - 1}`);
  lines.push('wait 3', 'state');
  return lines;
}

// A day's game opened from the calendar; a long scripted game once a week, a short one otherwise.
function dayScript(date, i) {
  return scriptedGame(['frames 1', `date ${date}`, 'frames 1', 'click btnDaily', 'frames 20', 'click btnPlayDaily', 'frames 20'], 1000 + i,
                      i % 7 === 0 ? 40 : 8)
    .concat(['click btnPause', 'frames 20', 'click btnHome', 'frames 30']);
}

// The desktop's lines for `lines`, run while the page runs its own.
function desktopRun(lines, seed) {
  const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tilora-daily-'));
  return new Promise((resolve, reject) => {
    const proc = spawn(process.env.TILORA_DESKTOP, ['--headless', '--seed', String(seed), '--data-dir', data], {
      env: { ...process.env, SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }, stdio: ['pipe', 'pipe', 'inherit'],
    });
    let out = '';
    proc.stdout.on('data', (d) => { out += d; });
    proc.on('error', reject);
    proc.on('exit', () => {
      fs.rmSync(data, { recursive: true, force: true });
      resolve(out.split('\n').filter((l) => l !== ''));
    });
    proc.stdin.end(lines.join('\n') + '\n');
  });
}

async function both(game, lines, seed) {
  const [desktop, inPage] = await Promise.all([desktopRun(lines, seed), game.command(lines.join('\n') + '\n')]);
  return [desktop, inPage.split('\n').filter((l) => l !== '')];
}

const RULES = ['scene', 'mode', 'status', 'score', 'level', 'life', 'grid', 'tray', 'counters', 'time'];

function same(what, desktopLines, pageLines, fields) {
  expect(pageLines.length, `${what}: as many lines`).toBe(desktopLines.length);
  desktopLines.forEach((d, i) => {
    if (!d.startsWith('{')) {
      expect(pageLines[i], `${what}, line ${i}`).toBe(d);
      return;
    }
    const dj = JSON.parse(d), pj = JSON.parse(pageLines[i]);
    for (const f of fields) expect(pj[f], `${what}, line ${i}: ${f}`).toEqual(dj[f]);
  });
}

function dates(year) {
  const out = [];
  for (let t = Date.UTC(year, 0, 1); new Date(t).getUTCFullYear() === year; t += 86400000) out.push(new Date(t).toISOString().slice(0, 10));
  return out;
}

test('daily', async ({ site, page, game }) => {
  expect(process.env.TILORA_DESKTOP && fs.existsSync(process.env.TILORA_DESKTOP), 'the desktop build (TILORA_DESKTOP)').toBeTruthy();
  await page.goto(site.url('index.html?driver&seed=5'));
  await game.started();

  // The year's days, a month a run on each side.
  const year = dates(2026);
  const starts = new Set(), scores = new Set();
  for (let m = 0; m < 12; m++) {
    const month = year.filter((d) => Number(d.slice(5, 7)) === m + 1);
    const lines = month.flatMap((d) => dayScript(d, year.indexOf(d)));
    const [desktop, inPage] = await both(game, lines, 5);
    same(`${month[0]} to ${month[month.length - 1]}`, desktop, inPage, [...RULES, 'daily']);
    const states = desktop.filter((l) => l.startsWith('{')).map((l) => JSON.parse(l));
    expect(states.length, 'two states a day').toBe(2 * month.length);
    for (let i = 0; i < month.length; i++) {
      const open = states[2 * i], end = states[2 * i + 1];
      expect(open.daily.date, 'the day opened').toBe(month[i]);
      expect(open.daily.deck.length, 'the deck after the first tray').toBe(27);
      starts.add(JSON.stringify(open.grid));
      scores.add(end.score);
    }
  }
  expect(starts.size, 'a board of its own each day').toBe(year.length);
  expect(scores.size, 'the scripted games score differently').toBeGreaterThan(10);

  // Seeded deals of the other modes, the same script on both sides.
  for (const [mode, seed] of [['btnClassic', 21], ['btnTime', 22], ['btnBomb', 23]]) {
    await page.goto(site.url(`index.html?driver&seed=${seed}`));
    await game.started();
    const lines = scriptedGame(['frames 1', `click ${mode}`, 'frames 2'], seed, 60);
    const [desktop, inPage] = await both(game, lines, seed);
    same(mode, desktop, inPage, RULES);
  }
});
