// The player's controls in the web page, in Debian's Chromium (headless,
// through puppeteer-core): the pause menu's Keys page moves keys and
// controller buttons (by the keys and by the pointer), names a key before it
// moves, refuses a move that leaves a handset key without one and says why,
// keeps the keys for the next visit and puts them back on Defaults; a game
// played with moved keys records handset keys only and verifies in the
// runner. Watch pauses, steps, changes its pace and seeks by the keys and by
// touch, each frame reached the runner's; after EXIT the legend no longer
// names the main menu. Each case runs in a browser context of its own.
//
//   node tests/web/controls_test.js SITE RUNNER DATA
//
// SITE: build-web/site; RUNNER: pelkodog-headless; DATA: the folder with the
// Graph/ and Sound/ the site was packed from. PELKO_WEB_CASE=TEXT runs only
// the cases whose names hold TEXT.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const childProcess = require('child_process');
const { kPhone } = require('./chromium');
const { Main, MakeWaitFor, NoProblems, Status } = require('./cases');

const [site, runnerPath, dataFolder] = process.argv.slice(2);
if (!site || !runnerPath || !dataFolder) {
  console.error('usage: node tests/web/controls_test.js SITE RUNNER DATA');
  process.exit(2);
}
const kWait = 60000;  // a state of the page, on a busy two-core machine
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-controls-'));
const WaitFor = MakeWaitFor(scratch, kWait);
const kHandsetWords = new Set(['up', 'down', 'left', 'right', 'a', 'b', 'c', 'start', 'close']);

// --- the runner ----------------------------------------------------------------

let folders = 0;
function Folder() {
  const folder = path.join(scratch, 'run' + ++folders);
  fs.mkdirSync(folder);
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
  fs.rmSync(path.join(folder, 'Graph', 'highscore.dat'), { force: true });
  return folder;
}

function Spawn(folder, args) {
  return childProcess.spawnSync(runnerPath, args, {
    encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'user-data') }) });
}

// A table whose last entry any score beats: the first game to end enters it.
function OutOfReachTable() {
  const table = Buffer.alloc(200);
  for (let i = 0; i < 10; ++i) {
    table.write('Pelko-Dog', 20 * i, 'latin1');
    table.writeInt32LE(i < 9 ? 30000 : -1, 20 * i + 12);
  }
  return table;
}

// The runner's frame hashes of a run, frame by frame.
function RunnerHashes(text) {
  const folder = Folder();
  fs.writeFileSync(path.join(folder, 'run.txt'), text, 'latin1');
  const frames = Number(/^# frames-run (\d+)$/m.exec(text)[1]);
  const result = Spawn(folder, ['--data', folder, '--keys', path.join(folder, 'run.txt'), '--frames', String(frames),
    '--trace', path.join(folder, 'trace.jsonl')]);
  if (result.status !== 0) throw new Error('runner failed: ' + result.stdout + result.stderr);
  return fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').trim().split('\n').map((line) => JSON.parse(line).frameHash >>> 0);
}

// The runner's verdict on a run: its exit code and its last line.
function RunnerVerdict(text) {
  const folder = Folder();
  const file = path.join(folder, 'checked.run');
  fs.writeFileSync(file, text, 'latin1');
  const result = Spawn(folder, ['--verify', file]);
  return { code: result.status, line: (result.stdout + result.stderr).trim().split('\n').pop() };
}

// The runner's short game to a new high score, kept as a run.
function ShortRun() {
  const folder = Folder();
  fs.writeFileSync(path.join(folder, 'Graph', 'highscore.dat'), OutOfReachTable());
  fs.copyFileSync(path.join(__dirname, 'replays', 'new-high-score.keys'), path.join(folder, 'keys.txt'));
  fs.mkdirSync(path.join(folder, 'runs'));
  const result = Spawn(folder, ['--data', folder, '--keys', path.join(folder, 'keys.txt'), '--frames', '700',
    '--keep-runs', path.join(folder, 'runs')]);
  if (result.status !== 0) throw new Error('runner failed: ' + result.stdout + result.stderr);
  const kept = fs.readdirSync(path.join(folder, 'runs'));
  if (kept.length !== 1) throw new Error(`the runner kept ${kept.length} runs of the short game`);
  return fs.readFileSync(path.join(folder, 'runs', kept[0]), 'latin1');
}

// --- the browser -------------------------------------------------------------------

let baseUrl = '';

// A controller the test presses: window.testPad(button, down).
function FakePad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
  window.testPad = (button, down) => { buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 }; pad.timestamp++; };
  navigator.getGamepads = () => [pad, null, null, null];
}

async function OpenPage(context, { address = baseUrl + 'index.html', emulate = null, beforeLoad = null } = {}) {
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  if (emulate) await page.emulate(emulate); else await page.setViewport({ width: 1280, height: 800 });
  await page.goto(address, { waitUntil: 'load' });
  return page;
}

async function PressPad(page, button) {
  await page.evaluate((b) => window.testPad(b, true), button);
  await new Promise((resolve) => setTimeout(resolve, 150));
  await page.evaluate((b) => window.testPad(b, false), button);
}

async function Later(page, frames) {
  const frame = await Status(page, 'frame');
  await WaitFor(page, `window.pelko.frame >= ${frame + frames}`, frames + ' more frames');
}

function Text(page, selector) {
  return page.$eval(selector, (e) => e.textContent);
}

const Note = (page) => Status(page, 'keysPage.note');
const KeysOf = (page, id) => page.evaluate((which) => JSON.stringify(window.pelko.keys[which]), id);

async function ExpectKeys(page, id, keys, pads, what) {
  const have = await KeysOf(page, id);
  const want = JSON.stringify({ keys, pads });
  if (have !== want) throw new Error(`${what}: ${id} has ${have}, not ${want}`);
}

// Plays with Left on J and Right on the arrow until the game ends in the
// name entry (any score enters the table set up).
async function PlayToTheNameEntry(page) {
  await page.keyboard.press('Enter');  // PLAY GAME
  await WaitFor(page, 'window.pelko.screen === 0', 'play');
  await page.keyboard.down('ArrowRight');
  await Later(page, 85);  // the first climb
  await page.keyboard.up('ArrowRight');
  const deadline = Date.now() + 240000;
  for (let left = true; Date.now() < deadline; left = !left) {
    const key = left ? 'j' : 'ArrowRight';
    await page.keyboard.down(key);
    await Later(page, 40);
    await page.keyboard.up(key);
    if ((await Status(page, 'screen')) === 3) return;
  }
  throw new Error('the game did not end in the name entry');
}

// A run the page kept, as its text.
async function KeptRunText(page) {
  const data = await page.evaluate(() => JSON.parse(localStorage.getItem('pelkodog.runs'))[0].data);
  return zlib.inflateRawSync(Buffer.from(data, 'base64url')).toString('latin1');
}

// --- Watch -------------------------------------------------------------------------

// Opens the run at data for watching, as the table's Watch does.
async function OpenWatch(context, data, emulate = null) {
  const page = await OpenPage(context, { address: baseUrl + 'index.html#run=' + data, emulate,
    // The first load only, as the table's Watch leaves it.
    beforeLoad: `try {
      if (!sessionStorage.getItem('test.watched')) sessionStorage.setItem('pelkodog.watch', ${JSON.stringify(data)});
      sessionStorage.setItem('test.watched', '1');
    } catch (error) { /* a document of no origin: not the page */ }`,
  });
  return page;
}

// The picture now: the frame shown, paused, and its hash against the runner's.
async function ExpectFrame(page, hashes, frame, what) {
  await WaitFor(page, `window.pelko.frame === ${frame} && window.pelko.watch.paused && !window.pelko.watch.seeking`, `${what}: frame ${frame}, paused`);
  const hash = await Status(page, 'hash');
  if (hash !== hashes[frame]) throw new Error(`${what}: frame ${frame} shows hash ${hash}, the runner's is ${hashes[frame]}`);
}

// --- the cases -----------------------------------------------------------------------

const cases = {
  async 'the Keys page moves Left to a letter by the keys and A to a key and a button by the pointer; a move that would leave a key without one is refused, saying why; kept after a reload; Defaults puts them back; the rebound game records handset keys and verifies in the runner'(context) {
    const page = await OpenPage(context, { beforeLoad: FakePad });
    await page.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), OutOfReachTable().toString('hex'));
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    // By the keys: F1, down to Left, Enter, J.
    await page.keyboard.press('F1');
    await WaitFor(page, 'window.pelko.keysPage && window.pelko.keysPage.open && window.pelko.keysPage.selected === "up"', 'the Keys page');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await WaitFor(page, 'window.pelko.keysPage.selected === "left"', 'the highlight on Left');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.keysPage.waiting === "left"', 'the wait for Left\'s key');
    await page.keyboard.press('j');
    await WaitFor(page, 'window.pelko.keysPage.waiting === null', 'Left bound');
    await ExpectKeys(page, 'left', ['j'], [14], 'Left by the keys');
    if (!(await Text(page, '#pause-keys-table tr[data-key="left"]')).includes('J')) throw new Error('the Keys page does not show J on Left');
    // By the pointer: A to K, then to the controller's Y.
    await page.click('#pause-keys-table tr[data-key="a"]');
    await WaitFor(page, 'window.pelko.keysPage.waiting === "a"', 'the wait for A\'s key');
    await page.keyboard.press('k');
    await WaitFor(page, 'window.pelko.keysPage.waiting === null', 'A bound');
    await page.click('#pause-keys-table tr[data-key="a"]');
    await WaitFor(page, 'window.pelko.keysPage.waiting === "a"', 'the wait for A\'s button');
    await PressPad(page, 3);
    await WaitFor(page, 'window.pelko.keysPage.waiting === null', 'A\'s button bound');
    await ExpectKeys(page, 'a', ['k'], [3], 'A by the pointer');
    // Escape while waiting: nothing moves.
    await page.click('#pause-keys-table tr[data-key="down"]');
    await WaitFor(page, 'window.pelko.keysPage.waiting === "down"', 'the wait for Down\'s key');
    await page.keyboard.press('Escape');
    await WaitFor(page, 'window.pelko.keysPage.waiting === null && window.pelko.keysPage.open', 'the wait cancelled');
    await ExpectKeys(page, 'down', ['ArrowDown'], [13], 'Down after Escape');
    // J is Left's only key: refused, and says why.
    await page.click('#pause-keys-table tr[data-key="right"]');
    await page.keyboard.press('j');
    await WaitFor(page, 'window.pelko.keysPage.waiting === null', 'the refusal');
    const refused = await Note(page);
    if (!/^Refused: J is the only key of Left, which would have none/.test(refused)) throw new Error('the refusal says: ' + refused);
    if (!(await Text(page, '#keys-note')).startsWith('Refused')) throw new Error('the refusal is not shown');
    await ExpectKeys(page, 'left', ['j'], [14], 'Left after the refusal');
    await ExpectKeys(page, 'right', ['ArrowRight'], [15], 'Right after the refusal');
    // So is the pause menu's only way in, once P is its only key.
    await page.click('#pause-keys-table tr[data-key="pause"]');
    await page.keyboard.press('p');
    await page.click('#pause-keys-table tr[data-key="mute"]');
    await page.keyboard.press('p');
    await WaitFor(page, '/^Refused: P is the only key of Pause menu/.test(window.pelko.keysPage.note)', 'the pause key kept');
    // Space is Start's, which keeps Enter: named first, moved on its second press.
    await page.click('#pause-keys-table tr[data-key="c"]');
    await page.keyboard.press('Space');
    await WaitFor(page, '/^Space is Start\'s: press it again to move it to C/.test(window.pelko.keysPage.note)', 'Space named');
    await ExpectKeys(page, 'start', ['Enter', ' '], [9], 'Start before the second press');
    await page.keyboard.press('Space');
    await WaitFor(page, 'window.pelko.keysPage.waiting === null', 'Space moved');
    await ExpectKeys(page, 'c', [' '], [2, 8], 'C with Space');
    await ExpectKeys(page, 'start', ['Enter'], [9], 'Start without Space');
    // The legend names the keys in force; back to the game.
    await page.click('#keys-back');
    await WaitFor(page, 'window.pelko.pauseMenu.open && !window.pelko.pauseMenu.keys', 'the menu');
    await page.keyboard.press('Escape');
    await WaitFor(page, '!window.pelko.paused', 'the game');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.screen === 0', 'play');
    const legend = await Text(page, '#legend');
    if (!legend.includes('J, \u2192turn the dog') || !legend.includes('Kback to the menu')) throw new Error('the legend in play: ' + legend);
    await page.keyboard.press('k');  // A: the game's menu
    await WaitFor(page, 'window.pelko.screen === 2', 'K as A in play');
    // A game played with the moved keys, ended on the controller's Y (A).
    await PlayToTheNameEntry(page);
    await PressPad(page, 3);
    await WaitFor(page, 'window.pelko.runs.kept === 1', 'the kept run');
    const text = await KeptRunText(page);
    const words = new Set();
    for (const line of text.split('\n')) {
      const event = /^\+?\d+ (down|up) (.*)$/.exec(line);
      if (event) words.add(event[2]);
      else if (/^\+?\d+ /.test(line) && !/^\+?\d+ (tick \d+|close)$/.test(line)) throw new Error('the run holds the line ' + line);
    }
    for (const word of words) if (!kHandsetWords.has(word)) throw new Error(`the run holds the key "${word}"`);
    if (!words.has('left') || !words.has('a')) throw new Error('the run holds no Left or no A: ' + [...words]);
    const verdict = RunnerVerdict(text);
    if (verdict.code !== 0 || !/: verified: /.test(verdict.line)) throw new Error('the runner says: ' + verdict.line);
    // Kept for the next visit.
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu after a reload');
    await ExpectKeys(page, 'left', ['j'], [14], 'Left after a reload');
    await ExpectKeys(page, 'a', ['k'], [3], 'A after a reload');
    await ExpectKeys(page, 'c', [' '], [2, 8], 'C after a reload');
    // Defaults, kept too.
    await page.keyboard.press('F1');
    await WaitFor(page, 'window.pelko.keysPage.open', 'the Keys page');
    await page.click('#keys-defaults');
    await WaitFor(page, 'window.pelko.keys.left.keys[0] === "ArrowLeft"', 'the defaults');
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu after another reload');
    await ExpectKeys(page, 'left', ['ArrowLeft'], [14], 'Left after Defaults');
    await ExpectKeys(page, 'a', ['x', 'Escape'], [0], 'A after Defaults');
    await ExpectKeys(page, 'start', ['Enter', ' '], [9], 'Start after Defaults');
    NoProblems(page);
  },

  async 'a controller button moved to the pause menu opens it, stays open as it is let go, and closes it again'(context) {
    const page = await OpenPage(context, { beforeLoad: FakePad });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await page.keyboard.press('F1');
    await WaitFor(page, 'window.pelko.keysPage && window.pelko.keysPage.open', 'the Keys page');
    await page.click('#pause-keys-table tr[data-key="pause"]');
    await PressPad(page, 8);
    await WaitFor(page, '/^button Back is C\'s: press it again/.test(window.pelko.keysPage.note)', 'Back named');
    await PressPad(page, 8);
    await WaitFor(page, 'window.pelko.keysPage.waiting === null', 'Back moved');
    await ExpectKeys(page, 'pause', ['p', 'Pause'], [8], 'the pause menu with Back');
    await ExpectKeys(page, 'c', ['c'], [2], 'C without Back');
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    await WaitFor(page, '!window.pelko.paused', 'the game');
    await PressPad(page, 8);
    await WaitFor(page, 'window.pelko.paused && window.pelko.pauseMenu.open', 'the pause menu by Back');
    await new Promise((resolve) => setTimeout(resolve, 300));
    if (!(await Status(page, 'pauseMenu.open'))) throw new Error('the menu closed as Back was let go');
    await PressPad(page, 8);
    await WaitFor(page, '!window.pelko.paused && !window.pelko.pauseMenu.open', 'Back again: the game');
    NoProblems(page);
  },

  async 'damaged keys in storage are not taken: the page starts with the defaults'(context) {
    const page = await OpenPage(context);
    const damaged = [
      { left: { keys: ['j'], pads: [] } },  // the others missing
      JSON.parse('{"up":{"keys":["ArrowUp"],"pads":[12]},"down":{"keys":["ArrowUp"],"pads":[13]}}'),  // twice
      'not an object',
    ];
    for (const keys of damaged) {
      await page.evaluate((kept) => localStorage.setItem('pelkodog.choices', JSON.stringify({ keys: kept })), keys);
      await page.reload({ waitUntil: 'load' });
      await WaitFor(page, 'window.pelko.frame >= 2', 'the menu');
      await ExpectKeys(page, 'left', ['ArrowLeft'], [14], 'with ' + JSON.stringify(keys));
      await ExpectKeys(page, 'up', ['ArrowUp'], [12], 'with ' + JSON.stringify(keys));
    }
    NoProblems(page);
  },

  async 'after EXIT the legend no longer names the main menu'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    if (!(await Text(page, '#legend')).includes('Main menu')) throw new Error('no main menu in the legend');
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('ArrowDown');
      await Later(page, 2);
    }
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.ended', 'the end after EXIT');
    const legend = await Text(page, '#legend');
    if (legend.includes('Main menu') || legend.includes('choose')) throw new Error('the legend after EXIT: ' + legend);
    NoProblems(page);
  },

  async 'Watch by the keys: pause, one frame, faster, 5 s and a minute on and back, the first and the last frame, each the runner\'s; the end stays until A'(context) {
    const text = ShortRun();
    const hashes = RunnerHashes(text);
    const total = hashes.length;
    const page = await OpenWatch(context, zlib.deflateRawSync(Buffer.from(text, 'latin1')).toString('base64url'));
    await WaitFor(page, 'window.pelko.run && window.pelko.run.state === "watching" && window.pelko.frame >= 10', 'the run watched');
    if (await page.$eval('#watch-bar', (bar) => bar.hidden)) throw new Error('no Watch buttons');
    await page.keyboard.press('Space');
    await WaitFor(page, 'window.pelko.watch.paused', 'the pause');
    const paused = await Status(page, 'frame');
    await ExpectFrame(page, hashes, paused, 'paused');
    if (!(await Text(page, '#watch-cover')).includes('REPLAY PAUSED')) throw new Error('the paused picture says: ' + await Text(page, '#watch-cover'));
    await page.keyboard.press('z');  // B: one frame
    await ExpectFrame(page, hashes, paused + 1, 'one frame on');
    await page.keyboard.press('ArrowUp');
    await page.keyboard.press('=');
    await WaitFor(page, 'window.pelko.watch.speed === 8', '4x');
    if (!(await Text(page, '#watch-speed')).includes('4x')) throw new Error('the speed shown: ' + await Text(page, '#watch-speed'));
    await page.keyboard.press('ArrowDown');
    await WaitFor(page, 'window.pelko.watch.speed === 4', '2x');
    await page.keyboard.press('ArrowRight');
    await ExpectFrame(page, hashes, paused + 1 + 161, '5 s on');
    await page.keyboard.press('ArrowLeft');
    await ExpectFrame(page, hashes, paused + 1, '5 s back');
    // Right held: each repeat seeks on, and the seeks add up.
    await page.keyboard.down('ArrowRight');
    await page.keyboard.down('ArrowRight');
    await page.keyboard.down('ArrowRight');
    await page.keyboard.up('ArrowRight');
    await ExpectFrame(page, hashes, Math.min(total - 1, paused + 1 + 3 * 161), 'Right held');
    await page.keyboard.press('PageDown');  // a minute on: past the end, the last frame
    await ExpectFrame(page, hashes, total - 1, 'a minute on');
    await page.keyboard.press('Home');
    await ExpectFrame(page, hashes, 0, 'Home');
    await page.keyboard.press('End');
    await ExpectFrame(page, hashes, total - 1, 'End');
    await page.keyboard.press('PageUp');
    await ExpectFrame(page, hashes, Math.max(0, total - 1 - 1935), 'a minute back');
    await page.keyboard.press('End');
    await ExpectFrame(page, hashes, total - 1, 'End again');
    // Played on from the last frame: the end of the run, held until A.
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.watch.ended', 'the end of the run');
    if (!(await Text(page, '#watch-cover')).includes('END OF RUN')) throw new Error('the end says: ' + await Text(page, '#watch-cover'));
    if ((await Status(page, 'frame')) !== total - 1 || (await Status(page, 'hash')) !== hashes[total - 1]) throw new Error('the end is not the last frame');
    await page.keyboard.press('x');
    await WaitFor(page, 'window.pelko.watch.closed && document.getElementById("watch-cover").hidden', 'A at the end');
    NoProblems(page);
  },

  async 'Watch by touch: the buttons under the picture and the on-screen keys pause, step, go faster and seek, each frame the runner\'s'(context) {
    const text = ShortRun();
    const hashes = RunnerHashes(text);
    const page = await OpenWatch(context, zlib.deflateRawSync(Buffer.from(text, 'latin1')).toString('base64url'), kPhone);
    await WaitFor(page, 'window.pelko.run && window.pelko.run.state === "watching" && window.pelko.frame >= 10', 'the run watched');
    await page.tap('#watch-pause');
    await WaitFor(page, 'window.pelko.watch.paused', 'the pause');
    const paused = await Status(page, 'frame');
    await ExpectFrame(page, hashes, paused, 'paused by a tap');
    await page.tap('#watch-bar [data-do="step"]');
    await ExpectFrame(page, hashes, paused + 1, 'a frame on by a tap');
    await page.tap('#watch-bar [data-do="faster"]');
    await WaitFor(page, 'window.pelko.watch.speed === 4', '2x by a tap');
    await page.tap('#watch-bar [data-do="on"]');
    await ExpectFrame(page, hashes, paused + 1 + 161, '5 s on by a tap');
    await page.tap('#watch-bar [data-do="home"]');
    await ExpectFrame(page, hashes, 0, 'the first frame by a tap');
    await page.tap('.key.right');  // the on-screen keys, as the viewer's keys
    await ExpectFrame(page, hashes, 161, '5 s on by the on-screen Right');
    await page.tap('.key.start');
    await WaitFor(page, `!window.pelko.watch.paused && window.pelko.frame > 163`, 'played on by the on-screen Start');
    NoProblems(page);
  },
};

// --- running -------------------------------------------------------------------------

Main({
  label: 'controls',
  cases,
  routes: { '/': site },
  scratch,
  started: (run) => { baseUrl = run.baseUrl; },
});
