// The web build in a real browser: Debian's Chromium, headless, driven by
// puppeteer-core, against build-web/site served on a free loopback port. Each
// case runs in a browser context of its own (its own storage); the pictures
// and hashes are checked against the headless runner's.
//
//   node tests/web/browser_test.js SITE RUNNER DATA [REPLAY_FOLDER...]
//
// SITE: build-web/site; RUNNER: pelkodog-headless; DATA: the folder with the
// Graph/ and Sound/ the site was packed from; each REPLAY_FOLDER's *.keys
// (recordings or key scripts) are replayed in the page and in the runner.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const childProcess = require('child_process');
const { kPhone } = require('./chromium');
const { Main, MakeWaitFor, NoProblems, Status } = require('./cases');

const [site, runnerPath, dataFolder, ...replayFolders] = process.argv.slice(2);
if (!site || !runnerPath || !dataFolder) {
  console.error('usage: node tests/web/browser_test.js SITE RUNNER DATA [REPLAY_FOLDER...]');
  process.exit(2);
}
// A wait for a state of the page: long enough for a busy two-core machine,
// short enough that a case whose page has stopped fails within seconds.
const kWait = 15000;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-web-'));
const WaitFor = MakeWaitFor(scratch, kWait);
const replayRoot = path.join(scratch, 'replays');
fs.mkdirSync(replayRoot);

// --- the runner --------------------------------------------------------------

// The start tick a recording's header names, else the runner's default.
function StartTickOf(text) {
  const found = /^\s*#\s*start-tick\s+(\d+)\s*$/m.exec(text);
  return found ? Number(found[1]) : 100000;
}

let runs = 0;
// Runs the runner on a fresh copy of the data (with table, 200 bytes, as its
// high-score file when given): the trace's frame hashes and the shots as PNG bytes.
function RunRunner({ keys = '', startTick = 100000, frames, shots = [], table = null }) {
  const folder = path.join(scratch, 'run' + ++runs);
  fs.mkdirSync(folder);
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
  fs.rmSync(path.join(folder, 'Graph', 'highscore.dat'), { force: true });
  if (table) fs.writeFileSync(path.join(folder, 'Graph', 'highscore.dat'), table);
  fs.writeFileSync(path.join(folder, 'keys.txt'), keys);
  const args = ['--data', folder, '--keys', path.join(folder, 'keys.txt'), '--start-tick', String(startTick),
    '--frames', String(frames), '--trace', path.join(folder, 'trace.jsonl')];
  for (const frame of shots) args.push('--shot', `${frame}:${path.join(folder, 'shot' + frame + '.png')}`);
  const result = childProcess.spawnSync(runnerPath, args, {
    encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'user-data') }) });
  if (result.status !== 0) throw new Error('runner failed: ' + result.stdout + result.stderr);
  const hashes = fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').trim().split('\n')
    .map((line) => JSON.parse(line).frameHash >>> 0);
  const pictures = {};
  for (const frame of shots) pictures[frame] = fs.readFileSync(path.join(folder, 'shot' + frame + '.png')).toString('base64');
  return { hashes, pictures };
}

// --- the browser -------------------------------------------------------------

let browser = null;
let baseUrl = '';

async function OpenPage(context, { url = '', viewport = { width: 1024, height: 800 }, emulate = null } = {}) {
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  page.on('requestfailed', (request) => {
    // A reload cuts off what the old page still fetched (its icon, say).
    if (request.failure() && request.failure().errorText === 'net::ERR_ABORTED') return;
    page.problems.push('request failed: ' + request.url() + ' ' + (request.failure() || {}).errorText);
  });
  if (emulate) await page.emulate(emulate); else await page.setViewport(viewport);
  await page.goto(baseUrl + 'index.html' + url, { waitUntil: 'load' });
  return page;
}

// Lets the page draw n more times: a bounded look, not a condition.
function AnimationFrames(page, n) {
  return page.evaluate((count) => new Promise((resolve) => {
    const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}

// Compares the canvas, rows from..to-1 without the rows in skip, with a PNG
// of the runner's: the number of pixels that differ and the first of them.
function CompareCanvas(page, pngBase64, from = 0, to = 220, skip = [0, 0]) {
  return page.evaluate(async (png, from, to, skipFrom, skipTo) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const scratch = document.createElement('canvas');
    scratch.width = 176;
    scratch.height = 220;
    const scratchContext = scratch.getContext('2d');
    scratchContext.drawImage(bitmap, 0, 0);
    const want = scratchContext.getImageData(0, 0, 176, 220).data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 0, 176, 220).data;
    let differing = 0;
    let first = null;
    for (let y = from; y < to; ++y) {
      if (y >= skipFrom && y < skipTo) continue;
      for (let x = 0; x < 176; ++x) {
        const i = 4 * (y * 176 + x);
        if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) {
          if (!first) first = { x, y, want: [want[i], want[i + 1], want[i + 2]], have: [have[i], have[i + 1], have[i + 2]] };
          ++differing;
        }
      }
    }
    return { differing, first };
  }, pngBase64, from, to, skip[0], skip[1]);
}

// Waits until the canvas shows the picture in the given rows.
async function WaitForPicture(page, pngBase64, what, from, to, skip, timeout = kWait) {
  const deadline = Date.now() + timeout;
  let last = null;
  while (Date.now() < deadline) {
    last = await CompareCanvas(page, pngBase64, from, to, skip);
    if (last.differing === 0) return;
    await AnimationFrames(page, 2);
  }
  throw new Error(what + ' never showed: ' + JSON.stringify(last));
}

// Waits until the page's level meter reads silence for a stretch of at
// least 100 ms and 10 drawn frames; its peak is 0 when this returns.
async function WaitForQuiet(page, timeout = kWait) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    await page.evaluate('window.pelko.audio.peak = 0');
    await Promise.all([AnimationFrames(page, 10), new Promise((resolve) => setTimeout(resolve, 100))]);
    if ((await Status(page, 'audio.peak')) === 0) return;
  }
  throw new Error('the sound never went quiet: peak ' + (await Status(page, 'audio.peak')));
}

// Waits until two frames in a row show the same picture on the canvas: on a
// screen with nothing animated, the moment its highlight stands still.
async function WaitForStillPicture(page, what) {
  await page.evaluate('window.lastShown = null');
  await WaitFor(page, `(() => {
    const pixels = document.getElementById('screen').getContext('2d').getImageData(0, 0, 176, 220).data;
    let sum = 0;
    for (let i = 0; i < pixels.length; ++i) sum = (Math.imul(sum, 31) + pixels[i]) | 0;
    const now = { frame: window.pelko.frame, sum };
    const last = window.lastShown;
    if (!last || now.frame !== last.frame) window.lastShown = now;
    return !!last && now.frame === last.frame + 1 && now.sum === last.sum;
  })()`, what);
}

// Waits until rows from..to-1 of the canvas no longer show the runner's picture.
async function WaitForChange(page, pngBase64, from, to, what, timeout = kWait) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if ((await CompareCanvas(page, pngBase64, from, to)).differing > 0) return;
    await AnimationFrames(page, 1);
  }
  throw new Error(what + ' never showed');
}

async function Tap(page, key) {
  await page.keyboard.press(key);  // down and up at once: shorter than a frame
}

// The last frame a script or recording names, in an event or a hash line.
function LastFrameOf(text) {
  return Math.max(0, ...text.split('\n').map((line) => {
    const hashLine = /^\s*#\s*frame\s+(\d+)\s+hash/.exec(line);
    if (hashLine) return Number(hashLine[1]);
    const event = /^\s*(\d+)\s/.exec(line);
    return event ? Number(event[1]) : 0;
  }));
}

// Waits for condition while the page keeps making progress (progress, an
// expression of the page, keeps changing): a long run is given the time it
// needs, a stalled one fails within kWait of its last step.
async function WaitWhileProgressing(page, condition, progress, what) {
  for (;;) {
    const before = await page.evaluate(progress);
    try {
      await page.waitForFunction(`(${condition}) || (${progress}) !== ${JSON.stringify(before)}`,
        { timeout: kWait, polling: 20 });
    } catch (error) {
      await WaitFor(page, condition, what + ' (stalled at ' + before + ')', 1);
    }
    if (await page.evaluate(condition)) return;
  }
}

// Replays text in the page as fast as it goes, until frames frames have run
// (or the game ended; with frames null, until the game ended): every frame's
// hash and the hash lines checked.
async function ReplayInPage(context, name, text, frames) {
  fs.writeFileSync(path.join(replayRoot, name), text);
  const page = await OpenPage(context, { url: '?replay=replays/' + encodeURIComponent(name) + '&fast' });
  await WaitWhileProgressing(page, frames === null ? 'window.pelko.ended' : `window.pelko.ended || (window.pelko.hashes || []).length >= ${frames}`,
    'window.pelko.frame', 'the replay of ' + name);
  if (frames === null) frames = 0;
  const result = await page.evaluate(() => ({ hashes: window.pelko.hashes, checks: window.pelko.checks, mismatch: window.pelko.mismatch,
    verdict: window.pelko.verdict, notice: document.getElementById('notice').textContent }));
  if (result.hashes.length < frames) throw new Error(`${name}: the page ran ${result.hashes.length} frames, not ${frames}`);
  NoProblems(page);
  await page.close();
  return result;
}

// replays/long.keys: turns on every frame, as many as fit in 4 MB, the
// longest replay the page takes.
function WriteLongReplay() {
  const lines = [];
  let size = 0;
  for (let frame = 0; size < 4 * 1024 * 1024 - 64; ++frame) {
    const line = `${frame} ${frame % 2 ? 'up' : 'down'} left\n`;
    lines.push(line);
    size += line.length;
  }
  fs.writeFileSync(path.join(replayRoot, 'long.keys'), lines.join(''));
}

// replays/dense.keys: as many of the shortest event lines as fit in 4 MB,
// all on frame 0: its events alone need more memory than the game starts
// with, so a game that may not grow its memory stops while reading it.
function WriteDenseReplay() {
  const line = '0 up a\n';
  fs.writeFileSync(path.join(replayRoot, 'dense.keys'), line.repeat(Math.floor((4 * 1024 * 1024 - 64) / line.length)));
}

// --- the cases ---------------------------------------------------------------

const figures = {};

// The runner's picture of the high-score table (the default table unless
// given), reached from the menu by Down and Start; rows 18-33 (the
// flickering top entry) differ from frame to frame.
const kTopEntryRows = [18, 34];
function TablePicture(table = null) {
  const run = RunRunner({ keys: '0 down down\n1 up down\n3 down start\n4 up start\n', frames: 12, shots: [10], table });
  return run.pictures[10];
}

const cases = {
  async 'the menu equals the runner\'s frame, and P pauses with the tick standing still'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 40', 'forty menu frames');
    figures.firstFrameMs = await Status(page, 'firstFrameMs');
    await Tap(page, 'p');
    await WaitFor(page, 'window.pelko.paused', 'the pause');
    const frame = await Status(page, 'frame');
    const tick = await Status(page, 'tick');
    const runningMs = (await Status(page, 'pausedAt')) - (await Status(page, 'shownAt'));
    const startTick = await Status(page, 'firstTick');
    const run = RunRunner({ startTick, frames: frame + 1, shots: [frame] });
    const compared = await CompareCanvas(page, run.pictures[frame]);
    if (compared.differing) throw new Error(`frame ${frame} differs from the runner's: ${JSON.stringify(compared)}`);
    if ((await Status(page, 'hash')) !== run.hashes[frame]) throw new Error('the frame hash differs from the runner\'s');
    if (!(await page.$eval('#paused', (e) => !e.hidden))) throw new Error('no PAUSED over the picture');
    await AnimationFrames(page, 20);
    if ((await Status(page, 'frame')) !== frame) throw new Error('a frame started while paused');
    await Tap(page, 'p');
    await WaitFor(page, `window.pelko.frame > ${frame}`, 'the game to go on');
    // The tick count took up where it stood: the next frame came 31 ms (of
    // the tick count) after the pause began, or at once if that was due
    // already (the first key may hold the page up while it starts the sound).
    const after = await page.evaluate(`window.pelko.frame === ${frame + 1} ? window.pelko.tick : null`);
    if (after !== null && after - tick > Math.max(runningMs, 31) + 100)
      throw new Error(`the tick count ran on while paused (${tick} -> ${after}, ${Math.round(runningMs)} ms running before the pause)`);
    // Keys the game uses never reach the browser's own handling (scrolling).
    await page.evaluate(() => {
      window.keptFromBrowser = [];
      window.addEventListener('keydown', (event) => window.keptFromBrowser.push(event.key + ':' + event.defaultPrevented));
    });
    for (const key of ['ArrowDown', 'ArrowUp', 'Space', 'PageDown']) await Tap(page, key);
    const kept = await page.evaluate('window.keptFromBrowser.join(" ")');
    if (kept !== 'ArrowDown:true ArrowUp:true  :true PageDown:false') throw new Error('keys kept from the browser: ' + kept);
    NoProblems(page);
  },

  async 'each replay gives the runner\'s frame hashes'(context) {
    const files = [];
    for (const folder of replayFolders) {
      if (!fs.existsSync(folder)) continue;
      for (const name of fs.readdirSync(folder).filter((n) => /\.(keys|rec)$/.test(n)).sort()) files.push(path.join(folder, name));
    }
    if (files.length === 0) throw new Error('no replays found in ' + replayFolders.join(', '));
    for (const file of files) {
      const text = fs.readFileSync(file, 'utf8');
      const frames = LastFrameOf(text) + 32;
      const run = RunRunner({ keys: text, startTick: StartTickOf(text), frames });
      const result = await ReplayInPage(context, path.basename(file), text, run.hashes.length);
      for (let frame = 0; frame < run.hashes.length; ++frame)
        if (result.hashes[frame] !== run.hashes[frame]) throw new Error(`${path.basename(file)}: frame ${frame} differs from the runner's`);
      if (result.mismatch) throw new Error(`${path.basename(file)}: the hash line of frame ${result.mismatch.frame} does not match`);
      // Every hash line the file holds was checked in the page.
      const hashLines = text.split('\n').filter((line) => /^\s*#\s*frame\s+\d+\s+hash\s/.test(line)).length;
      if (result.checks.length !== hashLines)
        throw new Error(`${path.basename(file)}: the page checked ${result.checks.length} of its ${hashLines} hash lines`);
      console.log(`   ${path.basename(file)}: ${run.hashes.length} frames equal to the runner's` +
        (result.checks.length ? `, ${result.checks.length} hash lines matched` : ''));
    }
  },

  async 'a recording\'s header gives the start tick and the table, and its hash lines are checked'(context) {
    // A recording as the desktop writes one: the version, the start tick, the
    // starting table in hex, the keys, and every 256 frames the frame's hash.
    const script = fs.readFileSync(path.join(__dirname, 'replays', 'new-high-score.keys'), 'utf8');
    const table = OutOfReachTable();
    const run = RunRunner({ keys: script, startTick: 300000, frames: 700, table });
    const events = script.split('\n').filter((line) => /^\d/.test(line));
    const hashLines = [0, 256, 512].map((frame) => `# frame ${frame} hash ${run.hashes[frame]}`);
    const recording = ['# pelkodog 1.0.0', '# start-tick 300000', '# high-scores ' + table.toString('hex'), '# a comment of some other kind',
      ...events.slice(0, 10), hashLines[0], hashLines[1], ...events.slice(10), hashLines[2]].join('\n') + '\n';
    const good = await ReplayInPage(context, 'recorded.keys', recording, 700);
    for (let frame = 0; frame < 700; ++frame)
      if (good.hashes[frame] !== run.hashes[frame]) throw new Error(`frame ${frame} differs from the runner's`);
    if (good.checks.length !== 3 || good.mismatch) throw new Error('hash lines: ' + JSON.stringify(good.checks));
    // The verdict is on the page in words: every hash matched, the first
    // frame that differs, or a recording that goes on past the game's end.
    if (!good.verdict || !good.verdict.ok || good.notice !== 'Replay: every frame hash matched (3 hash lines, to frame 512)')
      throw new Error('the good replay\'s verdict: ' + good.notice);
    const tampered = recording.replace(hashLines[1], `# frame 256 hash ${(run.hashes[256] ^ 1) >>> 0}`);
    const bad = await ReplayInPage(context, 'tampered.keys', tampered, 300);
    if (!bad.mismatch || bad.mismatch.frame !== 256) throw new Error('the tampered hash line passed: ' + JSON.stringify(bad.checks));
    if (bad.verdict.ok || !/^Replay: frame 256 differs from the recording \(hash \d+, recorded \d+\)$/.test(bad.notice))
      throw new Error('the tampered replay\'s verdict: ' + bad.notice);
    const beyond = recording.replace(hashLines[2], hashLines[2] + '\n520 close\n# frame 600 hash 12345');
    const ended = await ReplayInPage(context, 'beyond.keys', beyond, null);
    if (ended.verdict.ok || ended.notice !== `Replay: the game ended after ${ended.hashes.length} frames, the recording goes on to frame 600`)
      throw new Error('the replay whose hash line lies past the end: ' + ended.notice);
    // Not a key script at all: the page says why and plays nothing.
    fs.writeFileSync(path.join(replayRoot, 'nonsense.keys'), '0 jump start\n');
    const page = await OpenPage(context, { url: '?replay=replays/nonsense.keys' });
    await WaitFor(page, 'window.pelko.ended', 'the refused replay');
    const said = await page.$eval('#message-text', (e) => e.textContent);
    if (!/line 1/.test(said) || (await Status(page, 'frame')) !== -1) throw new Error('the refused replay says: ' + said);
  },

  async 'the page reads a recording as the desktop and the runner do: a malformed fact or other rules are refused'(context) {
    const cases = [
      ['hex-tick.keys', '# start-tick 0x10\n0 down start\n', /line 1/],
      ['other-rules.keys', '# start-tick 5\n# behaviour 2\n0 down start\n', /behaviour 2; this game plays behaviour 1/],
    ];
    for (const [name, text, expected] of cases) {
      fs.writeFileSync(path.join(replayRoot, name), text);
      const page = await OpenPage(context, { url: '?replay=replays/' + name });
      await WaitFor(page, 'window.pelko.ended', 'the refused replay ' + name);
      const said = await page.$eval('#message-text', (e) => e.textContent);
      if (!expected.test(said) || (await Status(page, 'frame')) !== -1) throw new Error(name + ': the page says: ' + said);
      await page.close();
    }
  },

  async 'a replay that is too large or not beside the page is refused with a line, before it is played'(context) {
    fs.writeFileSync(path.join(replayRoot, 'huge.keys'), Buffer.alloc(4 * 1024 * 1024 + 1, '#'));
    const beside = /only a file beside the page is played/;
    const refusals = [
      ['replays/huge.keys', /^Cannot read the replay replays\/huge.keys: larger than the limit of 4 MB$/],
      ['replays/missing.keys', /^Cannot read the replay replays\/missing.keys: 404/],
      ['data:text/plain,0 close', beside],
      ['https://example.com/game.keys', beside],
      ['//example.com/game.keys', beside],
      ['/replays/huge.keys', beside],
      ['../replays/huge.keys', beside],
      ['replays/%2e%2e/huge.keys', beside],
      ['javascript:alert(1)', beside],
      // A name of megabytes is quoted short.
      ['replays/' + 'a'.repeat(10000) + '.keys', /^Cannot read the replay replays\/a{52}\.\.\.: 4\d\d/],
      ['<b>' + 'a'.repeat(10000), /^Cannot play the replay <b>a{57}\.\.\.: only a file beside/],
    ];
    for (const [name, said] of refusals) {
      const page = await OpenPage(context, { url: '?replay=' + encodeURIComponent(name) });
      await WaitFor(page, 'window.pelko.ended', 'the refusal of ' + name);
      const text = await page.$eval('#message-text', (e) => e.textContent);
      if (!said.test(text)) throw new Error(name + ': the page says ' + JSON.stringify(text));
      if ((await Status(page, 'frame')) !== -1 || (await Status(page, 'aborted')) !== null) throw new Error(name + ': the game ran');
      page.problems = page.problems.filter((problem) => !/404/.test(problem));
      NoProblems(page);
      await page.close();
    }
  },

  async 'a replay just under the limit plays, and one that overfills a frame\'s queue stops with a line'(context) {
    WriteLongReplay();
    const long = await OpenPage(context, { url: '?replay=replays/long.keys&fast' });
    await WaitFor(long, 'window.pelko.frame >= 100 || window.pelko.ended', 'a hundred frames of the long replay');
    if ((await Status(long, 'aborted')) !== null || (await Status(long, 'ended')))
      throw new Error('the long replay stopped: ' + (await long.$eval('#message-text', (e) => e.textContent)));
    figures.longReplayHeapMb = (await long.evaluate('Module.HEAPU8.length')) / (1024 * 1024);
    NoProblems(long);
    await long.close();
    // More key messages in one frame than the window's queue takes.
    fs.writeFileSync(path.join(replayRoot, 'crowded.keys'), '5 down left\n5 up left\n'.repeat(150));
    const crowded = await OpenPage(context, { url: '?replay=replays/crowded.keys&fast' });
    await WaitFor(crowded, 'window.pelko.ended', 'the end of the crowded replay');
    const text = await crowded.$eval('#message-text', (e) => e.textContent);
    if (!/a frame holds more key messages than the window's queue takes/.test(text)) throw new Error('the crowded replay says: ' + text);
    const verdict = await Status(crowded, 'verdict');
    if (!verdict || verdict.ok) throw new Error('the crowded replay\'s verdict: ' + JSON.stringify(verdict));
  },

  async 'a browser without WebAssembly, a game whose code cannot be fetched, and one that stops, each say so on the page'(context) {
    const bare = await context.newPage();
    await bare.evaluateOnNewDocument(() => { delete window.WebAssembly; });
    await bare.goto(baseUrl + 'index.html', { waitUntil: 'load' });
    await WaitFor(bare, '!document.getElementById("message").hidden', 'the line about WebAssembly');
    const bareText = await bare.$eval('#message-text', (e) => e.textContent);
    if (!/cannot run Pelko-Dog: it has no WebAssembly/.test(bareText)) throw new Error('without WebAssembly the page says: ' + bareText);
    for (const part of ['pelkodog.wasm', 'pelkodog.js', 'pelkodog.data']) {
      const cut = await context.newPage();
      await cut.setBypassServiceWorker(true);  // the worker of an earlier page would serve the file
      await cut.setRequestInterception(true);
      cut.on('request', (request) => (request.url().endsWith('/' + part) ? request.abort() : request.continue()));
      await cut.goto(baseUrl + 'index.html', { waitUntil: 'load' });
      await WaitFor(cut, 'window.pelko.aborted !== null', 'the line about the missing ' + part);
      const cutText = await cut.$eval('#message-text', (e) => e.textContent);
      if (!/^Pelko-Dog could not be loaded \(.+\)\.$/.test(cutText)) throw new Error('without ' + part + ' the page says: ' + cutText);
      await cut.close();
    }
    // A browser that gives the game no more memory than it starts with: the
    // densest replay runs out of it, and the abort is shown.
    WriteDenseReplay();
    const starved = await context.newPage();
    await starved.evaluateOnNewDocument(() => {
      WebAssembly.Memory.prototype.grow = function () { throw new RangeError('no more memory here'); };
    });
    await starved.goto(baseUrl + 'index.html?replay=replays/dense.keys&fast', { waitUntil: 'load' });
    await WaitFor(starved, 'window.pelko.aborted !== null', 'the abort');
    const starvedText = await starved.$eval('#message-text', (e) => e.textContent);
    if (!/^Pelko-Dog stopped(: .+| \(.+\))\. Reload the page to start again\.$/.test(starvedText))
      throw new Error('after the abort the page says: ' + starvedText);
  },

  async 'Down and Enter pressed in the browser open the high-score table'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await Tap(page, 'ArrowDown');
    await WaitFor(page, 'window.pelko.frame >= 10', 'a few frames');
    await Tap(page, 'Enter');
    await WaitForPicture(page, TablePicture(), 'the high-score table', 0, 220, kTopEntryRows);
    NoProblems(page);
  },

  async 'a key pressed and let go between two frames still counts as one press'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    // Down and up in one task of the page: both reach the same pump.
    const tap = (key) => page.evaluate((k) => {
      for (const type of ['keydown', 'keyup']) window.dispatchEvent(new KeyboardEvent(type, { key: k, bubbles: true, cancelable: true }));
    }, key);
    await tap('ArrowDown');
    await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 3}`, 'a few frames');
    await tap('Enter');
    await WaitForPicture(page, TablePicture(), 'the high-score table', 0, 220, kTopEntryRows);
    NoProblems(page);
  },

  async 'a key held when the page loses the focus is let go'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await page.keyboard.down('ArrowDown');
    await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 3}`, 'a few frames');
    // Its key-up goes elsewhere; the blur lets it go (the menu moves on a release).
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    // The focus loss pauses too: the release waits for the game to go on.
    await WaitFor(page, 'window.pelko.paused', 'the pause of the focus loss');
    await Tap(page, 'p');
    await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 3}`, 'a few frames');
    await Tap(page, 'Enter');
    await WaitForPicture(page, TablePicture(), 'the high-score table', 0, 220, kTopEntryRows);
    await page.keyboard.up('ArrowDown');  // a key-up with no key-down behind it does nothing
    await AnimationFrames(page, 5);
    NoProblems(page);
  },

  async 'on a phone the on-screen Start and direction pad work as the keys do'(context) {
    const page = await OpenPage(context, { emulate: kPhone });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const boxes = await page.evaluate(() => {
      const box = (selector) => { const r = document.querySelector(selector).getBoundingClientRect(); return { x: r.x, y: r.y, w: r.width, h: r.height }; };
      return { canvas: box('#screen'), down: box('.key.down'), start: box('.key.start'), a: box('.key.a') };
    });
    for (const name of ['down', 'start', 'a']) {
      const key = boxes[name];
      if (key.w < 44 || key.h < 40) throw new Error(`the ${name} key is too small for a thumb: ${JSON.stringify(key)}`);
      if (key.y < boxes.canvas.y + boxes.canvas.h) throw new Error(`the ${name} key covers the picture`);
    }
    const scale = boxes.canvas.w * 3 / 176;
    if (scale !== Math.floor(scale)) throw new Error('the picture is not at a whole scale: ' + boxes.canvas.w);
    const centre = (box) => [box.x + box.w / 2, box.y + box.h / 2];
    await page.touchscreen.tap(...centre(boxes.down));
    await WaitFor(page, 'window.pelko.frame >= 10', 'a few frames');
    await page.touchscreen.tap(...centre(boxes.start));
    await WaitForPicture(page, TablePicture(), 'the high-score table', 0, 220, kTopEntryRows);
    NoProblems(page);
  },

  async 'on a phone two fingers at once: Start taken while the pad is held'(context) {
    const page = await OpenPage(context, { emulate: kPhone });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const centreOf = (selector) => page.$eval(selector, (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    const down = await centreOf('.key.down');
    const start = await centreOf('.key.start');
    const cdp = await page.target().createCDPSession();
    const touch = (type, points) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points });
    const later = async (frames) => WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + frames}`, 'a few frames');
    await touch('touchStart', [{ x: down.x, y: down.y, id: 1 }]);
    await later(3);
    await touch('touchStart', [{ x: down.x, y: down.y, id: 1 }, { x: start.x, y: start.y, id: 2 }]);
    await later(3);
    if (!(await page.$eval('.key.down', (e) => e.classList.contains('held')))) throw new Error('the pad let go of Down');
    await touch('touchEnd', []);
    // Down was never released on the menu, so Start chose PLAY GAME: the
    // panel of a new game.
    const run = RunRunner({ keys: '0 down start\n1 up start\n', frames: 6, shots: [4] });
    await WaitForPicture(page, run.pictures[4], 'the panel of a new game', 197, 220);
    NoProblems(page);
  },

  async 'on a phone a touch the browser cancels lets its key go'(context) {
    const page = await OpenPage(context, { emulate: kPhone });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const down = await page.$eval('.key.down', (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    const cdp = await page.target().createCDPSession();
    const later = async (frames) => WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + frames}`, 'a few frames');
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: down.x, y: down.y, id: 1 }] });
    await later(3);
    if (!(await page.$eval('.key.down', (e) => e.classList.contains('held')))) throw new Error('the pad did not take Down');
    // The browser takes the touch over (a scroll, a system gesture): the
    // finger is still on the key, but the touch is over.
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
    await later(3);
    if (await page.$eval('.key.down', (e) => e.classList.contains('held'))) throw new Error('Down is still held after the touch was cancelled');
    // Down was let go on the menu: the highlight is on HIGH SCORES.
    await Tap(page, 'Enter');
    await WaitForPicture(page, TablePicture(), 'the high-score table', 0, 220, kTopEntryRows);
    NoProblems(page);
  },

  async 'a key pressed with Ctrl, Alt or Meta stays the browser\'s'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    // What the page did with each chord's key press.
    await page.evaluate(() => {
      window.chordsTaken = [];
      window.addEventListener('keydown', (event) => {
        if (event.key === 'ArrowDown' && event.defaultPrevented) window.chordsTaken.push(event.ctrlKey ? 'Ctrl' : event.altKey ? 'Alt' : 'Meta');
      });
    });
    for (const modifier of ['Control', 'Alt', 'Meta']) {
      await page.keyboard.down(modifier);
      await Tap(page, 'ArrowDown');
      await page.keyboard.up(modifier);
      await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 3}`, 'a few frames');
    }
    const taken = await page.evaluate(() => window.chordsTaken);
    if (taken.length !== 0) throw new Error('the page took these chords from the browser: ' + taken.join(', '));
    // The game heard none of them: the highlight is still on PLAY GAME.
    await Tap(page, 'Enter');
    const run = RunRunner({ keys: '0 down start\n1 up start\n', frames: 6, shots: [4] });
    await WaitForPicture(page, run.pictures[4], 'the panel of a new game', 197, 220);
    NoProblems(page);
  },

  async 'a second tab says the game is open elsewhere, and taking over moves it'(context) {
    const first = await OpenPage(context);
    await WaitFor(first, 'window.pelko.frame >= 5', 'the first tab\'s game');
    const second = await OpenPage(context);
    await WaitFor(second, '!document.getElementById("message").hidden', 'the second tab\'s message');
    const text = await second.$eval('#message-text', (e) => e.textContent);
    if (text !== 'Pelko-Dog is already open in another tab') throw new Error('the message says: ' + text);
    if ((await Status(second, 'frame')) !== -1) throw new Error('the second tab ran the game as well');
    await second.click('#message-button');
    await WaitFor(second, 'window.pelko.lock === "held" && window.pelko.frame >= 5', 'the game in the second tab');
    await WaitFor(first, 'window.pelko.lock === "lost" && window.pelko.ended', 'the first tab to stop');
    const moved = await first.$eval('#message-text', (e) => e.textContent);
    if (!/another tab/.test(moved)) throw new Error('the first tab says: ' + moved);
    await first.bringToFront();
    const frame = await Status(first, 'frame');
    await AnimationFrames(first, 10);
    if ((await Status(first, 'frame')) !== frame) throw new Error('the first tab still runs frames');
    NoProblems(first);
    NoProblems(second);
    // A third tab waits, and gets the game by itself once the second one closes.
    const third = await OpenPage(context);
    await WaitFor(third, 'window.pelko.lock === "busy"', 'the third tab to find the game open');
    await second.close();
    await WaitFor(third, 'window.pelko.lock === "held" && window.pelko.frame >= 5', 'the game in the third tab');
    if (!(await third.$eval('#message', (e) => e.hidden))) throw new Error('the third tab still shows its message');
    NoProblems(third);
  },

  async 'a game controller\'s d-pad and Start work as the keys do'(context) {
    const page = await context.newPage();
    page.problems = [];
    page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
    // A pad with the standard mapping, its buttons set from the test.
    await page.evaluateOnNewDocument(() => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
      window.testPad = (button, down) => { buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 }; pad.timestamp++; };
      navigator.getGamepads = () => [pad, null, null, null];
    });
    await page.setViewport({ width: 1024, height: 800 });
    await page.goto(baseUrl + 'index.html', { waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const press = async (button) => {
      await page.evaluate((b) => window.testPad(b, true), button);
      await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 3}`, 'the pad held');
      await page.evaluate((b) => window.testPad(b, false), button);
      await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 3}`, 'the pad let go');
    };
    await press(13);  // d-pad down
    await press(9);   // Start
    await WaitForPicture(page, TablePicture(), 'the high-score table', 0, 220, kTopEntryRows);
    NoProblems(page);
  },

  async 'keys pressed while paused never reach the game, and a second pause costs no time either'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    // Pauses, lets ms go by (the time the clock must not count), resumes:
    // the tick count of the next frame against the one before the pause.
    const PauseFor = async (ms, keys = []) => {
      await Tap(page, 'p');
      await WaitFor(page, 'window.pelko.paused', 'the pause');
      const frame = await Status(page, 'frame');
      const tick = await Status(page, 'tick');
      const runningMs = (await Status(page, 'pausedAt')) - (await Status(page, 'shownAt'));
      for (const key of keys) await Tap(page, key);
      await new Promise((resolve) => setTimeout(resolve, ms));
      await Tap(page, 'p');
      await WaitFor(page, `window.pelko.frame > ${frame}`, 'the game to go on');
      const after = await page.evaluate(`window.pelko.frame === ${frame + 1} ? window.pelko.tick : null`);
      if (after !== null && after - tick > Math.max(runningMs, 31) + 100)
        throw new Error(`the tick count ran on across a pause of ${ms} ms (${tick} -> ${after})`);
    };
    await PauseFor(1500);
    // The pause menu takes these (down to Keys, and Enter opens them).
    await PauseFor(200, ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'Enter']);
    // Neither Enter (a game) nor Down (the highlight on HIGH SCORES) came through.
    const menu = RunRunner({ frames: 2, shots: [1] }).pictures[1];
    await AnimationFrames(page, 10);
    const compared = await CompareCanvas(page, menu, 0, 220, [115, 129]);
    if (compared.differing) throw new Error('a key pressed while paused reached the game: ' + JSON.stringify(compared));
    NoProblems(page);
  },

  async 'a hidden tab pauses, and stays paused until P'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const other = await context.newPage();  // a tab of its own in front hides the game's
    await WaitFor(page, 'document.hidden && window.pelko.paused', 'the pause of the hidden tab');
    await other.close();
    await page.bringToFront();
    await WaitFor(page, '!document.hidden', 'the tab in front again');
    const frame = await Status(page, 'frame');
    await AnimationFrames(page, 20);
    if (!(await Status(page, 'paused')) || (await Status(page, 'frame')) !== frame) throw new Error('the game went on by itself');
    await Tap(page, 'p');
    await WaitFor(page, `window.pelko.frame > ${frame}`, 'the game to go on after P');
    NoProblems(page);
  },

  async 'audio starts at the first key, and Mute silences it'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    if ((await Status(page, 'audio.state')) !== 'none') throw new Error('audio started before any key');
    await Tap(page, 'ArrowDown');  // the menu clicks on the release
    await WaitFor(page, 'window.pelko.audio.state === "running"', 'the audio to start');
    await Tap(page, 'ArrowDown');
    await WaitFor(page, 'window.pelko.audio.audible >= 1 && window.pelko.audio.peak > 0', 'a clip to sound');
    await page.click('#mute-button');
    // What was played before the mute still sits in the level meter's window
    // (some 40 ms of samples), and the audio thread may lag behind: listen
    // only once the meter has gone quiet, so that the next clip is heard alone.
    await WaitForQuiet(page);
    const clips = await Status(page, 'audio.clips');
    await Tap(page, 'ArrowDown');
    await WaitFor(page, `window.pelko.audio.clips > ${clips}`, 'the next clip');
    await AnimationFrames(page, 10);
    if ((await Status(page, 'audio.peak')) !== 0) throw new Error('sound came through while muted');
    NoProblems(page);
  },
};

// A new high score, typed and confirmed, kept across a reload; and in another
// tab at the same time a browser that refuses to keep it. The table starts
// with nine scores out of reach and a last one of -1, so any score enters it
// in the last place.
async function PlayToANewHighScore(page, namePicture) {
  await Tap(page, 'Enter');
  await WaitFor(page, 'window.pelko.frame >= 3', 'the game');
  // One climb for points, then to and fro on row 1 until the spiders have taken every life.
  await page.keyboard.down('ArrowRight');
  await WaitFor(page, 'window.pelko.frame >= 85', 'the climb');
  await page.keyboard.up('ArrowRight');
  const deadline = Date.now() + 180000;
  for (let left = true; Date.now() < deadline; left = !left) {
    const key = left ? 'ArrowLeft' : 'ArrowRight';
    await page.keyboard.down(key);
    const until = (await Status(page, 'frame')) + 40;
    await WaitFor(page, `window.pelko.frame >= ${until}`, 'the next turn');
    await page.keyboard.up(key);
    // The name line of the new-high-score screen (the keyboard's highlight
    // may have moved with the key held at the end).
    const compared = await CompareCanvas(page, namePicture, 34, 74);
    if (compared.differing === 0) return;
  }
  throw new Error('the game did not end in a new high score');
}

function OutOfReachTable() {
  const table = Buffer.alloc(200);
  for (let i = 0; i < 10; ++i) {
    table.write('Pelko-Dog', 20 * i, 'latin1');
    table.writeInt32LE(i < 9 ? 30000 : -1, 20 * i + 12);
  }
  return table;
}

cases['a new high score is kept across a reload; a refused save says so and play goes on'] = async (context) => {
  const table = OutOfReachTable();
  // The new-high-score screen as the runner shows it when a game has ended.
  const script = fs.readFileSync(path.join(__dirname, 'replays', 'new-high-score.keys'), 'utf8');
  const nameRun = RunRunner({ keys: script, startTick: StartTickOf(script), frames: 540, shots: [538] });
  const namePicture = nameRun.pictures[538];
  const seed = table.toString('hex');
  const refusing = await browser.createBrowserContext();
  try {
    const keeping = await OpenPage(context);
    await keeping.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), seed);
    await keeping.reload({ waitUntil: 'load' });
    const refused = await refusing.newPage();
    refused.problems = [];
    refused.on('pageerror', (error) => refused.problems.push(error.message));
    await refused.evaluateOnNewDocument((hex) => {
      localStorage.setItem('pelkodog.highscore', hex);
      Storage.prototype.setItem = function () { throw new DOMException('refused', 'QuotaExceededError'); };
    }, seed);
    await refused.setViewport({ width: 800, height: 800 });
    await refused.goto(baseUrl + 'index.html', { waitUntil: 'load' });
    await Promise.all([keeping, refused].map((page) => WaitFor(page, 'window.pelko.frame >= 5', 'the menu')));
    await Promise.all([PlayToANewHighScore(keeping, namePicture), PlayToANewHighScore(refused, namePicture)]);
    for (const page of [keeping, refused]) {
      // A Start press while the highlight still slides (after the last turn
      // of the game) is used up: type only once it stands still, and confirm
      // only once the name line shows the letter.
      await WaitForStillPicture(page, 'the name keyboard at rest');
      await Tap(page, 'Enter');  // types the highlighted key
      await WaitForChange(page, namePicture, 34, 74, 'the typed letter on the name line');
      await Tap(page, 'Escape');  // A: confirmed (x types an x in name entry, as on the desktop)
    }
    await WaitFor(refused, '!document.getElementById("notice").hidden', 'the refused save\'s line');
    const notice = await refused.$eval('#notice', (e) => e.textContent);
    if (!/would not keep the high scores/.test(notice)) throw new Error('the line says: ' + notice);
    const going = (await Status(refused, 'frame')) + 10;
    await WaitFor(refused, `window.pelko.frame >= ${going}`, 'play to go on after the refused save');

    await WaitFor(keeping, `(localStorage.getItem('pelkodog.highscore') || '') !== '${seed}'`, 'the kept table');
    const kept = Buffer.from(await keeping.evaluate(() => localStorage.getItem('pelkodog.highscore')), 'hex');
    if (kept.length !== 200) throw new Error('the kept table has ' + kept.length + ' bytes');
    if (kept[180] === 0 || kept[181] !== 0 || kept.readInt32LE(192) < 0) throw new Error('the last entry is not the one-letter name typed');
    await keeping.reload({ waitUntil: 'load' });
    await WaitFor(keeping, 'window.pelko.frame >= 5', 'the menu after the reload');
    await Tap(keeping, 'ArrowDown');
    await WaitFor(keeping, 'window.pelko.frame >= 10', 'a few frames');
    await Tap(keeping, 'Enter');
    await WaitForPicture(keeping, TablePicture(kept), 'the table with the new name', 0, 220, kTopEntryRows);
    NoProblems(keeping);
    if (refused.problems.length) throw new Error(refused.problems.join('; '));
  } finally {
    await refusing.close();
  }
};

// --- running ---------------------------------------------------------------

function SiteBytes() {
  let total = 0;
  const sizes = {};
  for (const name of fs.readdirSync(site)) {
    sizes[name] = fs.statSync(path.join(site, name)).size;
    total += sizes[name];
  }
  return { total, sizes };
}

Main({
  label: 'browser',
  cases,
  routes: { '/': site, '/replays/': replayRoot },
  scratch,
  started: (run) => ({ baseUrl, browser } = run),
  finished: () => {
    const bytes = SiteBytes();
    console.log(`site: ${bytes.total} bytes in ${Object.keys(bytes.sizes).length} files ${JSON.stringify(bytes.sizes)}`);
    if (figures.longReplayHeapMb !== undefined) console.log(`the game's memory with a 4 MB replay: ${figures.longReplayHeapMb} MB`);
    if (figures.firstFrameMs !== undefined) console.log(`first menu frame: ${Math.round(figures.firstFrameMs)} ms after the page's navigation start`);
  },
});
