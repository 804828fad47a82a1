// The browser tests: Playwright driving Debian's Chromium (no browser of its own), headless,
// against the site served on 127.0.0.1. CTest runs each case on its own (tests/CMakeLists.txt);
// a failing case leaves its trace and screenshots in TILORA_WEB_RESULTS.
const { defineConfig } = require('@playwright/test');
const { execFileSync } = require('child_process');

function chromium() {
  if (process.env.TILORA_CHROMIUM) return process.env.TILORA_CHROMIUM;
  try {
    return execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  } catch (e) {
    throw new Error('no chromium on PATH: run tools/setup.sh --web');
  }
}

module.exports = defineConfig({
  testDir: __dirname,
  testMatch: '*.test.js',
  outputDir: process.env.TILORA_WEB_RESULTS || `${__dirname}/../../build/web-results`,
  timeout: 240000,
  expect: { timeout: 30000 },  // generous: a loaded machine starts a page slowly
  workers: 1,
  retries: 0,
  reporter: [['list']],
  use: {
    browserName: 'chromium',
    // The trace's DOM snapshots would run as user gestures (the page could then play sound without
    // a touch): its screenshots and actions only.
    trace: { mode: 'retain-on-failure', snapshots: false, screenshots: true, sources: true },
    screenshot: 'only-on-failure',
    launchOptions: {
      executablePath: chromium(),
      args: [
        '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
        '--disable-background-networking', '--disable-component-update',
        // What a phone browser applies: sound only after a gesture on the page.
        '--autoplay-policy=document-user-activation-required',
        // Nothing but the loopback server resolves.
        '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1',
      ],
    },
  },
});
