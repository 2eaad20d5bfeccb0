// Figures of the web page in headless Chromium, in one run: the main
// thread's CPU time per second (the DevTools protocol's ThreadTime: CPU, not
// wall time, so that a busy machine stretches it less) in the menu and in play, beside a floor page that only puts a changing
// 176 x 220 picture into a canvas at the same CSS size 32 times a second;
// the site's bytes, raw and gzipped; and the time from navigation start to
// the first menu frame over fresh loads (a new profile each, nothing cached),
// each load followed by one of a bare page that puts a single picture into
// a canvas as it opens (the floor of that: its first picture).
// Prints name=value lines. Never fails on a figure.
//
//   node benchmarks/web_bench.js SITE [SECONDS] [LOADS] [PART]   (defaults 10, 5, all)
//   PART: start (the loads only), busy (the bytes and the busy times only), all
//
// The browser comes from tests/web/chromium.js (Debian's Chromium through
// puppeteer-core), the server from tests/web/static_server.js.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { Serve } = require('../tests/web/static_server');
const { LaunchChromium } = require('../tests/web/chromium');

const site = process.argv[2];
const seconds = Number(process.argv[3] || 10);
const loads = Number(process.argv[4] || 5);
const part = process.argv[5] || 'all';
if (!site || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('usage: node benchmarks/web_bench.js SITE [SECONDS] [LOADS] [start|busy|all]');
  process.exit(2);
}
const kViewport = { width: 1024, height: 800 };

// The floor: the same picture size and CSS size as the game's canvas, a new
// picture every 31.25 ms, and nothing else.
const kFloorPage = `<!doctype html><meta charset="utf-8"><title>floor</title>
<style>html,body{margin:0;background:#000}canvas{image-rendering:pixelated;display:block;margin:0 auto}</style>
<canvas id="c" width="176" height="220"></canvas>
<script>
'use strict';
var canvas = document.getElementById('c');
canvas.style.width = (new URLSearchParams(location.search).get('w') || '528') + 'px';
var context = canvas.getContext('2d', { alpha: false });
var image = context.createImageData(176, 220);
var pixels = new Uint32Array(image.data.buffer);
var frame = 0;
window.floorFrames = 0;
setInterval(function () {
  for (var i = 0; i < pixels.length; ++i) pixels[i] = 0xFF000000 | ((i + frame) * 2654435761 >>> 8);
  context.putImageData(image, 0, 0);
  ++frame;
  ++window.floorFrames;
}, 31.25);
</script>`;

// The floor of the start: a page of the same viewport that puts one
// picture into a canvas of the game's size as soon as its script runs.
const kBarePage = `<!doctype html><meta charset="utf-8"><title>bare</title>
<style>html,body{margin:0;background:#000}canvas{image-rendering:pixelated;display:block;margin:0 auto;width:528px}</style>
<canvas id="c" width="176" height="220"></canvas>
<script>
'use strict';
var context = document.getElementById('c').getContext('2d', { alpha: false });
var image = context.createImageData(176, 220);
var pixels = new Uint32Array(image.data.buffer);
for (var i = 0; i < pixels.length; ++i) pixels[i] = 0xFF000000 | (i * 2654435761 >>> 8);
context.putImageData(image, 0, 0);
window.firstPictureMs = performance.now();
</script>`;

function Median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[(sorted.length - 1) >> 1];
}

async function ThreadMs(session) {
  const { metrics } = await session.send('Performance.getMetrics');
  return metrics.find((m) => m.name === 'ThreadTime').value * 1000;
}

// Main-thread CPU milliseconds per second over the measuring time.
async function BusyPerSecond(page, session) {
  const before = await ThreadMs(session);
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const after = await ThreadMs(session);
  return (after - before) / ((Date.now() - started) / 1000);
}

async function Wait(page, condition, what) {
  try {
    await page.waitForFunction(condition, { timeout: 60000, polling: 50 });
  } catch (error) {
    throw new Error('timed out waiting for ' + what);
  }
}

(async () => {
  // Bytes of the site as served, and gzipped at the highest level.
  let raw = 0;
  let gzipped = 0;
  for (const name of fs.readdirSync(site).sort()) {
    const file = path.join(site, name);
    if (!fs.statSync(file).isFile()) continue;
    const bytes = fs.readFileSync(file);
    raw += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  if (part !== 'start') {
    console.log(`web_bytes=${raw}`);
    console.log(`web_gzip_bytes=${gzipped}`);
  }

  const floorFolder = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-floor-'));
  fs.writeFileSync(path.join(floorFolder, 'floor.html'), kFloorPage);
  fs.writeFileSync(path.join(floorFolder, 'bare.html'), kBarePage);
  const server = await Serve({ '/': site, '/floor/': floorFolder }, 0);
  const base = `http://127.0.0.1:${server.address().port}`;
  const profiles = [];
  const NewBrowser = async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-webbench-'));
    profiles.push(profile);
    return LaunchChromium(profile);
  };
  try {
    // The first menu frame, over fresh loads, each beside a bare page's
    // first picture.
    const times = [];
    const bareTimes = [];
    for (let i = 0; i < (part === 'busy' ? 0 : loads); ++i) {
      for (const bare of [false, true]) {
        const browser = await NewBrowser();
        const page = await browser.newPage();
        await page.setViewport(kViewport);
        if (bare) {
          await page.goto(base + '/floor/bare.html');
          await Wait(page, 'window.firstPictureMs !== undefined', 'the bare page\'s picture');
          bareTimes.push(await page.evaluate('window.firstPictureMs'));
        } else {
          await page.goto(base + '/index.html');
          await Wait(page, 'window.pelko && window.pelko.firstFrameMs !== null', 'the first menu frame');
          times.push(await page.evaluate('window.pelko.firstFrameMs'));
        }
        await browser.close();
      }
    }
    if (part !== 'busy') {
      console.log(`web_first_menu_frame_ms=${Median(times).toFixed(0)}`);
      console.log(`web_first_menu_frame_min_ms=${Math.min(...times).toFixed(0)}`);
      console.log(`web_bare_first_picture_ms=${Median(bareTimes).toFixed(0)}`);
      console.log(`web_bare_first_picture_min_ms=${Math.min(...bareTimes).toFixed(0)}`);
      console.log(`web_first_menu_frame_x_bare=${(Median(times) / Median(bareTimes)).toFixed(2)}`);
    }
    if (part === 'start') return;

    // Busy time: the game's menu and play, and the floor at the game's CSS size.
    const browser = await NewBrowser();
    const page = await browser.newPage();
    await page.setViewport(kViewport);
    const session = await page.target().createCDPSession();
    await session.send('Performance.enable');
    await page.goto(base + '/index.html');
    await Wait(page, 'window.pelko && window.pelko.frame >= 64', 'two seconds of the menu');
    const cssWidth = await page.evaluate(() => parseFloat(document.getElementById('screen').style.width) || 528);
    // What the page does a frame beyond drawing it: opens in the game's file
    // system, readings of the sound level, pictures put on the canvas.
    await page.evaluate(() => {
      const counts = window.benchCounts = { opens: 0, levels: 0, puts: 0 };
      const open = Module.FS.open;
      Module.FS.open = function () { ++counts.opens; return open.apply(this, arguments); };
      const level = AnalyserNode.prototype.getFloatTimeDomainData;
      AnalyserNode.prototype.getFloatTimeDomainData = function () { ++counts.levels; return level.apply(this, arguments); };
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function () { ++counts.puts; return put.apply(this, arguments); };
    });
    const Counted = () => page.evaluate('[window.pelko.frame, window.benchCounts.opens, window.benchCounts.levels, window.benchCounts.puts]');
    const PerFrame = (before, after) => {
      const frames = Math.max(1, after[0] - before[0]);
      return [1, 2, 3].map((i) => (after[i] - before[i]) / frames);
    };
    const menuBefore = await Counted();
    const menu = await BusyPerSecond(page, session);
    const menuWork = PerFrame(menuBefore, await Counted());
    const menuFrames = await page.evaluate('window.pelko.frame');
    await page.keyboard.press('Enter');  // the menu starts on PLAY GAME
    // Two seconds in: the sound's start at the first key is not measured.
    await Wait(page, `window.pelko.frame >= ${menuFrames + 64}`, 'two seconds of play');
    const playFrom = await page.evaluate('window.pelko.frame');
    const playBefore = await Counted();
    const play = await BusyPerSecond(page, session);
    const playWork = PerFrame(playBefore, await Counted());
    const playTo = await page.evaluate('window.pelko.frame');
    await page.close();

    const floorPage = await browser.newPage();
    await floorPage.setViewport(kViewport);
    const floorSession = await floorPage.target().createCDPSession();
    await floorSession.send('Performance.enable');
    await floorPage.goto(`${base}/floor/floor.html?w=${cssWidth}`);
    await Wait(floorPage, 'window.floorFrames >= 64', 'two seconds of the floor page');
    const floor = await BusyPerSecond(floorPage, floorSession);
    await browser.close();

    console.log(`web_canvas_css_px=${cssWidth}`);
    console.log(`web_play_frames_per_s=${((playTo - playFrom) / seconds).toFixed(1)}`);
    console.log(`web_floor_busy_ms_per_s=${floor.toFixed(2)}`);
    console.log(`web_menu_busy_ms_per_s=${menu.toFixed(2)}`);
    console.log(`web_play_busy_ms_per_s=${play.toFixed(2)}`);
    console.log(`web_menu_x_floor=${(menu / floor).toFixed(2)}`);
    for (const [phase, work] of [['menu', menuWork], ['play', playWork]]) {
      console.log(`web_${phase}_file_opens_per_frame=${work[0].toFixed(3)}`);
      console.log(`web_${phase}_level_reads_per_frame=${work[1].toFixed(3)}`);
      console.log(`web_${phase}_canvas_puts_per_frame=${work[2].toFixed(3)}`);
    }
    console.log(`web_play_x_floor=${(play / floor).toFixed(2)}`);
  } finally {
    server.close();
    for (const profile of profiles) fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(floorFolder, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error('web_bench: ' + (error.stack || error));
  process.exit(1);
});
