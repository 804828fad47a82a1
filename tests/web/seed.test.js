// One rule for a seed in the page's address and in the desktop's --seed: digits only, 0 to 2^64 - 1;
// a seed both take gives the same game.
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { test, expect } = require('./fixtures');

test('seed_rule', async ({ site, page, game }) => {
  const desktop = process.env.TILORA_DESKTOP;
  expect(desktop && fs.existsSync(desktop), 'the desktop build (TILORA_DESKTOP)').toBeTruthy();
  const script = 'frames 1\nclick btnClassic\nframes 2\nstate\n';
  const cases = [
    ['0', true], ['18446744073709551615', true], ['00018446744073709551615', true],
    ['18446744073709551616', false], ['99999999999999999999', false], ['-1', false], ['+1', false],
    ['1e3', false], [' 1', false], ['0x10', false], ['', false],
  ];
  for (const [seed, takes] of cases) {
    await test.step(JSON.stringify(seed), async () => {
      const data = fs.mkdtempSync(path.join(os.tmpdir(), 'tilora-seed-'));
      const run = spawnSync(desktop, ['--headless', '--data-dir', data, '--seed', seed], { input: script, encoding: 'utf8' });
      fs.rmSync(data, { recursive: true, force: true });
      expect(run.status, `the desktop: ${run.stderr}`).toBe(takes ? 0 : 2);

      await game.open(site.url(`index.html?driver&seed=${encodeURIComponent(seed)}`));
      if (!takes) {
        await expect(page.locator('#notice'), 'the page refuses it').toContainText('not a whole number from 0 to 18446744073709551615');
        expect(await game.eval('typeof window.Module'), 'and starts nothing').toBe('undefined');
        return;
      }
      await game.started();
      const state = (await game.command(script)).trim();
      expect(JSON.parse(state).tray, 'the same game as the desktop').toEqual(JSON.parse(run.stdout.trim()).tray);
    });
  }
});
