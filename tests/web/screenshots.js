// The README's pictures of the page: a desktop-sized window and a phone held
// upright with the on-screen controls, the main menu after a second of play.
//
//   node tests/web/screenshots.js [SITE] [FOLDER]   (default build-web/site, docs)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Serve } = require('./static_server');
const { LaunchChromium, kPhone } = require('./chromium');

const site = process.argv[2] || 'build-web/site';
const folder = process.argv[3] || 'docs';

(async () => {
  const server = await Serve({ '/': site }, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-shots-'));
  const browser = await LaunchChromium(profile);
  const shots = [
    ['web-desktop.png', (page) => page.setViewport({ width: 1280, height: 800 })],
    ['web-phone.png', (page) => page.emulate(Object.assign({}, kPhone, { viewport: Object.assign({}, kPhone.viewport, { deviceScaleFactor: 2 }) }))],
  ];
  for (const [name, setUp] of shots) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await setUp(page);
    await page.goto(url);
    await page.waitForFunction('window.pelko.frame >= 32', { timeout: 60000 });
    await page.screenshot({ path: path.join(folder, name) });
    console.log('wrote ' + path.join(folder, name));
    await context.close();
  }
  await browser.close();
  server.close();
  fs.rmSync(profile, { recursive: true, force: true });
})().catch((error) => {
  console.error('screenshots: ' + (error.stack || error));
  process.exit(1);
});
