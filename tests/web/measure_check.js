// Figures of a link's check in the web page: a run of FRAMES frames (the dog
// stands, then walks into the spiders; the longest link the page takes holds
// some 1,340,000), made by the runner, opened as a link in headless Chromium.
// Prints the link's length, the time to the verdict (page load included) and
// the longest task the page's main thread ran meanwhile (the Long Tasks API:
// only tasks over 50 ms are seen), and how long its tasks took in all.
//
//   node tests/web/measure_check.js RUNNER DATA [SITE] [FRAMES]
//        (default build-web/site, 1,330,000 frames)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { KeepLongRun } = require('./long_run');
const { Serve } = require('./static_server');
const { LaunchChromium } = require('./chromium');

const [runnerPath, dataFolder] = process.argv.slice(2);
const site = process.argv[4] || 'build-web/site';
const standing = Number(process.argv[5] || 1330000);
if (!runnerPath || !dataFolder) {
  console.error('usage: node tests/web/measure_check.js RUNNER DATA [SITE] [FRAMES]');
  process.exit(2);
}

// A run of about frames frames, as the runner keeps it.
function LongRun(folder, frames) {
  const table = Buffer.alloc(200);
  for (let i = 0; i < 10; ++i) {
    table.write('Pelko-Dog', 20 * i, 'latin1');
    table.writeInt32LE(i < 9 ? 30000 : -1, 20 * i + 12);
  }
  return KeepLongRun(runnerPath, dataFolder, folder, table, frames);
}

(async () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-measure-check-'));
  const text = LongRun(scratch, standing);
  const data = zlib.deflateRawSync(Buffer.from(text, 'latin1')).toString('base64url');
  const server = await Serve({ '/': site }, 0);
  const browser = await LaunchChromium(path.join(scratch, 'profile'));
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(() => {
    window.longestTask = 0;
    window.longTasks = 0;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        window.longestTask = Math.max(window.longestTask, entry.duration);
        ++window.longTasks;
      }
    }).observe({ type: 'longtask', buffered: true });
  });
  const session = await page.target().createCDPSession();
  await session.send('Performance.enable');
  const TaskSeconds = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const started = Date.now();
  await page.goto(`http://127.0.0.1:${server.address().port}/index.html#run=${data}`);
  await page.waitForFunction('window.pelko && window.pelko.run.verdict !== null', { timeout: 600000, polling: 100 });
  const checkMs = Date.now() - started;
  const busyMs = (await TaskSeconds()) * 1000;
  const found = await page.evaluate(() => ({ verdict: window.pelko.run.verdict, longest: window.longestTask,
    count: window.longTasks }));
  await browser.close();
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
  console.log(`link of ${data.length} characters: "${found.verdict}"`);
  console.log(`checked in ${checkMs} ms (page load included); main thread: ${found.count} tasks over 50 ms, ` +
    `the longest ${Math.round(found.longest)} ms; busy ${Math.round(busyMs)} ms in all (${Math.round(100 * busyMs / checkMs)}%)`);
})().catch((error) => {
  console.error('measure_check: ' + (error.stack || error));
  process.exit(1);
});
