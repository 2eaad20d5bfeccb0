// A long run for the page's tests and figures: the dog stands for about
// frames frames, then walks into the spiders, and the runner keeps the game
// as a run (no trace), starting from the given 200-byte table.
const childProcess = require('child_process');
const fs = require('fs');
const path = require('path');

function KeepLongRun(runnerPath, dataFolder, folder, table, frames) {
  for (const sub of ['Graph', 'Sound']) fs.cpSync(path.join(dataFolder, sub), path.join(folder, sub), { recursive: true });
  fs.writeFileSync(path.join(folder, 'Graph', 'highscore.dat'), table);
  const keys = ['0 down start', '4 up start'];
  for (let frame = 30000; frame < frames; frame += 30000) keys.push(`${frame} up c`);
  for (let frame = frames; frame < frames + 6000; frame += 60)
    keys.push(`${frame} down right`, `${frame + 2} up right`, `${frame + 30} down left`, `${frame + 32} up left`,
      `${frame + 40} down b`, `${frame + 42} up b`);
  fs.writeFileSync(path.join(folder, 'keys.txt'), keys.join('\n') + '\n');
  fs.mkdirSync(path.join(folder, 'runs'));
  const made = childProcess.spawnSync(runnerPath, ['--data', folder, '--keys', path.join(folder, 'keys.txt'), '--frames',
    String(frames + 6000), '--keep-runs', path.join(folder, 'runs')], { encoding: 'utf8' });
  const names = fs.readdirSync(path.join(folder, 'runs'));
  if (made.status !== 0 || names.length !== 1) throw new Error('the runner kept no long run: ' + made.stdout + made.stderr);
  return fs.readFileSync(path.join(folder, 'runs', names[0]), 'latin1');
}

module.exports = { KeepLongRun };
