// Kept and shared runs in the web page, in Debian's Chromium (headless,
// through puppeteer-core): a game played in the page to a table entry keeps
// its run, Share gives a link that carries it, and the link opened in
// another browser checks it as the desktop's --verify does (the same
// verdict, frame hash for frame hash with the runner); edited, cut and
// hostile links are refused in words and shown as text; an entry that falls
// off the table loses its run. Each case runs in a browser context of its own.
//
//   node tests/web/runs_test.js SITE RUNNER DATA
//
// SITE: build-web/site; RUNNER: pelkodog-headless (the desktop's pelkodog,
// when it lies beside it, gives the desktop's verdict); DATA: the folder
// with the Graph/ and Sound/ the site was packed from. PELKO_WEB_CASE=TEXT
// runs only the cases whose names hold TEXT.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const childProcess = require('child_process');
const { Main, MakeWaitFor, NoProblems, Status } = require('./cases');
const { KeepLongRun } = require('./long_run');
const { Serve } = require('./static_server');

const [site, runnerPath, dataFolder] = process.argv.slice(2);
if (!site || !runnerPath || !dataFolder) {
  console.error('usage: node tests/web/runs_test.js SITE RUNNER DATA');
  process.exit(2);
}
const kWait = 30000;  // a state of the page, on a busy two-core machine
const kLinkLimit = 4096;  // the longest link the long test game may need
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelkodog-runs-'));
const WaitFor = MakeWaitFor(scratch, kWait);
const desktopPath = path.join(path.dirname(runnerPath), 'pelkodog');
const figures = [];

// --- the runner and the desktop -------------------------------------------

// A table whose last entry any score beats: the first game to end enters it.
function OutOfReachTable() {
  const table = Buffer.alloc(200);
  for (let i = 0; i < 10; ++i) {
    table.write('Pelko-Dog', 20 * i, 'latin1');
    table.writeInt32LE(i < 9 ? 30000 : -1, 20 * i + 12);
  }
  return table;
}

let folders = 0;
function Folder() {
  const folder = path.join(scratch, 'run' + ++folders);
  fs.mkdirSync(folder);
  return folder;
}

// Runs the runner on a fresh copy of the data: with keys, a script or run;
// table, the high-score file; keepRuns, the runs it keeps. The trace's frame
// hashes, and the texts of the runs kept, oldest first.
function RunRunner({ keys, frames = null, table = null, keepRuns = false }) {
  const folder = Folder();
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
  fs.rmSync(path.join(folder, 'Graph', 'highscore.dat'), { force: true });
  if (table) fs.writeFileSync(path.join(folder, 'Graph', 'highscore.dat'), table);
  fs.writeFileSync(path.join(folder, 'keys.txt'), keys);
  const args = ['--data', folder, '--keys', path.join(folder, 'keys.txt'), '--trace', path.join(folder, 'trace.jsonl')];
  if (frames !== null) args.push('--frames', String(frames));
  if (keepRuns) {
    fs.mkdirSync(path.join(folder, 'runs'));
    args.push('--keep-runs', path.join(folder, 'runs'));
  }
  const result = childProcess.spawnSync(runnerPath, args, {
    encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'user-data') }) });
  if (result.status !== 0) throw new Error('runner failed: ' + result.stdout + result.stderr);
  const hashes = fs.readFileSync(path.join(folder, 'trace.jsonl'), 'utf8').trim().split('\n')
    .map((line) => JSON.parse(line).frameHash >>> 0);
  const runsFolder = path.join(folder, 'runs');
  const kept = fs.existsSync(runsFolder) ? fs.readdirSync(runsFolder).sort().map((name) => fs.readFileSync(path.join(runsFolder, name), 'latin1')) : [];
  return { hashes, kept };
}

// The verdict of the desktop's --verify (else the runner's) on text: its
// exit code and its line without the file's name.
function DesktopVerdict(text) {
  const file = path.join(Folder(), 'checked.run');
  fs.writeFileSync(file, text, 'latin1');
  const program = fs.existsSync(desktopPath) ? desktopPath : runnerPath;
  const result = childProcess.spawnSync(program, ['--verify', file], {
    encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(path.dirname(file), 'user-data') }) });
  const line = (result.stdout + result.stderr).trim().split('\n').pop();
  if (!line.startsWith(file + ': ')) throw new Error(path.basename(program) + ' --verify said: ' + result.stdout + result.stderr);
  return { code: result.status, verdict: line.slice(file.length + 2) };
}

// A link's run as the desktop's --share packs one: the text as it is, raw
// DEFLATE, base64url.
function LinkData(text) {
  return zlib.deflateRawSync(Buffer.from(text, 'latin1')).toString('base64url');
}

// --- the browser -----------------------------------------------------------

let browser = null;
let baseUrl = '';

function TrackProblems(page) {
  page.problems = [];
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push('console error: ' + message.text());
  });
  page.on('pageerror', (error) => page.problems.push('page error: ' + error.message));
  page.on('dialog', (dialog) => {
    page.problems.push('a dialog: ' + dialog.message());
    dialog.dismiss();
  });
}

async function OpenPage(context, address = baseUrl + 'index.html', setUp = null) {
  const page = await context.newPage();
  TrackProblems(page);
  await page.setViewport({ width: 1024, height: 800 });
  if (setUp) await page.evaluateOnNewDocument(setUp);
  await page.goto(address, { waitUntil: 'load' });
  return page;
}

// Opens a link's run (data, or a whole link) in a page of its own and waits
// for the verdict: the page, and what it says.
async function OpenRun(context, data) {
  const address = data.startsWith('http') ? data : baseUrl + 'index.html#run=' + data;
  const page = await OpenPage(context, address);
  await WaitFor(page, 'window.pelko.run && window.pelko.run.verdict !== null', 'the verdict on the run', 120000);
  const result = await page.evaluate(() => ({
    code: window.pelko.run.code,
    verdict: window.pelko.run.verdict,
    shown: document.getElementById('run-verdict').textContent,
    hashes: window.pelko.hashes,
    frame: window.pelko.frame,
    barElements: document.getElementById('run-bar').querySelectorAll('*').length,
    verdictElements: document.getElementById('run-verdict').children.length,
  }));
  if (result.shown !== result.verdict) throw new Error(`the page shows "${result.shown}", its verdict is "${result.verdict}"`);
  if (result.verdictElements !== 0) throw new Error('the verdict line holds markup');
  return Object.assign(result, { page });
}

// The run's text as the link carried it to the page.
function RunTextOf(page) {
  return page.evaluate(() => new TextDecoder('latin1').decode(window.Module.FS.readFile('/run.txt')));
}

// The page gives the verdict the desktop gives, and the runner's frame hash
// for every frame of the run.
async function ExpectDesktopVerdict(opened, text) {
  const desktop = DesktopVerdict(text);
  if (opened.verdict !== desktop.verdict || opened.code !== desktop.code)
    throw new Error(`the page says ${opened.code} "${opened.verdict}", the desktop ${desktop.code} "${desktop.verdict}"`);
  return desktop;
}

function ExpectRunnerHashes(opened, text, what) {
  const frames = Number(/^# frames-run (\d+)$/m.exec(text)[1]);
  const run = RunRunner({ keys: text, frames });
  if (opened.hashes.length !== frames) throw new Error(`${what}: the page hashed ${opened.hashes.length} frames, the run has ${frames}`);
  for (let frame = 0; frame < frames; ++frame)
    if (opened.hashes[frame] !== run.hashes[frame]) throw new Error(`${what}: frame ${frame} differs from the runner's`);
}

// A game of about frames frames (the dog stands, then walks into the
// spiders), as the runner keeps it, without a trace.
function LongRunText(frames) {
  return KeepLongRun(runnerPath, dataFolder, Folder(), OutOfReachTable(), frames);
}

// How busy the page's main thread is over ms of wall time: the share of it
// spent in tasks (Chromium's own count), and the longest task seen.
async function MainThreadBusy(page, ms) {
  const session = await page.target().createCDPSession();
  await session.send('Performance.enable');
  const TaskSeconds = async () => (await session.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  await page.evaluate(() => {
    window.testLongest = 0;
    window.testObserver = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.testLongest = Math.max(window.testLongest, entry.duration);
    });
    window.testObserver.observe({ type: 'longtask' });
  });
  const before = await TaskSeconds();
  const started = Date.now();
  await new Promise((resolve) => setTimeout(resolve, ms));
  const share = (await TaskSeconds() - before) * 1000 / (Date.now() - started);
  const longest = await page.evaluate(() => { window.testObserver.disconnect(); return window.testLongest; });
  await session.detach();
  return { share, longest };
}

// The runner's short game to a new high score, kept as a run.
function ShortRun() {
  const script = fs.readFileSync(path.join(__dirname, 'replays', 'new-high-score.keys'), 'utf8');
  const { kept } = RunRunner({ keys: script, frames: 700, table: OutOfReachTable(), keepRuns: true });
  if (kept.length !== 1) throw new Error(`the runner kept ${kept.length} runs of the short game`);
  return kept[0];
}

// Plays in the page until the new-high-score screen shows its name line
// (the runner's picture of it): one climb, then to and fro on row 1 until
// the spiders have taken every life.
async function PlayToANewHighScore(page) {
  const script = fs.readFileSync(path.join(__dirname, 'replays', 'new-high-score.keys'), 'utf8');
  const folder = Folder();
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
  fs.rmSync(path.join(folder, 'Graph', 'highscore.dat'), { force: true });
  fs.writeFileSync(path.join(folder, 'keys.txt'), script);
  const shot = path.join(folder, 'name.png');
  const result = childProcess.spawnSync(runnerPath, ['--data', folder, '--keys', path.join(folder, 'keys.txt'), '--frames', '540',
    '--shot', '538:' + shot], { encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(folder, 'user-data') }) });
  if (result.status !== 0) throw new Error('runner failed: ' + result.stdout + result.stderr);
  const namePicture = fs.readFileSync(shot).toString('base64');
  const NameLineDiffers = () => page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = document.createElement('canvas');
    canvas.width = 176;
    canvas.height = 220;
    canvas.getContext('2d').drawImage(bitmap, 0, 0);
    const want = canvas.getContext('2d').getImageData(0, 34, 176, 40).data;
    const have = document.getElementById('screen').getContext('2d').getImageData(0, 34, 176, 40).data;
    let differing = 0;
    for (let i = 0; i < want.length; i += 4) if (want[i] !== have[i] || want[i + 1] !== have[i + 1] || want[i + 2] !== have[i + 2]) ++differing;
    return differing;
  }, namePicture);
  await page.keyboard.press('Enter');
  await WaitFor(page, 'window.pelko.frame >= 3', 'the game');
  await page.keyboard.down('ArrowRight');
  await WaitFor(page, 'window.pelko.frame >= 85', 'the climb');
  await page.keyboard.up('ArrowRight');
  const deadline = Date.now() + 180000;
  for (let left = true; Date.now() < deadline; left = !left) {
    const key = left ? 'ArrowLeft' : 'ArrowRight';
    await page.keyboard.down(key);
    await WaitFor(page, `window.pelko.frame >= ${(await Status(page, 'frame')) + 40}`, 'the next turn');
    await page.keyboard.up(key);
    if ((await NameLineDiffers()) === 0) return NameLineDiffers;
  }
  throw new Error('the game did not end in a new high score');
}

// Waits until two frames in a row show the same picture: the name
// keyboard's highlight has stopped sliding.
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

// The table's rows as the Scores button shows them: rank, name, score and
// the buttons of each.
async function TableRows(page) {
  if (!(await Status(page, 'runs.open'))) await page.click('#scores-button');
  await WaitFor(page, '!document.getElementById("runs").hidden', 'the table over the picture');
  return page.$$eval('#runs-rows tr', (rows) => rows.map((row) => ({
    cells: Array.from(row.children).slice(0, 3).map((cell) => cell.textContent),
    buttons: Array.from(row.querySelectorAll('button')).map((button) => button.textContent),
    markup: row.querySelectorAll('td > :not(button)').length,
  })));
}

function EditRun(text, edit) {
  const lines = text.split('\n');
  edit(lines);
  return lines.join('\n');
}

// --- the cases ---------------------------------------------------------------

const cases = {
  async 'runs the runner kept, opened as links (the page\'s own and pelkodog --share\'s), give the desktop\'s verdict and the runner\'s frame hashes'(context) {
    const table = OutOfReachTable();
    const longGame = fs.readFileSync(path.join(__dirname, '..', 'golden', 'long_game.keys'), 'utf8');
    const { kept } = RunRunner({ keys: longGame, frames: 19500, table, keepRuns: true });
    if (kept.length !== 1) throw new Error(`the runner kept ${kept.length} runs of the long test game`);
    for (const [what, text] of [['the short game', ShortRun()], ['the long test game', kept[0]]]) {
      const started = Date.now();
      const opened = await OpenRun(context, LinkData(text));
      const checkMs = Date.now() - started;
      const desktop = await ExpectDesktopVerdict(opened, text);
      if (desktop.code !== 0 || !/^verified: /.test(opened.verdict)) throw new Error(`${what}: ${opened.verdict}`);
      ExpectRunnerHashes(opened, text, what);
      if ((await RunTextOf(opened.page)) !== text) throw new Error(`${what}: the page read another text than the link's`);
      // The page's own link to it reads the same, and is short.
      await WaitFor(opened.page, 'window.pelko.run.link !== null', 'the page\'s own link');
      const link = await Status(opened.page, 'run.link');
      NoProblems(opened.page);
      await opened.page.close();
      const again = await OpenRun(context, link);
      if (again.verdict !== opened.verdict) throw new Error(`${what}: the page's own link says "${again.verdict}"`);
      await ExpectDesktopVerdict(again, await RunTextOf(again.page));
      NoProblems(again.page);
      await again.page.close();
      // And the desktop's --share link to it.
      if (fs.existsSync(desktopPath)) {
        const file = path.join(Folder(), 'shared.run');
        fs.writeFileSync(file, text, 'latin1');
        const shared = childProcess.spawnSync(desktopPath, ['--share', file, '--page-address', baseUrl + 'index.html'], {
          encoding: 'utf8', env: Object.assign({}, process.env, { XDG_DATA_HOME: path.join(path.dirname(file), 'user-data') }) });
        const desktopLink = shared.stdout.trim();
        if (shared.status !== 0 || !desktopLink.startsWith(baseUrl + 'index.html#run='))
          throw new Error(`${what}: pelkodog --share said ${shared.status}: ${shared.stdout}${shared.stderr}`);
        const viaDesktop = await OpenRun(context, desktopLink);
        if (viaDesktop.verdict !== opened.verdict) throw new Error(`${what}: the desktop's link says "${viaDesktop.verdict}"`);
        NoProblems(viaDesktop.page);
        await viaDesktop.page.close();
      }
      figures.push(`${what}: ${opened.hashes.length} frames checked in ${checkMs} ms (page load included); ` +
        `its link ${link.length} characters (${LinkData(text).length} with the frames as they are)`);
      if (what === 'the long test game' && link.length > kLinkLimit) throw new Error(`the long test game's link has ${link.length} characters`);
    }
  },

  async 'an edited claim, a removed key line and a cut-short run are refused with the desktop\'s words'(context) {
    const text = ShortRun();
    const edits = [
      ['the score claim edited', (lines) => {
        const last = lines.length - 2;  // the result line (the text ends in a newline)
        lines[last] = lines[last].replace(/ score (\d+) /, (all, score) => ` score ${Number(score) + 100} `);
      }, 3, /^not verified: the replay scored 12 points, the run claims 112$/],
      ['the name claim edited', (lines) => {
        lines[lines.length - 2] = lines[lines.length - 2].replace(/ name \S+ /, ' name Rex ');
      }, 3, /^not verified: the replay's entry is named 1, the run claims Rex$/],
      ['a key line removed', (lines) => {
        lines.splice(lines.findIndex((line) => /^\d+ down right$/.test(line)), 1);
      }, 3, /^not verified: frame \d+ differs from the recording \(hash \d+, recorded \d+\)$/],
      ['cut short', (lines) => lines.splice(lines.length - 4, 3), 2,
        /^cannot read the run: cut short \(it does not end with its result line\)$/],
      ['cut in the middle', (lines) => lines.splice(20), 2, /^cannot read the run: cut short/],
      ['other rules', (lines) => lines.splice(4, 1, '# behaviour 2'), 2,
        /^cannot check the run: recorded by a version with other rules \(behaviour 2; this game plays behaviour 1\)$/],
    ];
    for (const [what, edit, code, words] of edits) {
      const edited = EditRun(text, edit);
      if (edited === text) throw new Error(what + ': the edit changed nothing');
      const opened = await OpenRun(context, LinkData(edited));
      await ExpectDesktopVerdict(opened, edited);
      if (opened.code !== code || !words.test(opened.verdict)) throw new Error(`${what}: ${opened.code} "${opened.verdict}"`);
      if (code === 2 && opened.frame !== -1) throw new Error(what + ': a run that cannot be read was played');
      if (await opened.page.$eval('#run-watch', (button) => !button.hidden) !== (code !== 2))
        throw new Error(what + ': Watch is offered wrongly');
      NoProblems(opened.page);
      await opened.page.close();
    }
  },

  async 'hostile links are refused in words, and all they bring is shown as text'(context) {
    const short = ShortRun();
    const markup = '<img src=x onerror="window.pwned=1"><b>bold</b>';
    const links = [
      ['an empty one', '', /^cannot read the run: the link carries none$/],
      ['a huge one', 'A'.repeat(70000), /^cannot read the run: the link is longer than 64 KiB$/],
      ['bad base64', 'not*base64!', /^cannot read the run: the link's run is not base64url$/],
      ['base64 with a lone last character', 'AAAAA', /^cannot read the run: the link's run is not base64url$/],
      ['no DEFLATE', Buffer.from('hello, no deflate here').toString('base64url'), /^cannot read the run: the link's run cannot be unpacked/],
      ['DEFLATE cut short', LinkData(short).slice(0, 100), /^cannot read the run: the link's run cannot be unpacked/],
      ['a bomb', zlib.deflateRawSync(Buffer.alloc(6 * 1024 * 1024, 'a')).toString('base64url'), /^cannot read the run: longer than 4 MiB unpacked$/],
      ['a zero byte', LinkData(short.replace('# format 3', '# format\0 3')), /zero byte/],
      ['markup in a line', LinkData(short.replace(/^0 up start$/m, markup)), /^cannot read the run: line \d+: expected .*got "<img src=x onerror=\\?"window\.pwned=1\\?"><b>bold<\/b>"$/],
      ['markup in the name', LinkData(short.replace(/ name \S+ /, ' name <i>R%20</i> ')),
        /^not verified: the replay's entry is named 1, the run claims <i>R <\/i>$/],
      ['no run at all', LinkData(markup), /^cannot read the run: /],
      // A few kilobytes that claim days of play, a step at a time, and prove none of it.
      ['a claim of too many frames', LinkData(EditRun(short, (lines) => {
        const end = lines.findIndex((line) => line.startsWith('# frames-run'));
        const steps = Array.from({ length: 160 }, () => '+32768 up c');
        lines.splice(end, 2, ...steps, '# frames-run 5243462',
          lines[end + 1].replace(/ frames \d+ /, ' frames 5243462 '));
      })), /^cannot read the run: no hash line after frame \d+ for more than 256 frames: not a whole run$/],
      // More frames than any game can last: refused by that bound before anything is replayed.
      ['a claim past two days of one game', LinkData(EditRun(short, (lines) => {
        const end = lines.findIndex((line) => line.startsWith('# frames-run'));
        const steps = Array.from({ length: 171 }, () => '+32768 up c');
        lines.splice(end, 2, ...steps, '# frames-run 5600001',
          lines[end + 1].replace(/ frames \d+ /, ' frames 5600001 '));
      })), /^cannot read the run: line \d+: claims 5,600,001 frames, more than the 5,600,000 \(two days of one game\) a run may hold$/],
    ];
    for (const [what, data, words] of links) {
      const opened = await OpenRun(context, data);
      if (!words.test(opened.verdict)) throw new Error(`${what}: "${opened.verdict}"`);
      if (opened.code === 2 && opened.frame !== -1) throw new Error(what + ': a link that cannot be read was played');
      if (opened.barElements !== 6) throw new Error(`${what}: the verdict's bar holds ${opened.barElements} elements`);
      if (await opened.page.evaluate('window.pwned !== undefined || document.querySelectorAll("img, b, i").length > 0'))
        throw new Error(what + ': the link\'s markup became part of the page');
      NoProblems(opened.page);
      await opened.page.close();
    }
  },

  async 'a long run\'s check shows how far it has come, and Stop ends it with words that prove nothing'(context) {
    // A game of 300,000 frames (the dog stands, then walks into the spiders),
    // kept by the runner without a trace.
    const folder = Folder();
    for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
    fs.writeFileSync(path.join(folder, 'Graph', 'highscore.dat'), OutOfReachTable());
    const keys = ['0 down start', '4 up start'];
    for (let frame = 30000; frame < 300000; frame += 30000) keys.push(`${frame} up c`);
    for (let frame = 300000; frame < 306000; frame += 60)
      keys.push(`${frame} down right`, `${frame + 2} up right`, `${frame + 30} down left`, `${frame + 32} up left`,
        `${frame + 40} down b`, `${frame + 42} up b`);
    fs.writeFileSync(path.join(folder, 'keys.txt'), keys.join('\n') + '\n');
    fs.mkdirSync(path.join(folder, 'runs'));
    const made = childProcess.spawnSync(runnerPath, ['--data', folder, '--keys', path.join(folder, 'keys.txt'), '--frames',
      '306000', '--keep-runs', path.join(folder, 'runs')], { encoding: 'utf8' });
    const names = fs.readdirSync(path.join(folder, 'runs'));
    if (made.status !== 0 || names.length !== 1) throw new Error('the runner kept no long run: ' + made.stdout + made.stderr);
    const text = fs.readFileSync(path.join(folder, 'runs', names[0]), 'latin1');
    const frames = Number(/^# frames-run (\d+)$/m.exec(text)[1]);
    const page = await OpenPage(context, baseUrl + 'index.html#run=' + LinkData(text));
    await WaitFor(page, '/^Checking the run: frame [0-9,]+ of /.test(document.getElementById("run-verdict").textContent)',
      'the check\'s progress');
    const progress = await page.$eval('#run-verdict', (line) => line.textContent);
    if (!progress.endsWith(' of ' + frames.toLocaleString('en'))) throw new Error('the progress says ' + progress);
    if (await page.$eval('#run-stop', (button) => button.hidden)) throw new Error('no Stop while the run is checked');
    await page.click('#run-stop');
    await WaitFor(page, 'window.pelko.run.verdict !== null', 'the verdict after Stop');
    const stopped = await page.evaluate(() => ({ code: window.pelko.run.code, verdict: window.pelko.run.verdict }));
    const words = /^stopped at frame ([0-9,]+) of ([0-9,]+): the run is neither verified nor refused$/.exec(stopped.verdict);
    if (stopped.code !== 1 || !words || Number(words[1].replace(/,/g, '')) >= frames ||
        words[2] !== frames.toLocaleString('en'))
      throw new Error(`after Stop: ${stopped.code} "${stopped.verdict}"`);
    if (!(await page.$eval('#run-stop', (button) => button.hidden))) throw new Error('Stop is still offered');
    if (await page.$eval('#run-watch', (button) => button.hidden)) throw new Error('Watch is not offered after Stop');
    NoProblems(page);
    await page.close();
  },

  async 'a long check and a far seek run in the game\'s worker: the page\'s thread stays free, the progress advances, Stop ends it'(context) {
    const text = LongRunText(300000);
    const frames = Number(/^# frames-run (\d+)$/m.exec(text)[1]);
    const page = await OpenPage(context, baseUrl + 'index.html#run=' + LinkData(text));
    const ProgressFrame = async () => {
      const line = await page.$eval('#run-verdict', (shown) => shown.textContent);
      const words = /^Checking the run: frame ([0-9,]+) of /.exec(line);
      return words ? Number(words[1].replace(/,/g, '')) : -1;
    };
    await WaitFor(page, '/^Checking the run: frame [0-9,]+ of /.test(document.getElementById("run-verdict").textContent)',
      'the check\'s progress');
    if (!page.workers().some((worker) => worker.url().endsWith('/pelkodog-run.js'))) throw new Error('no worker checks the run');
    // Two seconds of the check: the page's own thread is busy a small part of them.
    const busy = await MainThreadBusy(page, 2000);
    const first = await ProgressFrame();
    await WaitFor(page, `(() => { const m = /frame ([0-9,]+) of/.exec(document.getElementById("run-verdict").textContent);
      return m && Number(m[1].replace(/,/g, '')) > ${first}; })()`, 'the progress to advance');
    figures.push(`a check of ${frames} frames: the page's thread busy ${Math.round(busy.share * 100)}% of 2 s, ` +
      `its longest task ${Math.round(busy.longest)} ms`);
    if (busy.share > 0.5) throw new Error(`the page's thread was busy ${Math.round(busy.share * 100)}% of the check`);
    await page.click('#run-stop');
    await WaitFor(page, 'window.pelko.run.verdict !== null', 'the verdict after Stop');
    const stopped = await Status(page, 'run.verdict');
    if (!/^stopped at frame [0-9,]+ of [0-9,]+: the run is neither verified nor refused$/.test(stopped))
      throw new Error('after Stop: ' + stopped);
    for (let wait = 0; page.workers().length && wait < 100; ++wait) await new Promise((resolve) => setTimeout(resolve, 50));
    if (page.workers().length) throw new Error('the worker lives on after Stop');
    NoProblems(page);

    // Watch, sought to the last frame: replayed from the start in the worker.
    const watched = await OpenPage(context, baseUrl + 'index.html#run=' + LinkData(text), `try {
      if (!sessionStorage.getItem('test.watched')) sessionStorage.setItem('pelkodog.watch', ${JSON.stringify(LinkData(text))});
      sessionStorage.setItem('test.watched', '1');
    } catch (error) { /* a document of no origin: not the page */ }`);
    await WaitFor(watched, 'window.pelko.run.state === "watching" && window.pelko.frame >= 10', 'the run watched');
    await watched.keyboard.press('Space');
    await WaitFor(watched, 'window.pelko.watch.paused', 'the pause');
    await watched.keyboard.press('End');
    await WaitFor(watched, 'window.pelko.watch.seeking', 'the seek');
    const seeking = await MainThreadBusy(watched, 1000);
    figures.push(`a seek to frame ${frames}: the page's thread busy ${Math.round(seeking.share * 100)}% of 1 s`);
    if (seeking.share > 0.5) throw new Error(`the page's thread was busy ${Math.round(seeking.share * 100)}% of a seek`);
    await WaitFor(watched, `window.pelko.frame === ${frames - 1} && window.pelko.watch.paused && !window.pelko.watch.seeking`,
      'the last frame', 180000);
    const hashes = await Status(watched, 'hashes');
    if ((await Status(watched, 'hash')) !== hashes[frames - 1]) throw new Error('the frame shown is not the last frame hashed');
    NoProblems(watched);
  },

  async 'with the server stopped, the page still checks a link: its worker is kept for offline play'(context) {
    // A server of its own, so that it can go.
    const server = await Serve({ '/': site }, 0);
    const base = `http://127.0.0.1:${server.address().port}/`;
    const sockets = new Set();
    server.on('connection', (socket) => { sockets.add(socket); socket.on('close', () => sockets.delete(socket)); });
    let stopped = false;
    try {
      const page = await OpenPage(context, base + 'index.html');
      await WaitFor(page, 'window.pelko.offline === "ready" && navigator.serviceWorker.controller !== null',
        'the service worker to keep the files');
      await new Promise((resolve) => { server.close(resolve); for (const socket of sockets) socket.destroy(); });
      stopped = true;
      const opened = await OpenRun(context, base + 'index.html#run=' + LinkData(ShortRun()));
      if (opened.code !== 0 || !/^verified: /.test(opened.verdict)) throw new Error('with the server stopped: ' + opened.verdict);
      NoProblems(opened.page);
      await opened.page.close();
      await page.close();
    } finally {
      if (!stopped) server.close();
    }
  },

  async 'a game played to a table entry keeps its run; Watch and Share give it to others, checked as on the desktop'(context) {
    const page = await OpenPage(context);
    await page.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), OutOfReachTable().toString('hex'));
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    const NameLineDiffers = await PlayToANewHighScore(page);
    await WaitForStillPicture(page, 'the name keyboard at rest');
    await page.keyboard.press('Enter');  // types the highlighted key
    const typed = Date.now() + kWait;
    while ((await NameLineDiffers()) === 0 && Date.now() < typed) await page.evaluate(() => new Promise((r) => requestAnimationFrame(r)));
    await page.keyboard.press('Escape');  // A: confirmed (x types an x in name entry, as on the desktop)
    await WaitFor(page, 'window.pelko.runs.kept === 1', 'the kept run');
    const rows = await TableRows(page);
    const entry = rows[9];
    if (JSON.stringify(entry.buttons) !== '["Watch","Share"]' || rows.slice(0, 9).some((row) => row.buttons.length))
      throw new Error('the table\'s buttons: ' + JSON.stringify(rows));
    if (entry.markup) throw new Error('a row holds markup: ' + JSON.stringify(entry));
    await page.click('#runs-rows tr:nth-child(10) button:nth-child(2)');  // Share
    await WaitFor(page, 'window.pelko.runs.link !== null', 'the link');
    const link = await Status(page, 'runs.link');
    if (!link.startsWith(baseUrl + 'index.html#run=')) throw new Error('the link: ' + link);
    if ((await page.$eval('#runs-link', (field) => field.value)) !== link) throw new Error('the link is not shown');
    figures.push(`the game played in the page: a link of ${link.length} characters`);
    // Kept across a reload.
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu after the reload');
    const again = await TableRows(page);
    if (JSON.stringify(again[9].buttons) !== '["Watch","Share"]') throw new Error('after a reload: ' + JSON.stringify(again));
    NoProblems(page);

    // Someone else opens the link: the verdict, and the desktop's.
    const other = await browser.createBrowserContext();
    let frames = 0;
    try {
      const opened = await OpenRun(other, link);
      if (opened.code !== 0 || !new RegExp(`^verified: \\d+ points? by ${entry.cells[1]}, rank 10 in the table this run started from, \\d+ webs?, [\\d,]+ frames$`).test(opened.verdict))
        throw new Error('the link says: ' + opened.verdict);
      if (!opened.verdict.includes(`${Number(entry.cells[2]).toLocaleString('en')} point`)) throw new Error('the score: ' + opened.verdict);
      const text = await RunTextOf(opened.page);
      await ExpectDesktopVerdict(opened, text);
      ExpectRunnerHashes(opened, text, 'the game played in the page');
      frames = opened.hashes.length;
      const ticks = text.split('\n').filter((line) => /^\+?\d+ tick /.test(line)).length;
      figures.push(`the game played in the page: ${frames} frames, ${ticks} of them late (tick lines), ` +
        `${text.length} bytes of run as its link carries it`);
      NoProblems(opened.page);
    } finally {
      await other.close();
    }

    // Watch: the run at the game's own pace, here.
    await page.bringToFront();
    await page.click('#runs-rows tr:nth-child(10) button:nth-child(1)');  // Watch
    await WaitFor(page, 'window.pelko && window.pelko.run && window.pelko.run.state === "watching" && window.pelko.frame >= 0', 'the run to be watched');
    const start = { frame: await Status(page, 'frame'), at: Date.now() };
    await WaitFor(page, `window.pelko.frame >= ${start.frame + 64}`, 'two seconds of the run');
    const elapsed = Date.now() - start.at;
    if (elapsed < 64 * 31 * 0.8) throw new Error(`64 frames came in ${elapsed} ms: faster than the game's pace`);
    const watched = await Status(page, 'hashes');
    const run = RunRunner({ keys: await RunTextOf(page), frames });
    for (let frame = 0; frame < watched.length; ++frame)
      if (watched[frame] !== run.hashes[frame]) throw new Error(`watching: frame ${frame} differs from the runner's`);
    if (!(await page.$eval('#scores-button', (button) => button.hidden))) throw new Error('a watched run offers the table');
    NoProblems(page);
  },

  async 'a name typed on the page\'s keyboard (letters, a digit, Space, Backspace, Enter) is saved as typed, and its run verifies as on the desktop and in the runner'(context) {
    const page = await OpenPage(context);
    await page.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), OutOfReachTable().toString('hex'));
    await page.reload({ waitUntil: 'load' });
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    await PlayToANewHighScore(page);
    await WaitForStillPicture(page, 'the name keyboard at rest');
    // Space types a space and Enter keeps the name: neither is Start here,
    // and x types an x, not A.
    await page.keyboard.type('Web 5x');
    await page.keyboard.press('Backspace');
    await page.keyboard.press('Enter');
    await WaitFor(page, 'window.pelko.runs.kept === 1', 'the typed name kept', 120000);
    const table = Buffer.from(await page.evaluate(() => localStorage.getItem('pelkodog.highscore')), 'hex');
    if (table.length !== 200 || table.toString('latin1', 180, 185) !== 'Web 5' || table[185] !== 0)
      throw new Error('the saved entry of rank 10: ' + JSON.stringify(table.toString('latin1', 180, 192)));
    const rows = await TableRows(page);
    if (rows[9].cells[1] !== 'Web 5') throw new Error('the table shows ' + JSON.stringify(rows[9]));
    await page.click('#runs-rows tr:nth-child(10) button:nth-child(2)');  // Share
    await WaitFor(page, 'window.pelko.runs.link !== null', 'the link');
    const link = await Status(page, 'runs.link');
    NoProblems(page);
    const other = await browser.createBrowserContext();
    try {
      const opened = await OpenRun(other, link);
      if (opened.code !== 0 || !/^verified: \d+ points? by Web 5, rank 10 in the table this run started from, /.test(opened.verdict))
        throw new Error('the link says: ' + opened.verdict);
      const text = await RunTextOf(opened.page);
      await ExpectDesktopVerdict(opened, text);
      ExpectRunnerHashes(opened, text, 'the run of the typed name');
      NoProblems(opened.page);
    } finally {
      await other.close();
    }
  },

  async 'an entry that falls off the table loses its run; a run too long to keep is not kept and says so'(context) {
    const page = await OpenPage(context);
    await WaitFor(page, 'window.pelko.frame >= 5', 'the menu');
    // A table of ten names, one written as markup, and a run kept for each.
    const TableOf = (entries) => {
      const table = Buffer.alloc(200);
      entries.forEach(([name, score], i) => {
        table.write(name, 20 * i, 'latin1');
        table.writeInt32LE(score, 20 * i + 12);
      });
      return table.toString('hex');
    };
    const names = ['<i>A</i>', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J'];
    const entries = names.map((name, i) => [name, 100 - 10 * i]);
    await page.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), TableOf(entries));
    for (let i = 0; i < 10; ++i) {
      await page.evaluate((rank, score) => window.pelkoRuns.keep('# the run of rank ' + rank + '\n', rank, score), i + 1, entries[i][1]);
      await WaitFor(page, `JSON.parse(localStorage.getItem('pelkodog.runs') || '[]').length === ${i + 1}`, 'run ' + (i + 1) + ' kept');
    }
    let rows = await TableRows(page);
    if (rows[0].cells[1] !== '<i>A</i>' || rows[0].markup || rows.some((row) => row.buttons.length !== 2))
      throw new Error('the table: ' + JSON.stringify(rows));
    // A new top entry: J falls off, and its run goes with it.
    const shifted = [['K', 200]].concat(entries.slice(0, 9));
    await page.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), TableOf(shifted));
    await page.evaluate(() => window.pelkoRuns.keep('# the run of K\n', 1, 200));
    await WaitFor(page, 'window.pelko.runs.kept === 10 && JSON.parse(localStorage.getItem("pelkodog.runs")).some((run) => run.score === 200)', 'K\'s run kept');
    const kept = await page.evaluate(() => JSON.parse(localStorage.getItem('pelkodog.runs')).map((run) => run.score));
    if (kept.length !== 10 || kept.includes(10)) throw new Error('the runs kept after J fell off: ' + kept);
    // A new entry equal to one above it that has no run: the run is the new
    // entry's, the one below.
    const twins = [['K', 200], ['B', 90], ['B', 90]].concat(entries.slice(2, 9));
    await page.evaluate((hex) => localStorage.setItem('pelkodog.highscore', hex), TableOf(twins));
    await page.evaluate(() => localStorage.setItem('pelkodog.runs', JSON.stringify(
      JSON.parse(localStorage.getItem('pelkodog.runs')).filter((run) => run.score !== 90))));
    await page.evaluate(() => window.pelkoRuns.keep('# the run of the second B\n', 3, 90));
    await WaitFor(page, 'JSON.parse(localStorage.getItem("pelkodog.runs")).some((run) => run.score === 90)', 'the second B\'s run');
    rows = await TableRows(page);
    if (rows[1].buttons.length || rows[2].buttons.length !== 2) throw new Error('the equal entries\' runs: ' + JSON.stringify(rows.slice(0, 3)));
    // Within the budget: a run that packs to more than 64 KiB is not kept.
    const noise = await page.evaluate(() => {
      let text = '';
      for (let i = 0; i < 12000; ++i) text += Math.random().toString(36).slice(2) + '\n';
      return text;
    });
    await page.evaluate((text) => window.pelkoRuns.keep(text, 1, 200), noise);
    await WaitFor(page, '/not kept/.test(window.pelko.runs.note)', 'the line about the long run');
    const stored = await page.evaluate(() => localStorage.getItem('pelkodog.runs'));
    if (stored.length > 640 * 1024 || !stored.includes('"score":200')) throw new Error('the long run went into storage');
    rows = await TableRows(page);
    if (rows.filter((row) => row.buttons.length).length !== 9) throw new Error('the table after the long run: ' + JSON.stringify(rows));
    NoProblems(page);
  },
};

// --- running -----------------------------------------------------------------

Main({
  label: 'runs',
  cases,
  routes: { '/': site },
  scratch,
  started: (run) => ({ baseUrl, browser } = run),
  finished: () => {
    for (const figure of figures) console.log('   ' + figure);
  },
});
