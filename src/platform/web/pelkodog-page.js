// The page around the game: takes the game's lock (one tab at a time), reads
// a replay named in the address, sizes the canvas, runs the on-screen
// controls, the sound and the buttons, and keeps the high-score table in the
// browser's storage. The game's script (pelkodog.js) calls in through
// Module.pelkoPage; window.pelko shows what happened, for tests and the curious.
(function () {
  'use strict';

  var LOCK_NAME = 'pelkodog-HelloApp';  // the game's single-instance name
  var SCORES_KEY = 'pelkodog.highscore';
  var REPLAY_FILE = '/replay.keys';

  var params = new URLSearchParams(location.search);
  var replayName = params.get('replay');
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var $ = function (id) { return document.getElementById(id); };

  var status = window.pelko = {
    frame: -1,            // the last frame presented
    firstTick: 0,         // the tick count when the game started (its random seed)
    firstFrameMs: null,   // performance.now() when the first menu frame was shown
    hashes: replayName ? [] : null,  // every frame's hash, in a replay
    checks: [],           // a recording's hash lines as they passed
    mismatch: null,       // the first of them that differed
    ended: false,
    paused: false,
    shownAt: 0,           // performance.now() when the last frame was shown
    pausedAt: 0,          // and when the last pause began
    lock: replayName ? 'replay' : 'asking',
    audio: { state: 'none', clips: 0, audible: 0, muted: false, peak: 0 },
    storageRefused: false,
    replayError: null,    // why a replay named in the address could not be played
  };
  // The last frame's hash (FNV-1a 32, or a replay's own format), made only
  // when read: the game hashes no frame that nobody looks at.
  Object.defineProperty(status, 'hash', {
    enumerable: true,
    get: function () {
      return status.frame >= 0 && window.Module && Module._WebShownFrameHash ? Module._WebShownFrameHash() >>> 0 : 0;
    },
  });

  // --- picture -----------------------------------------------------------

  var image = context.createImageData(176, 220);
  var pixels = new Uint32Array(image.data.buffer);
  // Each RGB565 value's canvas pixel (RGBA in memory), worked out once: a
  // frame is then one look-up a pixel.
  var canvasColour = new Uint32Array(65536);
  for (var p = 0; p < 65536; ++p) {
    var r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
    canvasColour[p] = (0xFF000000 | (b << 3 | b >> 2) << 16 | (g << 2 | g >> 4) << 8 | (r << 3 | r >> 2)) >>> 0;
  }
  var touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;

  // The largest whole multiple of the frame, in device pixels, that fits.
  function Fit() {
    var ratio = window.devicePixelRatio || 1;
    var portrait = window.innerHeight >= window.innerWidth;
    document.body.classList.toggle('touch', touch);
    document.body.classList.toggle('portrait', touch && portrait);
    document.body.classList.toggle('landscape', touch && !portrait);
    $('pad-left').hidden = !touch;
    $('pad-right').hidden = !touch;
    var width = window.innerWidth;
    var height = window.innerHeight - $('bar').offsetHeight - ($('notice').hidden ? 0 : $('notice').offsetHeight);
    if (touch && portrait) height -= $('pad-right').offsetHeight + 12;
    // Beside the picture the keys need their own width (the groups themselves
    // stretch to fill what is left).
    if (touch && !portrait) width -= $('pad-left').firstElementChild.offsetWidth + $('pad-right').firstElementChild.offsetWidth + 48;
    var scale = Math.floor(Math.min(width * ratio / 176, height * ratio / 220));
    if (scale < 1) scale = 1;
    canvas.style.width = (176 * scale / ratio) + 'px';
    canvas.style.height = (220 * scale / ratio) + 'px';
  }
  window.addEventListener('resize', Fit);
  document.addEventListener('fullscreenchange', Fit);

  // --- messages over and under the picture -------------------------------

  function ShowMessage(text, buttonText, onClick) {
    $('message-text').textContent = text;
    var button = $('message-button');
    button.hidden = !buttonText;
    button.textContent = buttonText || '';
    button.onclick = onClick || null;
    $('message').hidden = false;
  }

  function ShowNotice(text) {
    $('notice').textContent = text;
    $('notice').hidden = !text;
    Fit();
  }

  // --- the lock: one tab at a time ----------------------------------------

  function HoldLock(lock) {
    if (!lock) return undefined;
    page.lockHeld = true;
    status.lock = 'held';
    return new Promise(function () {});  // until the page goes, or another tab takes over
  }

  function LockTaken() {
    if (!page.lockHeld) return;
    page.lockHeld = false;
    status.lock = 'lost';
    Module._WebLockLost();
  }

  function AskForLock() {
    if (replayName) return Promise.resolve();  // a replay keeps nothing
    if (!navigator.locks) {
      page.lockHeld = true;  // no Web Locks here: nothing to share the game with
      status.lock = 'held';
      return Promise.resolve();
    }
    return new Promise(function (resolve) {
      navigator.locks.request(LOCK_NAME, { ifAvailable: true }, function (lock) {
        if (!lock) {
          status.lock = 'busy';
          WaitForLock();
        }
        var holding = HoldLock(lock);
        resolve();
        return holding;
      }).catch(LockTaken);
    });
  }

  // When the other tab closes, the game comes here by itself.
  function WaitForLock() {
    navigator.locks.request(LOCK_NAME, function (lock) {
      if (page.lockHeld) return undefined;  // taken over already
      var holding = HoldLock(lock);
      $('message').hidden = true;
      Module._WebTakeOver();
      return holding;
    }).catch(LockTaken);
  }

  function TakeOver() {
    $('message-button').disabled = true;
    navigator.locks.request(LOCK_NAME, { steal: true }, function (lock) {
      var holding = HoldLock(lock);
      $('message').hidden = true;
      Module._WebTakeOver();
      return holding;
    }).catch(LockTaken);
  }

  // --- sound: Web Audio from the first key or touch on ----------------------

  var audio = null;  // { context, gain, analyser, source }

  function StartAudio() {
    if (audio) {
      if (audio.context.state === 'suspended') audio.context.resume().catch(function () {});
      return;
    }
    var AudioContextType = window.AudioContext || window.webkitAudioContext;
    if (!AudioContextType) return;
    try {
      var audioContext = new AudioContextType();
      var gain = audioContext.createGain();
      var analyser = audioContext.createAnalyser();
      gain.gain.value = status.audio.muted ? 0 : 1;
      gain.connect(analyser);
      analyser.connect(audioContext.destination);
      audio = { context: audioContext, gain: gain, analyser: analyser, source: null };
      audioContext.onstatechange = function () { status.audio.state = audioContext.state; };
      status.audio.state = audioContext.state;
      if (audioContext.state === 'suspended') audioContext.resume().catch(function () {});
    } catch (error) {
      audio = null;  // no audio device: silent
      status.audio.state = 'unavailable';
    }
  }
  ['keydown', 'touchstart', 'pointerdown'].forEach(function (type) {
    window.addEventListener(type, StartAudio, { capture: true, passive: true });
  });

  // The loudest sample that reached the speakers lately (0 when muted).
  function WatchLevel() {
    if (audio) {
      var samples = new Float32Array(audio.analyser.fftSize);
      audio.analyser.getFloatTimeDomainData(samples);
      var peak = 0;
      for (var i = 0; i < samples.length; ++i) peak = Math.max(peak, Math.abs(samples[i]));
      status.audio.peak = Math.max(status.audio.peak, peak);
    }
  }
  setInterval(WatchLevel, 20);

  function SetMuted(muted) {
    status.audio.muted = muted;
    if (audio) audio.gain.gain.value = muted ? 0 : 1;
    $('mute-button').textContent = muted ? 'Sound' : 'Mute';
  }
  $('mute-button').addEventListener('click', function () { SetMuted(!status.audio.muted); });

  // --- buttons -----------------------------------------------------------

  function ToggleFullScreen() {
    var root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(function () {});
    }
  }
  $('full-button').addEventListener('click', ToggleFullScreen);
  $('pause-button').addEventListener('click', function () { Module._WebSetPaused(status.paused ? 0 : 1); });
  $('paused').addEventListener('click', function () { Module._WebSetPaused(0); });
  // The buttons never keep the keyboard's focus: Space and Enter are the game's.
  Array.prototype.forEach.call(document.querySelectorAll('#bar button'), function (button) {
    button.addEventListener('mousedown', function (event) { event.preventDefault(); });
  });

  // --- on-screen controls: several fingers at once -------------------------

  var touchKeys = {};  // touch identifier -> the key element under it
  var heldCounts = {}; // handset key code -> fingers on it

  function KeyAt(x, y) {
    var element = document.elementFromPoint(x, y);
    return element && element.classList.contains('key') ? element : null;
  }

  function Press(element, down) {
    var code = Number(element.dataset.key);
    var before = heldCounts[code] || 0;
    var after = before + (down ? 1 : -1);
    heldCounts[code] = after;
    element.classList.toggle('held', after > 0);
    if (before === 0 && after > 0) Module._WebKeyEvent(code, 1);
    if (before > 0 && after === 0) Module._WebKeyEvent(code, 0);
  }

  function OnTouch(event) {
    event.preventDefault();
    for (var i = 0; i < event.changedTouches.length; ++i) {
      var point = event.changedTouches[i];
      var was = touchKeys[point.identifier] || null;
      var now = event.type === 'touchend' || event.type === 'touchcancel' ? null : KeyAt(point.clientX, point.clientY);
      if (was === now) continue;
      if (was) Press(was, false);
      if (now) Press(now, true);
      if (now) touchKeys[point.identifier] = now; else delete touchKeys[point.identifier];
    }
  }
  ['pad-left', 'pad-right'].forEach(function (id) {
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function (type) {
      $(id).addEventListener(type, OnTouch, { passive: false });
    });
  });

  // --- what the game's script calls ----------------------------------------

  var page = {
    lockHeld: false,
    present: function (frame) {
      for (var i = 0; i < frame.length; ++i) pixels[i] = canvasColour[frame[i]];
      context.putImageData(image, 0, 0);
    },
    frameShown: function (frame, tick) {
      if (frame === 0) {
        status.firstFrameMs = performance.now();
        status.firstTick = Module._WebSeedTick();
      }
      status.frame = frame;
      status.tick = tick;
      status.shownAt = performance.now();
    },
    frameHashed: function (frame, hash) {
      if (status.hashes) status.hashes.push(hash);
    },
    showOtherTab: function () {
      ShowMessage('Pelko-Dog is already open in another tab', 'Play here instead', TakeOver);
    },
    showStopped: function () {
      ShowMessage('Pelko-Dog moved to another tab.');
    },
    showPaused: function (paused) {
      status.paused = paused;
      if (paused) status.pausedAt = performance.now();
      $('paused').hidden = !paused;
      canvas.classList.toggle('dimmed', paused);
      $('pause-button').textContent = paused ? 'Go on' : 'Pause';
    },
    gameEnded: function () {
      status.ended = true;
      if (!replayName && status.lock === 'held') ShowMessage('Pelko-Dog has ended. Reload the page to play again.');
    },
    playClip: function (channels, sampleRate, samples) {
      status.audio.clips++;
      if (!audio || audio.context.state !== 'running') return;
      try {
        var frames = samples.length / channels;
        var buffer = audio.context.createBuffer(channels, frames, sampleRate);
        for (var c = 0; c < channels; ++c) {
          var data = buffer.getChannelData(c);
          for (var i = 0; i < frames; ++i) data[i] = samples[i * channels + c];
        }
        page.stopClip();
        var source = audio.context.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.gain);
        source.start();
        audio.source = source;
        if (!status.audio.muted) status.audio.audible++;
      } catch (error) {
        // A rate or size Web Audio refuses: that clip stays silent.
      }
    },
    stopClip: function () {
      if (!audio || !audio.source) return;
      try { audio.source.stop(); } catch (error) { /* ended already */ }
      audio.source = null;
    },
    loadScores: function () {
      var text = null;
      try { text = window.localStorage.getItem(SCORES_KEY); } catch (error) { return null; }
      if (!text || !/^([0-9a-f]{2})+$/.test(text)) return null;
      var bytes = new Uint8Array(text.length / 2);
      for (var i = 0; i < bytes.length; ++i) bytes[i] = parseInt(text.substr(2 * i, 2), 16);
      return bytes;
    },
    saveScores: function (bytes) {
      var text = '';
      for (var i = 0; i < bytes.length; ++i) text += (bytes[i] < 16 ? '0' : '') + bytes[i].toString(16);
      try {
        window.localStorage.setItem(SCORES_KEY, text);
      } catch (error) {
        status.storageRefused = true;
        ShowNotice('This browser would not keep the high scores: they last until the page is closed.');
        return false;
      }
      if (status.storageRefused) ShowNotice('');
      status.storageRefused = false;
      return true;
    },
    toggleFullScreen: ToggleFullScreen,
    replayRefused: function (problem) {
      status.replayError = problem;
      ShowMessage('Cannot play the replay ' + replayName + ': ' + problem);
    },
    replayChecked: function (frame, expected, got) {
      var check = { frame: frame, expected: expected, got: got };
      status.checks.push(check);
      if (expected !== got && !status.mismatch) {
        status.mismatch = check;
        console.warn('pelkodog: replay differs at frame ' + frame);
      }
    },
  };

  // --- start: the lock and the replay first, then the game -----------------

  function FetchReplay() {
    if (!replayName) return Promise.resolve();
    return fetch(replayName).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return response.text();
    }).then(function (text) {
      Module.FS.writeFile(REPLAY_FILE, text);
    }, function (error) {
      ShowMessage('Cannot read the replay ' + replayName + ': ' + error.message);
      throw error;
    });
  }

  window.Module = {
    canvas: canvas,
    pelkoPage: page,
    arguments: replayName ? ['--replay', REPLAY_FILE].concat(params.has('fast') ? ['--fast'] : []) : [],
    preRun: [function () {
      Module.addRunDependency('pelko-start');
      Promise.all([AskForLock(), FetchReplay()]).then(function () {
        Module.removeRunDependency('pelko-start');
      }, function () { /* shown already; the game does not start */ });
    }],
  };
  Fit();
})();
