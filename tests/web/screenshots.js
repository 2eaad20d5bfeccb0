// The README's pictures of the page: a desktop-sized window with the legend
// of the keys beside the picture, and a phone with the on-screen controls,
// upright in the main menu and on its side in play, each key captioned, the
// pause menu and its Keys page with a key being moved on a desktop, and,
// given the runner, Watch paused on a run of the runner's.
//
//   node tests/web/screenshots.js [SITE] [FOLDER] [RUNNER DATA]   (default build-web/site, docs)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Serve } = require('./static_server');
const { LaunchChromium, kPhone } = require('./chromium');

const site = process.argv[2] || 'build-web/site';
const folder = process.argv[3] || 'docs';
const [runner, data] = process.argv.slice(4);
const childProcess = require('child_process');
const zlib = require('zlib');

// The runner's short game to a new high score, kept as a run, as a link's run.
function ShortRunLink(scratch) {
  const game = path.join(scratch, 'game');
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(data, sub), path.join(game, sub), { recursive: true });
  const table = Buffer.alloc(200);
  for (let i = 0; i < 10; ++i) {
    table.write('Pelko-Dog', 20 * i, 'latin1');
    table.writeInt32LE(i < 9 ? 30000 : -1, 20 * i + 12);
  }
  fs.writeFileSync(path.join(game, 'Graph', 'highscore.dat'), table);
  fs.mkdirSync(path.join(game, 'runs'));
  childProcess.execFileSync(runner, ['--data', game, '--keys', path.join(__dirname, 'replays', 'new-high-score.keys'),
    '--frames', '700', '--keep-runs', path.join(game, 'runs')], { stdio: 'ignore', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(game, 'user') }) });
  const run = fs.readFileSync(path.join(game, 'runs', fs.readdirSync(path.join(game, 'runs'))[0]));
  return zlib.deflateRawSync(run).toString('base64url');
}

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
    // The Keys page: Left moved to J, and A waiting for its key.
    ['web-keys.png', (page) => page.setViewport({ width: 1280, height: 800 }), async (page) => {
      await page.keyboard.press('F1');
      await page.waitForFunction('window.pelko.keysPage && window.pelko.keysPage.open', { timeout: 60000 });
      await page.click('#pause-keys-table tr[data-key="left"]');
      await page.keyboard.press('j');
      await page.click('#pause-keys-table tr[data-key="a"]');
      await page.waitForFunction('window.pelko.keysPage.waiting === "a"', { timeout: 60000 });
    }],
    // In play: Start on the menu's PLAY GAME, then a second of the game.
    ['web-phone-landscape.png', (page) => page.emulate(Phone(true)), async (page) => {
      await page.tap('.key.start');
      await page.waitForFunction('window.pelko.screen === 0', { timeout: 60000 });
      const frame = await page.evaluate('window.pelko.frame');
      await page.waitForFunction(`window.pelko.frame >= ${frame + 32}`, { timeout: 60000 });
    }],
  ];
  // Watch, paused in play at 2x, its buttons under the picture.
  if (runner) {
    const link = url + '#run=' + ShortRunLink(profile);
    shots.push(['web-watch.png', async (page) => {
      await page.setViewport({ width: 1280, height: 800 });
      await page.evaluateOnNewDocument(`try { if (location.hash) sessionStorage.setItem('pelkodog.watch', location.hash.slice(5)); } catch (e) {}`);
    }, async (page) => {
      await page.keyboard.press('ArrowUp');
      await page.keyboard.press('Space');
      await page.keyboard.press('ArrowRight');
      await page.waitForFunction('window.pelko.watch.paused && !window.pelko.watch.seeking && window.pelko.frame > 161', { timeout: 60000 });
    }, link]);
  }
  for (const [name, setUp, action, address] of shots) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await setUp(page);
    await page.goto(address || url);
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
