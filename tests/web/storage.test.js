// The page's data folder in the browser's IndexedDB when its entries are broken or the storage
// never answers. The faults are written straight into the store, from a page of the site that
// runs no game, before the game opens.
const { test, expect } = require('./fixtures');

const FILE = 0o100644, DIR = 0o40755;

// Runs `ops` on the page's store from a page that runs no game: 'reset' empties it, {key, text}
// puts a file (text null: an entry without contents), {key, dir: true} a folder. Returns every
// entry: key -> {mode, text} or, for one set aside, {setAside, why}.
async function store(page, site, ops) {
  await page.goto(site.url('no-game-here'));
  return page.evaluate(async (list) => {
    const done = (r) => new Promise((resolve, reject) => { r.onsuccess = () => resolve(r.result); r.onerror = () => reject(r.error); });
    if (list.includes('reset')) await done(indexedDB.deleteDatabase('/data'));
    const open = indexedDB.open('/data', 21);
    open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp', { unique: false });
    const db = await done(open);
    const tx = db.transaction(['FILE_DATA'], 'readwrite');
    const files = tx.objectStore('FILE_DATA');
    for (const op of list) {
      if (op === 'reset') continue;
      const entry = op.dir ? { timestamp: new Date(), mode: 0o40755 }
        : { timestamp: new Date(), mode: 0o100644, contents: op.text === null ? null : new TextEncoder().encode(op.text) };
      files.put(entry, op.key);
    }
    const all = {};
    await new Promise((resolve) => {
      const c = files.openCursor();
      c.onsuccess = () => {
        const at = c.result;
        if (!at) return resolve();
        const v = at.value;
        all[at.key] = v.setAside ? { setAside: v.setAside, why: v.why }
          : { mode: v.mode, text: ArrayBuffer.isView(v.contents) ? new TextDecoder().decode(v.contents) : null };
        at.continue();
      };
    });
    await new Promise((resolve) => { tx.oncomplete = resolve; });
    db.close();
    return all;
  }, ops);
}

const aside = (entries) => Object.values(entries).filter((e) => e.setAside).map((e) => e.setAside).sort();

// Hides the tab (the game saves as it goes) and waits until that save is in the browser's storage.
async function hideAndFlush(game, page) {
  await game.eval(`Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
                   Object.defineProperty(document, 'hidden', { get: () => true, configurable: true });
                   document.dispatchEvent(new Event('visibilitychange'))`);
  await page.waitForFunction(() => {
    try {
      return 'pref_classical' in JSON.parse(new TextDecoder().decode(FS.readFile('/data/prefs.json')));
    } catch (e) { return false; }
  }, null, { timeout: 5000 });
  await game.eval('window.tilora.flushed()');
}

// An entry that cannot be read is set aside, the store starts from the back-up (or from what is
// left), one notice says so, saving goes on, and the next visit starts as any other.
test('storage_set_aside', async ({ site, page, game }) => {
  const good = '{"1best_score":55}', backUp = '{"1best_score":44,"star_count":2}';
  const rows = [
    { what: 'prefs.json with no contents', bad: '/data/prefs.json', entries: [{ key: '/data/prefs.json', text: null }], best: 44 },
    { what: 'a stray key outside the data folder', bad: '/etc/x', entries: [{ key: '/etc/x', text: 'x' }], best: 55 },
    { what: 'a file whose folder has no entry', bad: '/data/a/b', entries: [{ key: '/data/a/b', text: 'b' }], best: 55 },
  ];
  for (const row of rows) {
    await test.step(row.what, async () => {
      await store(page, site, ['reset', { key: '/data/prefs.json', text: good }, { key: '/data/prefs.json.bak', text: backUp },
        { key: '/data/kept', dir: true }, { key: '/data/kept/file', text: 'kept' }, ...row.entries]);
      await game.open(site.url());
      await game.home();
      const told = await game.until((s) => s.toast !== null, 'the notice');
      expect(told.toast).toContain('could not be read');
      expect(JSON.parse(await game.command('prefs'))['1best_score'], 'the store as it stood').toBe(row.best);
      expect(await game.eval('FS.readFile("/data/kept/file", {encoding: "utf8"})'), 'the rest of the folder').toBe('kept');

      // Saving goes on: the game saved as the tab is hidden reaches the browser's storage.
      await game.tap('btnClassic');
      await game.scene('PlayScene');
      await hideAndFlush(game, page);
      const after = await store(page, site, []);
      expect(aside(after), 'kept under another key').toEqual([row.bad]);
      if (row.bad !== '/data/prefs.json') expect(after[row.bad], 'gone from its own key').toBeUndefined();
      const saved = JSON.parse(after['/data/prefs.json'].text);
      expect(saved['1best_score']).toBe(row.best);
      expect(JSON.parse(saved.pref_classical).totalScore, 'the game saved').toBe(0);

      // The next visit reads the store whole and says nothing.
      await game.open(site.url());
      const home = await game.home();
      expect(home.toast, 'nothing to tell').toBeNull();
      expect(JSON.parse(await game.command('prefs')).pref_classical).toBe(saved.pref_classical);
    });
  }
});

// A store that never answers: after two seconds the game starts in memory and says so, writes
// nothing to the store, and the next visit uses the store again.
test('storage_no_answer', async ({ site, page, game, context }) => {
  await context.addInitScript(() => {
    if (localStorage.getItem('tilora-test-no-answer')) indexedDB.open = () => ({});
  });
  await store(page, site, ['reset', { key: '/data/prefs.json', text: '{"1best_score":55}' }]);
  await page.evaluate(() => localStorage.setItem('tilora-test-no-answer', '1'));
  const start = Date.now();
  await game.open(site.url());
  const home = await game.home(20000);
  const waited = Date.now() - start;
  expect(waited, 'the start waited for the store').toBeGreaterThanOrEqual(2000);
  expect(waited, 'and not for long').toBeLessThan(15000);
  const told = home.toast !== null ? home : await game.until((s) => s.toast !== null, 'the notice');
  expect(told.toast).toContain('did not answer');
  expect(JSON.parse(await game.command('prefs'))['1best_score'], 'a store in memory').toBeUndefined();
  await game.tap('btnClassic');
  await game.scene('PlayScene');
  await game.eval(`Object.defineProperty(document, 'visibilityState', { get: () => 'hidden', configurable: true });
                   Object.defineProperty(document, 'hidden', { get: () => true, configurable: true });
                   document.dispatchEvent(new Event('visibilitychange'))`);
  await page.waitForFunction(() => {
    try {
      return 'pref_classical' in JSON.parse(new TextDecoder().decode(FS.readFile('/memory/prefs.json')));
    } catch (e) { return false; }
  }, null, { timeout: 5000 });

  await page.goto(site.url('no-game-here'));
  await page.evaluate(() => localStorage.removeItem('tilora-test-no-answer'));
  const after = await store(page, site, []);
  expect(after['/data/prefs.json'].text, 'nothing written to the store').toBe('{"1best_score":55}');
  await game.open(site.url());
  const next = await game.home();
  expect(next.toast).toBeNull();
  expect(JSON.parse(await game.command('prefs'))['1best_score'], 'the store used again').toBe(55);
});
