// A run's copy of the game, away from the page's thread: the check of a link
// and Watch play here, so that a long run (a million frames and more) or a
// seek far into one never holds up the page. The page sends the compiled
// game, its packed data, the run's files and the arguments; what the game
// tells the page (pictures, hashes, the verdict, sounds) goes back in one
// message each time the game gives the browser a turn, in the order said.
// The page's calls into the game come as { call, args }.
'use strict';
importScripts('pelkodog.js');
postMessage([]);  // here, and the game with it

var game = null;
var said = [];  // [name, args] for the page, not yet sent

function Say(name, args, transfer) {
  if (!said.length) setTimeout(Send, 0);  // after the game's stretch of frames
  said.push([name, args]);
  if (transfer) Say.transfer.push(transfer);
}
Say.transfer = [];

function Send() {
  var batch = said;
  var transfer = Say.transfer;
  said = [];
  Say.transfer = [];
  postMessage(batch, transfer);
}

// What the game's library asks of the page, answered here or passed on.
var page = new Proxy({
  lockHeld: false,  // a run keeps nothing
  present: function (frame) {
    var copy = frame.slice();
    Say('present', [copy], copy.buffer);
  },
  playClip: function (channels, sampleRate, samples) { Say('playClip', [channels, sampleRate, samples.slice()]); },
  frameShown: function (frame, tick) {
    Say('frameShown', [frame, tick, game._WebShownScreen(), frame === 0 ? game._WebSeedTick() >>> 0 : 0]);
  },
  loadScores: function () { return null; },
  saveScores: function () { return false; },
  pauseOnFocusLoss: function () { return false; },
}, {
  get: function (own, name) {
    if (name in own) return own[name];
    return function () { Say(name, Array.prototype.slice.call(arguments)); };
  },
});

onmessage = function (event) {
  var message = event.data;
  if (message.call) {
    if (game && game[message.call]) game[message.call].apply(null, message.args);
    return;
  }
  // The start: one copy of the game for this worker's life.
  var files = message.files;
  game = {
    pelkoPage: page,
    arguments: message.arguments,
    onAbort: function (what) { Say('aborted', [String(what || 'abort')]); },
    preRun: [function () {
      Object.keys(files).forEach(function (name) { game.FS.writeFile(name, files[name]); });
    }],
    instantiateWasm: function (imports, receive) {
      WebAssembly.instantiate(message.wasm, imports).then(receive, function (error) {
        Say('aborted', [String(error && error.message || error)]);
      });
      return {};
    },
    getPreloadedPackage: function () { return message.data; },
  };
  PelkoDog(game);
};
