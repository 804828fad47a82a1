// What reaches the player when the site changes or serves a broken file: the page and its
// offline copy run one build's files, checked against its list, and never a broken one.
const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, expect, SITE } = require('./fixtures');

// A copy of the site as its next version: the program changed (a line more), stamped anew.
function nextVersion() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tilora-v2-'));
  fs.cpSync(SITE, dir, { recursive: true });
  fs.appendFileSync(path.join(dir, 'tilora.js'), '\n// version 2\n');
  execFileSync('python3', [path.join(__dirname, '../../web/site_list.py'), dir]);
  return { dir, build: JSON.parse(fs.readFileSync(path.join(dir, 'files.json'), 'utf8')).build };
}

const cached = (name) => `caches.open('tilora-' + window.tilora.build).then((c) => c.match('${name}'))`;

// Version 1, then version 2, with file dates two months and one month old and no Cache-Control
// (a static server as python's http.server is one), so the browser's HTTP cache holds version 1
// as fresh for days: version 2 installs beside the game in play, never replaces it mid-game, and runs
// whole at the next start.
test('update', async ({ site, game }) => {
  const v2 = nextVersion();
  try {
    site.lastModified = new Date(Date.now() - 60 * 86400e3);
    await game.open(site.url());
    await game.home();
    const v1 = await game.eval('window.tilora.build');
    expect(v1).not.toBe(v2.build);
    await expect.poll(() => game.eval('navigator.serviceWorker.controller !== null'), { message: 'the offline copy of version 1' }).toBe(true);

    site.root = v2.dir;
    site.lastModified = new Date(Date.now() - 30 * 86400e3);
    await game.reload();
    await game.home();
    expect(await game.eval('window.tilora.build'), 'the start after the deploy still runs version 1').toBe(v1);
    await game.tap('btnClassic');
    await game.scene('PlayScene');
    await expect.poll(() => game.eval('navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))'),
      { message: 'version 2 ready beside the game' }).toBe(true);
    expect((await game.state()).scene, 'the game in play goes on').toBe('PlayScene');
    expect(await game.eval('window.tilora.build')).toBe(v1);

    await game.reload();
    await game.home();
    expect(await game.eval('window.tilora.build'), 'the next start runs version 2').toBe(v2.build);
    expect(await game.eval(`${cached('tilora.js')}.then((r) => r.text()).then((t) => t.endsWith('// version 2\\n'))`),
      "the offline copy holds version 2's program").toBe(true);
    expect(await game.eval("caches.keys().then((k) => k.filter((n) => n.startsWith('tilora-')))")).toEqual([`tilora-${v2.build}`]);
  } finally {
    fs.rmSync(v2.dir, { recursive: true, force: true });
  }
});

// A tilora.wasm cut short, served once: the page never runs it, fetches it again past the
// caches and starts, and the offline copy keeps only the whole file. A broken copy in the offline
// cache with no network to mend it: the page says so and drops the copy, and the next load (the
// server back) fetches everything from the network and starts.
test('broken_file', async ({ site, game }) => {
  const wasm = fs.readFileSync(path.join(SITE, 'tilora.wasm'));
  site.once('tilora.wasm', wasm.subarray(0, wasm.length >> 1));
  await game.open(site.url());
  await game.home();
  expect(site.requests.filter((r) => r.path === 'tilora.wasm').length, 'fetched again').toBeGreaterThanOrEqual(2);
  await expect.poll(() => game.eval('navigator.serviceWorker.controller !== null'), { message: 'the offline copy' }).toBe(true);
  expect(await game.eval(`${cached('tilora.wasm')}.then((r) => r.arrayBuffer()).then((b) => b.byteLength)`)).toBe(wasm.length);

  // The offline copy broken (as older workers kept a broken file), and no network.
  await game.eval(`caches.open('tilora-' + window.tilora.build).then((c) => c.put('tilora.wasm', new Response(new Uint8Array(64), { headers: { 'Content-Type': 'application/wasm' } })))`);
  await site.stop();
  await game.reload();
  await expect(game.page.locator('#notice')).toContainText('could not load');
  expect(await game.eval('window.Module === undefined || !window.Module.calledRun'), 'nothing broken ran').toBe(true);
  await expect.poll(() => game.eval("caches.keys().then((k) => k.filter((n) => n.startsWith('tilora-')).length)"),
    { message: 'the offline copy dropped' }).toBe(0);

  await site.start();
  await game.reload();
  await game.home();
  expect(site.requests.filter((r) => r.path === 'tilora.wasm').length, 'the next load fetched it from the network').toBeGreaterThanOrEqual(3);
});

// The first frame comes before the music and the fallback font (tilora-late.data), which then
// arrive whole in the game's files, the home music playing; the offline copy keeps them with
// the rest.
test('late_data', async ({ site, game }) => {
  await game.open(site.url());
  await game.home();
  for (const file of ['/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf', '/share/tilora/Resources/Music/Home Screen Music.ogg']) {
    await expect.poll(() => game.eval(`(() => { try { return FS.stat(${JSON.stringify(file)}).size; } catch (e) { return 0; } })()`),
      { message: `${file} in the game's files` }).toBeGreaterThan(100000);
  }
  expect((await game.state()).audio.playing).toContain('Music/Home Screen Music');
  const order = await game.eval(`(() => {
    const first = performance.getEntriesByName('tilora-first-frame')[0];
    const late = performance.getEntriesByType('resource').find((r) => r.name.endsWith('/tilora-late.data'));
    return { first: first && first.startTime, late: late && late.startTime };
  })()`);
  expect(order.late, `tilora-late.data fetched after the first frame: ${JSON.stringify(order)}`).toBeGreaterThan(order.first);
  await expect.poll(() => game.eval('navigator.serviceWorker.controller !== null'), { message: 'the offline copy' }).toBe(true);
  expect(await game.eval(`${cached('tilora-late.data')}.then((r) => !!r)`), 'kept offline').toBe(true);
  expect(site.requests.filter((r) => r.path === 'tilora-late.data').length, 'fetched once').toBe(1);
});
