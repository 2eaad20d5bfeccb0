// The README's pictures of the page: a desktop-sized window with the legend
// of the keys beside the picture, and a phone with the on-screen controls,
// upright in the main menu and on its side in play, each key captioned, and
// the pause menu on a desktop.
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

// The phone at 2 device pixels a CSS pixel (smaller files), upright or on its side.
function Phone(landscape) {
  const viewport = Object.assign({}, kPhone.viewport, { deviceScaleFactor: 2 });
  if (landscape) Object.assign(viewport, { width: kPhone.viewport.height, height: kPhone.viewport.width, isLandscape: true });
  return Object.assign({}, kPhone, { viewport });
}

(async () => {
  const server = await Serve({ '/': site }, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-shots-'));
  const browser = await LaunchChromium(profile);
  const shots = [
    ['web-desktop.png', (page) => page.setViewport({ width: 1280, height: 800 }), null],
    ['web-phone.png', (page) => page.emulate(Phone(false)), null],
    // The pause menu over the main menu, its legend beside it.
    ['web-pause-menu.png', (page) => page.setViewport({ width: 1280, height: 800 }), async (page) => {
      await page.keyboard.press('p');
      await page.waitForFunction('window.pelko.pauseMenu.open', { timeout: 60000 });
    }],
    // In play: Start on the menu's PLAY GAME, then a second of the game.
    ['web-phone-landscape.png', (page) => page.emulate(Phone(true)), async (page) => {
      await page.tap('.key.start');
      await page.waitForFunction('window.pelko.screen === 0', { timeout: 60000 });
      const frame = await page.evaluate('window.pelko.frame');
      await page.waitForFunction(`window.pelko.frame >= ${frame + 32}`, { timeout: 60000 });
    }],
  ];
  for (const [name, setUp, action] of shots) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await setUp(page);
    await page.goto(url);
    await page.waitForFunction('window.pelko.frame >= 32', { timeout: 60000 });
    if (action) await action(page);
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
