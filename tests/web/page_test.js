// The web page around the game, in Debian's Chromium (headless, through
// puppeteer-core): what the keys do said beside the picture and on the touch
// keys, the pause menu by the pointer, the keys, touch and a controller with
// its choices kept, M, Play again after EXIT, Play here in the tab that lost the game,
// and the page kept like an app (its manifest, and its files kept by the
// service worker: a reload with the server stopped still plays; a new build
// replaces the old one). Each case runs in a browser context of its own.
//
//   node tests/web/page_test.js SITE RUNNER DATA
//
// SITE: build-web/site; RUNNER: pelkodog-headless; DATA: the folder with the
// Graph/ and Sound/ the site was packed from. PELKO_WEB_CASE=TEXT runs only
// the cases whose names hold TEXT.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const childProcess = require('child_process');
const { Serve } = require('./static_server');
const { kPhone } = require('./chromium');
const { Main, MakeWaitFor, NoProblems, Status } = require('./cases');

const [site, runnerPath, dataFolder] = process.argv.slice(2);
if (!site || !runnerPath || !dataFolder) {
  console.error('usage: node tests/web/page_test.js SITE RUNNER DATA');
  process.exit(2);
}
const kWait = 60000;  // generous: a busy two-core machine
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-page-'));
const WaitFor = MakeWaitFor(scratch, kWait);
const kWorkerSource = path.join(__dirname, '..', '..', 'src', 'platform', 'web', 'service-worker.js');
const kWorkerScript = path.join(__dirname, '..', '..', 'src', 'platform', 'web', 'web_offline.cmake');

// The runner's frame hashes for a game started at startTick with keys.
let runs = 0;
function RunnerHashes({ keys = '', startTick, frames }) {
  const folder = path.join(scratch, 'run' + ++runs);
  fs.mkdirSync(folder);
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
  fs.rmSync(path.join(folder, 'Graph', 'highscore.dat'), { force: true });
  fs.writeFileSync(path.join(folder, 'keys.txt'), keys);
  const result = childProcess.spawnSync(runnerPath, ['--data', folder, '--keys', path.join(folder, 'keys.txt'),
    '--start-tick', String(startTick), '--frames', String(frames), '--trace', path.join(folder, 'trace.jsonl')], {
    encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'user-data') }) });
  if (result.status !== 0) throw new Error('runner failed: ' + result.stdout + result.stderr);
  return fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').trim().split('\n').map((line) => JSON.parse(line).frameHash >>> 0);
}

let browser = null;
let baseUrl = '';

async function OpenPage(context, { base = baseUrl, viewport = { width: 1280, height: 800 }, emulate = null, beforeLoad = null } = {}) {
  const page = await context.newPage();
  if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  if (emulate) await page.emulate(emulate); else await page.setViewport(viewport);
  await page.goto(base + 'index.html', { waitUntil: 'load' });
  return page;
}

async function Later(page, frames) {
  const frame = await Status(page, 'frame');
  await WaitFor(page, `window.pelko.frame >= ${frame + frames}`, frames + ' more frames');
}

function AnimationFrames(page, n) {
  return page.evaluate((count) => new Promise((resolve) => {
    const step = () => (--count <= 0 ? resolve() : requestAnimationFrame(step));
    requestAnimationFrame(step);
  }), n);
}

function Text(page, selector) {
  return page.$eval(selector, (e) => e.textContent);
}

function Box(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height, right: r.right, bottom: r.bottom };
  });
}

// The captions of the touch keys, by name, and the keys shown as idle.
function Captions(page) {
  return page.evaluate(() => {
    const captions = {};
    for (const key of document.querySelectorAll('.key[data-name]'))
      captions[key.dataset.name] = (key.classList.contains('idle') ? '-' : '') + key.querySelector('.caption').textContent;
    const sorted = {};
    for (const name of ['up', 'down', 'left', 'right', 'a', 'b', 'start']) sorted[name] = captions[name];
    return sorted;
  });
}

// EXIT from the menu: Down three times (the highlight moves on the release), then Enter.
async function ChooseExit(page) {
  for (let i = 0; i < 3; ++i) {
    await page.keyboard.press('ArrowDown');
    await Later(page, 2);
  }
  await page.keyboard.press('Enter');
}

const cases = {
  async 'on a desktop the legend beside the picture says what the keys do on each screen'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const canvas = await Box(page, '#screen');
    const legend = await Box(page, '#legend');
    if (await page.$eval('#legend', (e) => e.hidden)) throw new Error('no legend on a desktop');
    if (legend.x < canvas.right || legend.y > canvas.bottom || legend.bottom < canvas.y)
      throw new Error(`the legend is not beside the picture: ${JSON.stringify({ canvas, legend })}`);
    if (canvas.w !== 176 * 3) throw new Error('the picture is not at 3x beside the legend: ' + canvas.w);
    const menu = await Text(page, '#legend');
    for (const words of ['Main menu', 'move the highlight', 'choose', 'pause', 'sound off and on', 'full screen'])
      if (!menu.includes(words)) throw new Error(`the menu's legend lacks '${words}': ${menu}`);
    await page.keyboard.press('Enter');  // PLAY GAME
    await WaitFor(page, 'window.pelko.screen === 0', 'play');
    const play = await Text(page, '#legend');
    if (!play.includes('turn the dog') || !play.includes('back to the menu') || play.includes('choose'))
      throw new Error('the legend in play says: ' + play);
    // A window too narrow for both keeps the picture and drops the legend.
    await page.setViewport({ width: 420, height: 800 });
    await AnimationFrames(page, 2);
    if (!(await page.$eval('#legend', (e) => e.hidden))) throw new Error('the legend squeezes a narrow window');
    // A small window: the legend, longer in the pause menu, is whole or not there.
    await page.setViewport({ width: 420, height: 300 });
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the pause menu');
    await AnimationFrames(page, 2);
    const low = await page.$eval('#legend', (e) => ({ hidden: e.hidden, top: e.getBoundingClientRect().top, bottom: e.getBoundingClientRect().bottom }));
    if (!low.hidden && (low.top < 0 || low.bottom > 300)) throw new Error('the legend is cut off in a low window: ' + JSON.stringify(low));
    NoProblems(page);
  },

  async 'on a phone each touch key says what it does on this screen, upright and on its side'(context) {
    const page = await OpenPage(context, { emulate: kPhone });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    if (!(await page.$eval('#legend', (e) => e.hidden))) throw new Error('a legend on a phone');
    const menu = await Captions(page);
    const want = { up: 'Move', down: 'Move', left: '-', right: '-', a: '-', b: '-', start: 'Choose' };
    if (JSON.stringify(menu) !== JSON.stringify(want)) throw new Error('the menu\'s captions: ' + JSON.stringify(menu));
    await page.tap('.key.start');  // PLAY GAME
    await WaitFor(page, 'window.pelko.screen === 0', 'play');
    const play = await Captions(page);
    if (play.left !== 'Turn' || play.right !== 'Turn' || play.a !== 'Menu' || play.start !== '-')
      throw new Error('the captions in play: ' + JSON.stringify(play));
    // On its side: the keys beside the picture, each still large enough and captioned.
    await page.emulate(Object.assign({}, kPhone, { viewport: Object.assign({}, kPhone.viewport, { width: 844, height: 390, isLandscape: true }) }));
    await AnimationFrames(page, 3);
    const canvas = await Box(page, '#screen');
    for (const name of ['left', 'a']) {
      const key = await Box(page, `.key.${name}`);
      if (key.w < 44 || key.h < 40) throw new Error(`the ${name} key is too small on its side: ${JSON.stringify(key)}`);
      if (key.right > canvas.x && key.x < canvas.right) throw new Error(`the ${name} key covers the picture on its side`);
      const caption = await Box(page, `.key.${name} .caption`);
      if (caption.h < 10) throw new Error(`the ${name} key's caption is not shown`);
    }
    await page.tap('.key.a');  // back to the menu
    await WaitFor(page, 'window.pelko.screen === 2', 'the menu again');
    if ((await Captions(page)).start !== 'Choose') throw new Error('the captions did not follow the screen');
    NoProblems(page);
  },

  async 'every item of the pause menu by the pointer, and its choices kept for the next visit'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const Item = (item) => page.click(`#pause-menu [data-item="${item}"]`);
    const LabelIs = (item, text) => WaitFor(page,
      `document.querySelector('#pause-menu [data-item="${item}"]').textContent === ${JSON.stringify(text)}`, `'${text}'`);
    await page.click('#pause-button');
    await WaitFor(page, 'window.pelko.paused && window.pelko.pauseMenu.open', 'the pause menu');
    if (!(await page.$eval('#screen', (e) => e.classList.contains('dimmed')))) throw new Error('the picture is not dimmed under the menu');
    const frame = await Status(page, 'frame');
    await Item('sound');
    await LabelIs('sound', 'Sound: off');
    if (!(await Status(page, 'audio.muted')) || (await Text(page, '#mute-button')) !== 'Sound')
      throw new Error('Sound: off did not mute the page');
    await Item('full');
    await WaitFor(page, '!!document.fullscreenElement', 'full screen');
    await LabelIs('full', 'Full screen: on');
    await Item('full');
    await WaitFor(page, '!document.fullscreenElement', 'the window again');
    await LabelIs('full', 'Full screen: off');
    const largest = (await Box(page, '#screen')).w;
    if (largest !== 176 * 3) throw new Error('the largest picture is ' + largest + ' pixels wide');
    await Item('scale');
    await LabelIs('scale', 'Scale: 1\u00d7');
    await WaitFor(page, 'document.getElementById("screen").getBoundingClientRect().width === 176', 'the picture at 1x');
    await Item('scale');
    await LabelIs('scale', 'Scale: 2\u00d7');
    await WaitFor(page, 'document.getElementById("screen").getBoundingClientRect().width === 352', 'the picture at 2x');
    await Item('keys');
    await WaitFor(page, '!document.getElementById("pause-keys").hidden && document.getElementById("pause-menu").hidden', 'the keys');
    const keys = await Text(page, '#pause-keys');
    for (const words of ['Keyboard', 'Controller', '\u2190', 'd-pad \u2190', 'X, Esc', 'Enter, Space', 'P, Pause', 'F11', 'Defaults'])
      if (!keys.includes(words)) throw new Error(`the keys lack '${words}': ${keys}`);
    await page.click('#keys-back');
    await WaitFor(page, '!window.pelko.pauseMenu.keys && !document.getElementById("pause-menu").hidden', 'the menu again');
    await Item('focus');
    await LabelIs('focus', 'Pause on focus loss: off');
    if ((await Status(page, 'frame')) !== frame || !(await Status(page, 'paused'))) throw new Error('the game went on under the menu');
    await Item('resume');
    await WaitFor(page, `!window.pelko.paused && document.getElementById("paused").hidden && window.pelko.frame > ${frame}`, 'the game to go on');
    // The focus goes, and the game plays on as chosen.
    await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
    await Later(page, 10);
    if (await Status(page, 'paused')) throw new Error('the focus loss paused against the choice');
    // The next visit finds the choices made.
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu after a reload');
    const kept = await Status(page, 'choices');
    if (!kept.muted || kept.scale !== 2 || kept.pauseOnFocusLoss) throw new Error('the choices kept: ' + JSON.stringify(kept));
    if ((await Box(page, '#screen')).w !== 352 || (await Text(page, '#mute-button')) !== 'Sound')
      throw new Error('the kept choices were not applied');
    // Quit ends the game as EXIT does.
    await page.click('#pause-button');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the pause menu again');
    await Item('quit');
    await WaitFor(page, 'window.pelko.ended && !document.getElementById("message").hidden', 'the end of the game');
    if (!(await page.$eval('#paused', (e) => e.hidden))) throw new Error('the pause menu stays over the ended game');
    if ((await Text(page, '#message-button')) !== 'Play again') throw new Error('no Play again after Quit');
    await page.click('#message-button');
    await WaitFor(page, 'window.pelko.games === 2 && window.pelko.frame >= 5', 'a new game after Quit');
    NoProblems(page);
  },

  async 'the pause menu by the keys: P opens it, arrows and Enter choose, Escape goes back, and the game hears none of them'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const ItemIs = (item) => WaitFor(page, `window.pelko.pauseMenu.item === "${item}"`, 'the highlight on ' + item);
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the pause menu');
    await ItemIs('resume');
    const legend = await Text(page, '#legend');
    if (!legend.includes('Paused') || !legend.includes('change the choice')) throw new Error('the legend in the menu: ' + legend);
    await page.keyboard.press('ArrowDown');
    await ItemIs('sound');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.audio.muted', 'Enter on Sound');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('ArrowDown');
    await ItemIs('scale');
    await page.keyboard.press('ArrowRight');
    await WaitFor(page, 'window.pelko.choices.scale === 1', 'Right on Scale');
    await page.keyboard.press('ArrowLeft');
    await WaitFor(page, 'window.pelko.choices.scale === 0', 'Left on Scale');
    await page.keyboard.press('ArrowDown');
    await ItemIs('focus');
    await page.keyboard.press('Space');
    await WaitFor(page, '!window.pelko.choices.pauseOnFocusLoss', 'Space on Pause on focus loss');
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.pauseMenu.keys', 'the keys');
    await page.keyboard.press('Escape');
    await WaitFor(page, 'window.pelko.pauseMenu.open && !window.pelko.pauseMenu.keys', 'the menu again');
    await page.keyboard.press('ArrowDown');
    await ItemIs('quit');
    await page.keyboard.press('ArrowDown');
    await ItemIs('resume');  // round again
    await page.keyboard.press('m');  // M still works over the menu
    await WaitFor(page, '!window.pelko.audio.muted && document.querySelector(\'[data-item="sound"]\').textContent === "Sound: on"', 'M');
    await page.keyboard.press('Enter');
    await WaitFor(page, '!window.pelko.paused', 'Enter on Resume');
    // The highlight still on PLAY GAME: neither a Down nor an Enter reached the game.
    await Later(page, 3);
    if ((await Status(page, 'screen')) !== 2) throw new Error('a key of the menu reached the game');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.screen === 0', 'play');
    // F1 in play pauses and shows every key; Escape goes to the menu, and again to the game.
    const before = await Status(page, 'frame');
    await page.keyboard.press('F1');
    await WaitFor(page, 'window.pelko.paused && window.pelko.pauseMenu.keys && !document.getElementById("pause-keys").hidden', 'F1 in play');
    if ((await Status(page, 'frame')) > before + 2) throw new Error('the game ran on under the keys');
    await page.keyboard.press('Escape');
    await WaitFor(page, 'window.pelko.pauseMenu.open && !window.pelko.pauseMenu.keys && window.pelko.pauseMenu.item === "keys"', 'the menu on Keys');
    await page.keyboard.press('Escape');
    await WaitFor(page, '!window.pelko.paused', 'the game again');
    if ((await Status(page, 'screen')) !== 0) throw new Error('F1 or Escape reached the game');
    // Escape goes back to the game, never to the game's own A (back to the menu).
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the menu in play');
    await page.keyboard.press('Escape');
    await WaitFor(page, '!window.pelko.paused', 'Escape back to the game');
    await Later(page, 5);
    if ((await Status(page, 'screen')) !== 0) throw new Error('Escape in the menu reached the game');
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the menu in play');
    await page.keyboard.press('p');
    await WaitFor(page, '!window.pelko.paused', 'P again');
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the menu once more');
    await page.keyboard.press('ArrowUp');
    await ItemIs('quit');
    // F1 there shows every key; F1 again goes back to the menu.
    await page.keyboard.press('F1');
    await WaitFor(page, 'window.pelko.pauseMenu.keys', 'F1 in the menu');
    await page.keyboard.press('F1');
    await WaitFor(page, 'window.pelko.pauseMenu.open && !window.pelko.pauseMenu.keys', 'F1 again');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.ended && !document.getElementById("message").hidden', 'the end after Quit');
    NoProblems(page);
  },

  async 'on a phone the pause menu by the on-screen keys and by taps, the keys captioned for it'(context) {
    const page = await OpenPage(context, { emulate: kPhone });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await page.tap('#pause-button');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the pause menu');
    const captions = await Captions(page);
    const want = { up: 'Move', down: 'Move', left: 'Change', right: 'Change', a: 'Back', b: 'Back', start: 'Choose' };
    if (JSON.stringify(captions) !== JSON.stringify(want)) throw new Error('the captions in the pause menu: ' + JSON.stringify(captions));
    await page.tap('.key.down');
    await WaitFor(page, 'window.pelko.pauseMenu.item === "sound"', 'the pad\'s Down');
    await page.tap('.key.start');
    await WaitFor(page, 'window.pelko.audio.muted', 'Start on Sound');
    await page.tap('#pause-menu [data-item="keys"]');
    await WaitFor(page, 'window.pelko.pauseMenu.keys', 'the keys');
    await page.tap('#keys-back');
    await WaitFor(page, '!window.pelko.pauseMenu.keys', 'the menu again');
    await page.tap('.key.a');
    await WaitFor(page, '!window.pelko.paused', 'A back to the game');
    if ((await Captions(page)).start !== 'Choose' || (await Captions(page)).left !== '-')
      throw new Error('the captions did not go back to the main menu\'s: ' + JSON.stringify(await Captions(page)));
    await Later(page, 3);
    if ((await Status(page, 'screen')) !== 2) throw new Error('a key of the menu reached the game');
    await page.tap('.key.start');  // PLAY GAME, still highlighted
    await WaitFor(page, 'window.pelko.screen === 0', 'play');
    NoProblems(page);
  },

  async 'a frame is put on the canvas only when it changed, and no pad is read before the browser announces one'(context) {
    const page = await OpenPage(context, { beforeLoad: () => {
      window.canvasPuts = 0;
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        ++window.canvasPuts;
        return put.apply(this, args);
      };
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
      window.padReads = 0;
      navigator.getGamepads = () => { ++window.padReads; return [pad, null, null, null]; };
      window.announcePad = () => window.dispatchEvent(new Event('gamepadconnected'));
    } });
    await WaitFor(page, 'window.pelko.frame >= 64', 'the menu, past its first moves');
    const before = await page.evaluate(() => [window.pelko.frame, window.canvasPuts]);
    await Later(page, 64);
    const after = await page.evaluate(() => [window.pelko.frame, window.canvasPuts, window.padReads]);
    const frames = after[0] - before[0];
    const puts = after[1] - before[1];
    // The menu's picture changes on some frames, not on all.
    if (puts === 0 || puts >= frames) throw new Error(`${puts} pictures put on the canvas in ${frames} frames of the menu`);
    if (after[2] !== 0) throw new Error(`the pads were read ${after[2]} times with none announced`);
    await page.evaluate(() => window.announcePad());
    await Later(page, 5);
    if ((await page.evaluate(() => window.padReads)) < 5) throw new Error('an announced pad is not read every frame');
    NoProblems(page);
  },

  async 'a game controller drives the pause menu, each button on its release'(context) {
    const page = await OpenPage(context, { beforeLoad: () => {
      const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
      const pad = { id: 'Test pad', index: 0, connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0], buttons };
      // A browser announces a pad at its first press, as this one does.
      let announced = false;
      window.testPad = (button, down) => {
        buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
        pad.timestamp++;
        if (!announced) window.dispatchEvent(new Event('gamepadconnected'));
        announced = true;
      };
      navigator.getGamepads = () => [pad, null, null, null];
    } });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const Press = async (button) => {
      await page.evaluate((b) => window.testPad(b, true), button);
      await new Promise((resolve) => setTimeout(resolve, 150));
      await page.evaluate((b) => window.testPad(b, false), button);
    };
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.pauseMenu.open', 'the pause menu');
    await Press(13);  // d-pad down
    await WaitFor(page, 'window.pelko.pauseMenu.item === "sound"', 'the d-pad\'s Down');
    await Press(9);  // Start
    await WaitFor(page, 'window.pelko.audio.muted', 'Start on Sound');
    await Press(0);  // A: back to the game
    await WaitFor(page, '!window.pelko.paused', 'A back to the game');
    await Later(page, 5);
    if ((await Status(page, 'screen')) !== 2) throw new Error('a button of the menu reached the game');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.screen === 0', 'play from PLAY GAME');
    NoProblems(page);
  },

  async 'M turns the sound off and on, as the Mute button does, and never reaches the game'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await page.keyboard.press('ArrowDown');  // starts the audio; the menu clicks
    await WaitFor(page, 'window.pelko.audio.state === "running"', 'the audio to start');
    await page.keyboard.press('m');
    await WaitFor(page, 'window.pelko.audio.muted', 'M to mute');
    if ((await Text(page, '#mute-button')) !== 'Sound') throw new Error('the Mute button does not show the mute');
    // Silence: the meter goes quiet, and the next clip is not heard.
    const deadline = Date.now() + kWait;
    for (;;) {
      await page.evaluate('window.pelko.audio.peak = 0');
      await new Promise((resolve) => setTimeout(resolve, 150));
      if ((await Status(page, 'audio.peak')) === 0) break;
      if (Date.now() > deadline) throw new Error('the sound never went quiet after M');
    }
    const clips = await Status(page, 'audio.clips');
    await page.keyboard.press('ArrowDown');
    await WaitFor(page, `window.pelko.audio.clips > ${clips}`, 'the next clip');
    await AnimationFrames(page, 10);
    if ((await Status(page, 'audio.peak')) !== 0) throw new Error('sound came through after M');
    await page.keyboard.press('M');  // Shift+M too
    await WaitFor(page, '!window.pelko.audio.muted', 'M to turn the sound on again');
    await page.keyboard.press('ArrowDown');
    await WaitFor(page, 'window.pelko.audio.peak > 0', 'a clip heard again');
    NoProblems(page);
  },

  async 'after EXIT the page offers Play again, which starts the game afresh without a reload'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await page.evaluate(() => { window.notReloaded = true; });
    await ChooseExit(page);
    await WaitFor(page, 'window.pelko.ended && !document.getElementById("message").hidden', 'the end of the game');
    const said = await Text(page, '#message-text');
    if (/[Rr]eload/.test(said)) throw new Error('the end still asks for a reload: ' + said);
    if ((await Text(page, '#message-button')) !== 'Play again') throw new Error('no Play again button');
    const frame = await Status(page, 'frame');
    await page.keyboard.press('ArrowUp');  // the ended game hears no keys
    await AnimationFrames(page, 10);
    if ((await Status(page, 'frame')) !== frame) throw new Error('frames ran after EXIT');
    await page.click('#message-button');
    await WaitFor(page, 'window.pelko.games === 2 && window.pelko.frame >= 40', 'the new game');
    if (!(await page.evaluate('window.notReloaded'))) throw new Error('the page was reloaded');
    if (!(await page.$eval('#message', (e) => e.hidden))) throw new Error('the message stays over the new game');
    // Afresh: frame 40 of the new game is the runner's frame 40 from the new
    // start tick, with the highlight back on PLAY GAME.
    await page.keyboard.press('p');
    await WaitFor(page, 'window.pelko.paused', 'the pause');
    const shown = await Status(page, 'frame');
    const hash = await Status(page, 'hash');
    const want = RunnerHashes({ startTick: await Status(page, 'firstTick'), frames: shown + 1 });
    if (hash !== want[shown]) throw new Error(`frame ${shown} of the new game is not the runner's first game's`);
    await page.keyboard.press('p');
    // And it plays: Enter starts a game.
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.screen === 0', 'play in the new game');
    // A second EXIT offers it again.
    await page.keyboard.press('x');
    await WaitFor(page, 'window.pelko.screen === 2', 'the menu');
    await ChooseExit(page);
    await WaitFor(page, 'window.pelko.ended && !document.getElementById("message").hidden', 'the second end');
    await page.click('#message-button');
    await WaitFor(page, 'window.pelko.games === 3 && window.pelko.frame >= 5', 'the third game');
    NoProblems(page);
  },

  async 'the tab whose game was taken over offers Play here and takes it back'(context) {
    const first = await OpenPage(context);
    await WaitFor(first, 'window.pelko.frame >= 5', 'the first tab\'s game');
    const second = await OpenPage(context);
    await WaitFor(second, '!document.getElementById("message").hidden', 'the second tab\'s message');
    // The game is the other tab's: P and the Pause button pause nothing here.
    for (const what of ['P', 'the Pause button']) {
      if (what === 'P') await second.keyboard.press('p'); else await second.click('#pause-button');
      await AnimationFrames(second, 3);
      if (await Status(second, 'paused')) throw new Error(what + ' paused the tab without the game');
    }
    await second.click('#message-button');
    await WaitFor(second, 'window.pelko.lock === "held" && window.pelko.frame >= 5', 'the game in the second tab');
    await WaitFor(first, 'window.pelko.lock === "lost" && window.pelko.ended', 'the first tab to stop');
    await first.bringToFront();
    // No game runs here now: P and the Pause button open no pause menu over the message.
    for (const what of ['P', 'the Pause button']) {
      if (what === 'P') await first.keyboard.press('p'); else await first.click('#pause-button');
      await AnimationFrames(first, 3);
      if (await Status(first, 'paused')) throw new Error(what + ' paused the tab without the game');
    }
    if ((await Text(first, '#message-button')) !== 'Play here' || (await first.$eval('#message-button', (e) => e.hidden)))
      throw new Error('the first tab offers no Play here');
    await first.click('#message-button');
    await WaitFor(first, 'window.pelko.lock === "held" && window.pelko.games === 2 && window.pelko.frame >= 5', 'the game back in the first tab');
    await WaitFor(second, 'window.pelko.lock === "lost" && window.pelko.ended', 'the second tab to stop');
    if ((await Text(second, '#message-button')) !== 'Play here') throw new Error('the second tab offers no Play here');
    // The game plays in the first tab again.
    await first.keyboard.press('Enter');
    await WaitFor(first, 'window.pelko.screen === 0', 'play in the first tab');
    // The second tab is behind the first: no animation frame comes there, so wait in time.
    const frame = await Status(second, 'frame');
    await new Promise((resolve) => setTimeout(resolve, 500));
    if ((await Status(second, 'frame')) !== frame) throw new Error('the second tab still runs frames');
    NoProblems(first);
    NoProblems(second);
  },

  async 'the page installs as an app, and a reload with the server stopped still plays'() {
    // Only a profile's own context installs apps (an incognito one never
    // does); the server's port of its own keeps this case's worker apart.
    const context = browser.defaultBrowserContext();
    const server = await Serve({ '/': site }, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    let stopped = false;
    const sockets = new Set();
    server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
    try {
      const page = await OpenPage(context, { base });
      await WaitFor(page, 'window.pelko.frame >= 5 && window.pelko.offline === "ready" && navigator.serviceWorker.controller',
        'the service worker to keep the files');
      const cdp = await page.target().createCDPSession();
      const manifest = await cdp.send('Page.getAppManifest');
      if (manifest.errors.length) throw new Error('the manifest has errors: ' + JSON.stringify(manifest.errors));
      const parsed = JSON.parse(manifest.data);
      if (parsed.name !== 'Pelko-Dog' || parsed.display !== 'standalone' || parsed.orientation !== 'portrait')
        throw new Error('the manifest says: ' + manifest.data);
      const installable = await cdp.send('Page.getInstallabilityErrors');
      if (installable.installabilityErrors.length)
        throw new Error('not installable: ' + JSON.stringify(installable.installabilityErrors));
      // Each icon the manifest names is there, at its size.
      for (const icon of parsed.icons) {
        const size = await page.evaluate(async (src) => {
          const bitmap = await createImageBitmap(await (await fetch(src)).blob());
          return bitmap.width + 'x' + bitmap.height;
        }, icon.src);
        if (size !== icon.sizes) throw new Error(`${icon.src} is ${size}, not ${icon.sizes}`);
      }
      // The server goes: nothing answers on its port any more.
      await new Promise((resolve) => { server.close(resolve); for (const socket of sockets) socket.destroy(); });
      stopped = true;
      const gone = await page.evaluate((url) => fetch(url + 'not-kept.txt').then(() => 'answered', () => 'gone'), base);
      if (gone !== 'gone') throw new Error('the server still answers');
      page.problems = page.problems.filter((problem) => !/ERR_CONNECTION_REFUSED/.test(problem));  // that look's own
      await page.reload({ waitUntil: 'load' });
      await WaitFor(page, 'window.pelko.frame >= 5', 'the menu with the server stopped');
      await page.keyboard.press('Enter');
      await WaitFor(page, 'window.pelko.screen === 0', 'play with the server stopped');
      const frame = await Status(page, 'frame');
      await WaitFor(page, `window.pelko.frame >= ${frame + 32}`, 'a second of play offline');
      NoProblems(page);
      await page.close();
    } finally {
      if (!stopped) server.close();
    }
  },

  async 'a new build replaces the files the browser kept'(context) {
    // A site of its own, built again with one file changed.
    const copy = path.join(scratch, 'site-copy');
    fs.cpSync(site, copy, { recursive: true });
    const server = await Serve({ '/': copy }, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    try {
      const page = await OpenPage(context, { base });
      await WaitFor(page, 'window.pelko.frame >= 5 && window.pelko.offline === "ready" && navigator.serviceWorker.controller',
        'the service worker to keep the files');
      const before = await page.evaluate(() => caches.keys());
      if (before.length !== 1) throw new Error('caches: ' + before);
      fs.appendFileSync(path.join(copy, 'pelkodog-run.js'), '// the next build\n');
      const rebuilt = childProcess.spawnSync('cmake', ['-DPELKO_SITE_DIR=' + copy, '-DPELKO_WORKER_SOURCE=' + kWorkerSource,
        '-P', kWorkerScript], { encoding: 'utf8' });
      if (rebuilt.status !== 0) throw new Error('the worker was not written: ' + rebuilt.stderr);
      await page.reload({ waitUntil: 'load' });  // the browser looks for a new worker as the page opens
      await WaitFor(page, `caches.keys().then((k) => { window.kept = k; })
        && window.kept && window.kept.length === 1 && window.kept[0] !== ${JSON.stringify(before[0])}`,
      'the new build\'s files to replace the old');
      await page.reload({ waitUntil: 'load' });
      const worker = await page.evaluate(() => fetch('pelkodog-run.js').then((response) => response.text()));
      if (!worker.includes('the next build')) throw new Error('the old file is still served');
      await WaitFor(page, 'window.pelko.frame >= 5', 'the menu of the new build');
      NoProblems(page);
    } finally {
      server.close();
    }
  },
};

Main({
  label: 'page',
  cases,
  routes: { '/': site },
  scratch,
  started: (run) => ({ baseUrl, browser } = run),
});
