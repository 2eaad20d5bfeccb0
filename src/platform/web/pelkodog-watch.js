// Watch steered as the desktop's viewer: pause, one frame, 1/2x to 8x, 5 s
// and minute seeks, the first and last frame, by the keys, the buttons under
// the picture and the on-screen keys. A seek starts the run again, unseen
// and fast up to the frame sought; the end of the run stays until A.
(function () {
  'use strict';

  var $ = function (id) { return document.getElementById(id); };
  var kSpeeds = [1, 2, 4, 8, 16];  // halves of the game's pace
  var kFiveSeconds = 161;          // frames 31 ms apart
  var kMinute = 1935;
  var kFixedKeys = { Home: 'home', End: 'end', PageUp: 'minuteBack', PageDown: 'minuteOn', '+': 'faster', '=': 'faster',
    '-': 'slower' };
  var kHandsetDoes = { start: 'pause', b: 'step', up: 'faster', down: 'slower', left: 'back', right: 'on', a: 'close' };

  var opened = window.pelkoRuns.opened;
  var on = !!(opened && opened.watching);
  var state = {
    on: on,
    speed: 2,
    paused: false,
    ended: false,     // the run has run to its end: its last frame stays
    closed: false,    // A: no more of it here
    from: 0,          // the frame this start of the run shows first
    seeking: false,   // the frames before it run unseen
    target: null,     // a seek asked for and not yet started
  };
  var restart = null;  // the page's: starts the run again (pelkodog-page.js)
  var stop = null;     // and stops it where it is
  var seekTimer = 0;

  function Frame() { return window.pelko ? window.pelko.frame : -1; }
  function Total() { return opened.frames || 0; }

  function SpeedText(halves) { return halves === 1 ? '1/2x' : halves / 2 + 'x'; }

  function Draw() {
    if (!on) return;
    var frame = Frame();
    var seeking = state.seeking || state.target !== null;
    var cover = $('watch-cover');
    var paused = state.paused || state.ended;
    cover.hidden = state.closed || !(paused || seeking);
    $('watch-title').textContent = seeking ? 'SEEKING' : state.ended ? 'END OF RUN' : 'REPLAY PAUSED';
    var shownFrame = seeking ? (state.target !== null ? state.target : state.from) : Math.max(frame, 0);
    $('watch-where').textContent = 'frame ' + (shownFrame + 1) + ' of ' + Total() + ', ' + SpeedText(state.speed);
    $('watch-help').hidden = seeking;
    $('watch-help').textContent = state.ended ? 'A: close \u00b7 Left, Home: back' :
      'Start: play \u00b7 B: one frame\nLeft, Right: 5 s \u00b7 PgUp, PgDn: 1 min\nHome, End: first, last\n' +
      'Up, Down: faster, slower \u00b7 A: close';
    $('watch-pause').textContent = state.paused && !state.ended ? '\u25b6' : '\u275a\u275a';
    $('watch-speed').textContent = SpeedText(state.speed);
    if ($('watch-bar').hidden !== state.closed) {
      $('watch-bar').hidden = state.closed;
      window.dispatchEvent(new Event('resize'));  // the picture makes room for the buttons
    }
    Where();
    if (window.pelko) {
      window.pelko.watch = { paused: state.paused, speed: state.speed, ended: state.ended, closed: state.closed,
        from: state.from, seeking: seeking };
    }
  }

  // How far the run has come, under the picture until the verdict is there.
  var whereShownAt = 0;
  function Where() {
    var frame = Frame();
    var now = performance.now();
    if (state.closed || opened.verdict !== null || (now - whereShownAt < 100 && !state.paused) || frame < state.from) return;
    whereShownAt = now;
    $('run-verdict').textContent = 'Watching the run: frame ' + (frame + 1).toLocaleString('en') + ' of ' +
      Total().toLocaleString('en');
  }

  // Starts the run again from its start to frame (0 to the last).
  function SeekTo(frame) {
    var last = Math.max(Total() - 1, 0);
    state.target = Math.max(0, Math.min(last, Math.round(frame)));
    Draw();
    // Presses that come quickly one after the other (a key held) add up
    // before the run starts again.
    clearTimeout(seekTimer);
    seekTimer = setTimeout(function () {
      var target = state.target;
      state.target = null;
      state.from = target;
      state.seeking = target > 0;
      state.ended = false;
      state.closed = false;
      restart();
      Draw();
    }, 120);
  }

  function Base() { return state.target !== null ? state.target : state.ended ? Total() - 1 : Math.max(Frame(), 0); }

  function Do(what) {
    if (!on) return false;
    var game = window.Module;
    if (!game || !game._WebSetPaused) return true;  // no copy of the game is running yet
    switch (what) {
    case 'pause':
      if (state.ended || state.target !== null) return true;
      game._WebSetPaused(state.paused ? 0 : 1);
      return true;
    case 'step':
      if (state.ended || state.target !== null) return true;
      if (!state.paused) game._WebSetPaused(1);
      else game._WebStepFrame();
      return true;
    case 'faster': case 'slower':
      var at = kSpeeds.indexOf(state.speed) + (what === 'faster' ? 1 : -1);
      if (at < 0 || at >= kSpeeds.length) return true;
      state.speed = kSpeeds[at];
      if (!state.ended) game._WebSetReplaySpeed(state.speed);
      Draw();
      return true;
    case 'back': SeekTo(Base() - kFiveSeconds); return true;
    case 'on': SeekTo(Base() + kFiveSeconds); return true;
    case 'minuteBack': SeekTo(Base() - kMinute); return true;
    case 'minuteOn': SeekTo(Base() + kMinute); return true;
    case 'home': SeekTo(0); return true;
    case 'end': SeekTo(Total() - 1); return true;
    case 'close':
      if (!state.ended) {
        stop();
        clearTimeout(seekTimer);
        state.target = null;
        state.seeking = false;
        if (opened.verdict === null) $('run-verdict').textContent = 'Watching stopped at frame ' + (Frame() + 1) + ' of ' + Total() + '.';
      }
      state.closed = true;
      $('run-watch').hidden = false;
      Draw();
      return true;
    }
    return false;
  }

  // The keyboard, ahead of the game's handler: the keys bound to the
  // handset's and the viewer's own; the pause, sound and full screen keys go
  // on to the game's handler as ever.
  window.addEventListener('keydown', function (event) {
    if (!on || event.ctrlKey || event.metaKey || event.altKey) return;
    var bound = window.pelkoKeys.actionOfKey(event.key);
    var what = kFixedKeys[event.key] || kHandsetDoes[bound];
    if (!what) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    // A held Left or Right seeks on; a held Start does not toggle again.
    if (event.repeat && (what === 'pause' || what === 'close')) return;
    Do(what);
  }, true);
  window.addEventListener('keyup', function (event) {
    if (on && (kFixedKeys[event.key] || kHandsetDoes[window.pelkoKeys.actionOfKey(event.key)])) event.stopImmediatePropagation();
  }, true);

  document.addEventListener('DOMContentLoaded', function () {
    if (!on) return;
    Array.prototype.forEach.call(document.querySelectorAll('#watch-bar button'), function (button) {
      button.addEventListener('click', function () { Do(button.dataset.do); });
      button.addEventListener('mousedown', function (event) { event.preventDefault(); });
    });
    $('watch-cover').addEventListener('click', function () { Do(state.ended ? 'close' : 'pause'); });
    Draw();
  });

  window.pelkoWatch = {
    on: on,
    state: state,
    start: function (restartRun, stopRun) {
      restart = restartRun;
      stop = stopRun;
    },
    // The game's arguments for this start of the run.
    arguments: function () {
      var words = ['--speed', String(state.speed), '--from', String(state.from)];
      if (state.paused) words.push('--paused');
      return words;
    },
    // An on-screen key (a handset key's name) went down.
    handset: function (name) { return Do(kHandsetDoes[name]); },
    showPaused: function (paused) {
      state.paused = paused;
      Draw();
    },
    frameShown: function (frame) {
      if (state.seeking && frame >= state.from) {
        state.seeking = false;
        Draw();
      }
      Where();
    },
    ended: function () {
      if (state.target !== null) return;
      state.ended = true;
      state.seeking = false;
      Draw();
    },
    // Sound only at the game's own pace, and never while seeking.
    soundDue: function () { return state.speed === 2 && !state.seeking; },
  };
})();
