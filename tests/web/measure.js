// Figures of the web build: the bytes of each static file and the time from
// the page's navigation start to its first menu frame, over several fresh
// loads in headless Chromium (a new profile each, nothing cached).
//
//   node tests/web/measure.js [SITE] [LOADS]   (default build-web/site, 7)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Serve } = require('./static_server');
const { LaunchChromium } = require('./chromium');

const site = process.argv[2] || 'build-web/site';
const loads = Number(process.argv[3] || 7);

(async () => {
  let total = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const size = fs.statSync(path.join(site, name)).size;
    total += size;
    console.log(`${name.padEnd(18)} ${String(size).padStart(8)} bytes`);
  }
  console.log(`${'all'.padEnd(18)} ${String(total).padStart(8)} bytes (${(total / 1048576).toFixed(2)} MiB)`);
  const server = await Serve({ '/': site }, 0);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-measure-'));
    const browser = await LaunchChromium(profile);
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 800 });
    await page.goto(url);
    await page.waitForFunction('window.pelko && window.pelko.firstFrameMs !== null', { timeout: 60000 });
    times.push(await page.evaluate('window.pelko.firstFrameMs'));
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  server.close();
  times.sort((a, b) => a - b);
  console.log(`first menu frame after navigation start, ${loads} fresh loads: median ${Math.round(times[times.length >> 1])} ms, ` +
    `min ${Math.round(times[0])} ms, max ${Math.round(times[times.length - 1])} ms`);
})().catch((error) => {
  console.error('measure: ' + (error.stack || error));
  process.exit(1);
});
