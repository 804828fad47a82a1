// The page around the game on a phone: the other-tab notice, a reload in play, Back, Share and
// the home-screen icon.
const { test, expect, phone, Game } = require('./fixtures');

const OTHER_TAB = 'open in another tab';

test.describe('on a small phone', () => {
  test.use(phone('Galaxy S5'));  // 360x640 at ratio 3

  // The other-tab notice reads as one column: its explanation under its title, each line whole.
  test('notice_column', async ({ site, page, game, context }) => {
    await game.open(site.url());
    await game.home();
    const second = await context.newPage();
    await new Game(second).open(site.url());
    await expect(second.locator('#notice')).toContainText(OTHER_TAB);
    const box = await second.evaluate(() => {
      const notice = document.getElementById('notice');
      const range = document.createRange();
      range.selectNodeContents(notice.firstChild);  // the title's text
      const title = range.getBoundingClientRect(), small = notice.querySelector('small').getBoundingClientRect();
      return { title: [title.left, title.top, title.right, title.bottom], small: [small.left, small.top, small.right, small.bottom], width: innerWidth };
    });
    expect(box.small[1], `the explanation under the title: ${JSON.stringify(box)}`).toBeGreaterThanOrEqual(box.title[3] - 1);
    for (const r of [box.title, box.small]) {
      expect(r[0], 'inside the screen').toBeGreaterThanOrEqual(0);
      expect(r[2]).toBeLessThanOrEqual(box.width);
      expect(r[2] - r[0], 'lines of a readable length, not a squeezed column').toBeGreaterThan(box.width * 0.5);
    }
  });

  // A reload of the tab in play brings the game back to it; the tab that waits goes on waiting.
  test('reload_in_play', async ({ site, page, game, context }) => {
    await game.open(site.url());
    await game.home();
    const second = await context.newPage();
    const waiting = new Game(second);
    await waiting.open(site.url());
    await expect(second.locator('#notice')).toContainText(OTHER_TAB);
    await game.reload();
    await game.home();
    await expect(page.locator('#notice')).toBeHidden();
    // Past the moment the waiting tab would have taken it (it keeps a lock it was handed 4 s
    // before it plays): still waiting, no game started there.
    await waiting.eval('new Promise((r) => setTimeout(r, 5000))');
    expect(await waiting.eval('window.Module === undefined'), 'the waiting tab started no game').toBe(true);
    await expect(second.locator('#notice')).toContainText(OTHER_TAB);
    // And it takes over once the playing tab is closed.
    await page.close();
    await waiting.home(20000);
  });
});

test.describe('on a phone', () => {
  test.use(phone('Pixel 7'));

  // Back closes the popup or the pause panel that is open, as Escape does, with no focus ring; on
  // the home screen with nothing open it leaves the site.
  test('back', async ({ site, page, game }) => {
    await game.open(site.url('manifest.webmanifest'));  // where the player came from
    await game.open(site.url());
    await game.home();
    await game.touch('touchStart', 12, 420);  // a first touch on the backdrop
    await game.touch('touchEnd');
    await game.tap('btnSetting');
    await game.until((s) => s.popup === 'Home/PopupSetting', 'the settings popup');
    await game.eval('history.back()');
    const closed = await game.until((s) => s.popup === null, 'Back to close the popup');
    expect(closed.focus, 'no focus ring').toBeNull();
    expect(page.url()).toContain('index.html');

    await game.tapUntil('btnClassic', (s) => s.scene === 'PlayScene' && 'score' in s, 'a Classic game');
    await game.eval('history.back()');
    await game.until((s) => s.status === 1, 'Back to open the pause panel');
    await game.eval('history.back()');
    await game.until((s) => s.status === 0, 'Back to close the pause panel');
    expect(page.url()).toContain('index.html');

    // Home again (a reload keeps the page's place in the history), nothing open: Back leaves.
    await game.reload();
    await game.home();
    await game.eval('history.back()');
    await page.waitForURL(/manifest\.webmanifest$/);
  });

  // Share from the page shares the page's own address.
  test('share', async ({ site, game }) => {
    await game.open(site.url('index.html?from=test'));
    await game.home();
    await game.tap('btnShare');
    const shared = await game.until((s) => s.share !== null, 'the share');
    expect(shared.share.text).toBe(site.url('index.html'));
  });
});

// The manifest's maskable icon: the backdrop to every edge, and the art whole inside the circle a
// launcher's mask keeps (80 % of the side), so no launcher cuts a block.
test('maskable_icon', async ({ site, game }) => {
  await game.open(site.url());
  const icons = await game.eval("fetch('manifest.webmanifest').then((r) => r.json()).then((m) => m.icons)");
  const maskable = icons.filter((i) => (i.purpose || '').split(' ').includes('maskable'));
  expect(maskable.map((i) => i.sizes)).toEqual(expect.arrayContaining(['192x192', '512x512']));
  const big = maskable.find((i) => i.sizes === '512x512');
  const found = await game.eval(`(async () => {
    const img = await createImageBitmap(await (await fetch(${JSON.stringify(big.src)})).blob());
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data, n = img.width;
    let holes = 0, artOutside = 0, artInside = 0;
    for (let y = 0; y < n; y += 2) for (let x = 0; x < n; x += 2) {
      const i = (y * n + x) * 4, [r, gr, b, a] = [d[i], d[i + 1], d[i + 2], d[i + 3]];
      if (a < 255) holes++;
      // The backdrop is a dark blue; the blocks are bright.
      const art = Math.max(r, gr, b) > 120 || r > b || gr > b;
      const far = Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) > n * 0.4;
      if (art && far) artOutside++;
      if (art && !far) artInside++;
    }
    return { size: [img.width, img.height], holes, artOutside, artInside };
  })()`);
  expect(found.size).toEqual([512, 512]);
  expect(found.holes, 'opaque to every edge').toBe(0);
  expect(found.artOutside, 'no art outside the safe circle').toBe(0);
  expect(found.artInside, 'the blocks inside it').toBeGreaterThan(10000);
});
