// The page around the game: takes the game's lock (one tab at a time), reads
// a replay named in the address, sizes the canvas, runs the on-screen
// controls, the sound and the buttons, and keeps the high-score table in the
// browser's storage. The game's script (pelkodog.js) calls in through
// Module.pelkoPage; window.pelko shows what happened, for tests and the curious.
// The game's files are fetched once: after EXIT (Play again) or in a tab whose
// game was taken over (Play here) a fresh copy of the game starts from them.
// The pause menu (pelkodog-pause-menu.js) gets the page's actions at the end.
(function () {
  'use strict';

  var LOCK_NAME = 'pelkodog-HelloApp';  // the game's single-instance name
  var SCORES_KEY = 'pelkodog.highscore';
  var REPLAY_FILE = '/replay.keys';
  // A replay is held to what a recording can mean, as on the desktop.
  var REPLAY_LIMIT = 4 * 1024 * 1024;

  var params = new URLSearchParams(location.search);
  var replayName = params.get('replay');
  // The name as a message quotes it: an address can carry megabytes of it.
  var shownReplayName = replayName !== null && replayName.length > 60 ? replayName.slice(0, 60) + '...' : replayName;
  var runs = window.pelkoRuns;  // kept and shared runs (pelkodog-runs.js)
  var runLink = !!runs.opened;  // the page opened a link's run
  var watch = window.pelkoWatch;  // a link's run watched (pelkodog-watch.js)
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d', { alpha: false });
  var $ = function (id) { return document.getElementById(id); };

  var status = window.pelko = {
    frame: -1,            // the last frame presented
    firstTick: 0,         // the tick count when the game started (its random seed)
    firstFrameMs: null,   // performance.now() when the first menu frame was shown
    hashes: replayName || runLink ? [] : null,  // every frame's hash, in a replay
    checks: [],           // a recording's hash lines as they passed
    mismatch: null,       // the first of them that differed
    ended: false,
    paused: false,
    shownAt: 0,           // performance.now() when the last frame was shown
    pausedAt: 0,          // and when the last pause began
    lock: replayName || runLink ? 'replay' : 'asking',
    audio: { state: 'none', clips: 0, audible: 0, muted: window.pelkoPauseMenu.choices.muted, peak: 0 },
    storageRefused: false,
    replayError: null,    // why a replay named in the address could not be played
    verdict: null,        // a replay's verdict: { ok, text }, shown under the picture
    aborted: null,        // why the game's code stopped or could not start, when it did
    games: 0,             // copies of the game started in this page
    screen: -1,           // the screen the last frame showed (ScreenId), -1 before the first
    offline: 'none',      // the service worker: 'none', 'unavailable', 'registered', 'ready'
    runs: runs.status,    // the kept runs and the table's buttons
    run: runs.opened,     // the run of a link, its check and its verdict
  };
  window.pelkoKeys.said();
  // The last frame's hash (FNV-1a 32, or a replay's own format), made only
  // when read: the game hashes no frame that nobody looks at.
  Object.defineProperty(status, 'hash', {
    enumerable: true,
    get: function () {
      return status.frame >= 0 && window.Module && Module._WebShownFrameHash ? Module._WebShownFrameHash() >>> 0 : 0;
    },
  });

  // --- picture -----------------------------------------------------------

  // The picture the canvas was last given, over the RGBA bytes the game made
  // (its memory, or a worker's copy); made again when those bytes move.
  var image = null;
  var touch = navigator.maxTouchPoints > 0 || window.matchMedia('(pointer: coarse)').matches;

  var largestScale = 1;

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
    var height = window.innerHeight - $('bar').offsetHeight - ($('notice').hidden ? 0 : $('notice').offsetHeight) -
      ($('run-bar').hidden ? 0 : $('run-bar').offsetHeight) - ($('watch-bar').hidden ? 0 : $('watch-bar').offsetHeight);
    if (touch && portrait) height -= $('pad-right').offsetHeight + 12;
    // Beside the picture the keys need their own width (the groups themselves
    // stretch to fill what is left).
    if (touch && !portrait) width -= $('pad-left').firstElementChild.offsetWidth + $('pad-right').firstElementChild.offsetWidth + 48;
    var Scale = function (room) { return Math.floor(Math.min(room * ratio / 176, height * ratio / 220)); };
    // On a desktop the legend goes beside the picture when there is room for
    // it without making the picture smaller than twice its size (or than it
    // would be without the legend).
    var legend = $('legend');
    legend.hidden = touch;  // measured while shown
    if (!touch) {
      var without = Scale(width);
      var withLegend = Scale(width - legend.offsetWidth - 24);
      legend.hidden = withLegend < Math.min(without, 2) || withLegend < 1 || legend.offsetHeight > window.innerHeight;
      if (!legend.hidden) width -= legend.offsetWidth + 24;
    }
    var scale = Scale(width);
    if (scale < 1) scale = 1;
    // The pause menu's Scale: a smaller whole scale than the largest, if chosen.
    largestScale = scale;
    var chosen = window.pelkoPauseMenu.choices.scale;
    if (chosen > 0 && chosen < scale) scale = chosen;
    // The pause menu and the messages over the picture grow with it.
    $('screen-box').style.fontSize = Math.max(11, Math.round(220 * scale / ratio / 22)) + 'px';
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
    button.disabled = false;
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
    if (status.ended) page.showStopped();  // no game runs here to stop
    else Module._WebLockLost();
  }

  function AskForLock() {
    if (replayName || runLink) return Promise.resolve();  // a replay keeps nothing
    if (page.lockHeld) return Promise.resolve();  // a fresh game in the tab that has it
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

  // The loudest sample that reached the speakers lately (0 when muted),
  // watched only while a clip sounds and for a moment after it (the
  // analyser's window), not all the time.
  var levelTimer = 0;
  var levelSamples = null;
  var quietSince = 0;
  function WatchLevel() {
    if (audio) {
      if (!levelSamples || levelSamples.length !== audio.analyser.fftSize)
        levelSamples = new Float32Array(audio.analyser.fftSize);
      audio.analyser.getFloatTimeDomainData(levelSamples);
      var peak = 0;
      for (var i = 0; i < levelSamples.length; ++i) peak = Math.max(peak, Math.abs(levelSamples[i]));
      status.audio.peak = Math.max(status.audio.peak, peak);
    }
    if (!audio || (!audio.source && performance.now() - quietSince > 250)) {
      clearInterval(levelTimer);
      levelTimer = 0;
    }
  }
  function WatchLevelWhileSounding() {
    if (!levelTimer) levelTimer = setInterval(WatchLevel, 20);
  }
  function ClipEnded(source) {
    if (audio && audio.source === source) audio.source = null;
    quietSince = performance.now();
  }

  function SetMuted(muted) {
    status.audio.muted = muted;
    window.pelkoPauseMenu.choices.muted = muted;  // kept for the next visit
    window.pelkoPauseMenu.keep();
    window.pelkoPauseMenu.draw();
    if (audio) audio.gain.gain.value = muted ? 0 : 1;
    $('mute-button').textContent = muted ? 'Sound' : 'Mute';
    $('mute-button').title = muted ? 'Sound on (M)' : 'Sound off (M)';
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
  // No game runs in a tab that waits for another tab's: nothing to pause.
  function GameRunsHere() {
    return !status.ended && status.lock !== 'busy' && status.lock !== 'asking';
  }
  $('pause-button').addEventListener('click', function () {
    if (GameRunsHere()) Module._WebSetPaused(status.paused ? 0 : 1);
  });
  window.addEventListener('keydown', function (event) {
    if (!GameRunsHere() && (event.key === 'p' || event.key === 'P' || event.key === 'Pause')) event.stopImmediatePropagation();
  }, true);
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
    // While the pause menu is open the keys drive it, each on its release
    // (the game, paused, takes none of them).
    if (!down && window.pelkoPauseMenu.isOpen()) window.pelkoPauseMenu.handsetKey(element.dataset.name);
    var code = Number(element.dataset.key);
    var before = heldCounts[code] || 0;
    var after = before + (down ? 1 : -1);
    heldCounts[code] = after;
    element.classList.toggle('held', after > 0);
    if (watch.on) {  // the viewer's, never the run's
      if (before === 0 && after > 0) watch.handset(element.dataset.name);
      return;
    }
    if (before === 0 && after > 0) Module._WebKeyEvent(code, 1);
    if (before > 0 && after === 0) Module._WebKeyEvent(code, 0);
  }

  function OnTouch(event) {
    // A cancelled touch (the browser took it over) cannot be held back.
    if (event.cancelable) event.preventDefault();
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

  // The game reads the pads only while the browser has announced one (at its first press).
  var padsConnected = 0;
  window.addEventListener('gamepadconnected', function () { ++padsConnected; });
  window.addEventListener('gamepaddisconnected', function () { padsConnected = Math.max(0, padsConnected - 1); });

  var page = {
    lockHeld: false,
    padsConnected: function () { return padsConnected; },
    present: function (rgba) {
      if (!image || image.data.buffer !== rgba.buffer || image.data.byteOffset !== rgba.byteOffset)
        image = new ImageData(rgba, 176, 220);
      context.putImageData(image, 0, 0);
    },
    frameShown: function (frame, tick) {
      if (frame === 0) {
        status.firstFrameMs = performance.now();
        status.firstTick = Module._WebSeedTick();
        setTimeout(KeepOfflineSoon, 1000);
      }
      status.frame = frame;
      status.tick = tick;
      status.shownAt = performance.now();
      if (watch.on) watch.frameShown(frame);
      else if (runLink) runs.progress(frame);
      if (restartDue) RestartRun();
      var screen = Module._WebShownScreen();
      if (screen !== status.screen) page.screenShown(screen);
    },
    frameHashed: function (frame, hash) {
      if (status.hashes) status.hashes.push(hash);
    },
    showOtherTab: function () {
      ShowMessage('Pelko-Dog is already open in another tab', 'Play here instead', TakeOver);
    },
    showStopped: function () {
      ShowMessage('Pelko-Dog moved to another tab.', 'Play here', PlayHere);
    },
    showPaused: function (paused) {
      status.paused = paused;
      if (paused) status.pausedAt = performance.now();
      $('pause-button').textContent = paused ? 'Resume' : 'Pause';
      if (watch.on) {  // the viewer's own words over the picture, no menu
        canvas.classList.toggle('dimmed', paused);
        watch.showPaused(paused);
        return;
      }
      // Under the table of runs (Scores) the game waits without the pause menu.
      var menu = paused && !runs.status.open;
      $('paused').hidden = !menu;
      canvas.classList.toggle('dimmed', paused);
      $('pause-button').textContent = paused ? 'Resume' : 'Pause';
      window.pelkoPauseMenu.show(menu);
      window.pelkoControls.show(menu ? 'pause' : status.screen);
      Fit();  // the legend's new lines may no longer fit beside the picture
    },
    // Asked by the game as the tab hides or the window loses the focus.
    pauseOnFocusLoss: function () { return window.pelkoPauseMenu.choices.pauseOnFocusLoss; },
    gameEnded: function () {
      status.ended = true;
      window.pelkoControls.show(watch.on ? 'watch' : -1);  // no screen of the game is there to use
      if (watch.on) watch.ended();
      if (!replayName && status.lock === 'held') ShowMessage('Pelko-Dog has ended.', 'Play again', PlayAgain);
    },
    playClip: function (channels, sampleRate, samples) {
      status.audio.clips++;
      if (!audio || audio.context.state !== 'running' || (watch.on && !watch.soundDue())) return;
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
        source.onended = function () { ClipEnded(source); };
        source.start();
        audio.source = source;
        WatchLevelWhileSounding();
        if (!status.audio.muted) status.audio.audible++;
      } catch (error) {
        // A rate or size Web Audio refuses: that clip stays silent.
      }
    },
    stopClip: function () {
      if (!audio || !audio.source) return;
      try { audio.source.stop(); } catch (error) { /* ended already */ }
      audio.source = null;
      quietSince = performance.now();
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
      runs.tableChanged();
      return true;
    },
    toggleFullScreen: ToggleFullScreen,
    toggleMute: function () { SetMuted(!status.audio.muted); },
    setTitle: function (title) { document.title = title; },
    screenShown: function (screen) {
      status.screen = screen;
      if (status.paused) return;
      window.pelkoControls.show(watch.on ? 'watch' : screen);
      Fit();
    },
    replayRefused: function (problem) {
      status.replayError = problem;
      ShowMessage(replayName ? 'Cannot play the replay ' + shownReplayName + ': ' + problem : 'Cannot play the run: ' + problem);
    },
    keepRun: function (text, rank, score) { runs.keep(text, rank, score); },
    runOpened: function (text, frames) { runs.reshare(text, frames); },
    runsStopped: function () { runs.stopped(); },
    runVerdict: function (code, verdict) { runs.verdict(code, verdict); },
    // What a replay found, in words under the picture (and in the console,
    // where the desktop has its stderr).
    replayVerdict: function (ok, text) {
      status.verdict = { ok: ok, text: text };
      if (!ok) console.warn('pelkodog: replay: ' + text);
      if (!runLink) ShowNotice('Replay: ' + text);  // a run's verdict has a line of its own
    },
    replayNote: function (text) {
      console.warn('pelkodog: replay: ' + text);
      ShowNotice('Replay: ' + text);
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

  // The README's rule: a replay is fetched from beside the page. Only a
  // relative path of plain names below the page's folder is taken; a scheme
  // (data:, blob:, http:), another host, an absolute path or a step up is
  // refused before anything is fetched.
  function ReplayUrl(name) {
    var segments = name.split('/');
    var plain = /^[A-Za-z0-9_][A-Za-z0-9 _.,+()-]*$/;
    for (var i = 0; i < segments.length; ++i)
      if (!plain.test(segments[i])) return null;
    var folder = location.href.replace(/[?#].*$/, '').replace(/[^/]*$/, '');
    var url = new URL(name, folder);
    if (url.origin !== location.origin || url.href.indexOf(folder) !== 0) return null;
    return url.href;
  }

  // The body of a response, but never more than limit bytes of it.
  function ReadCapped(response, limit) {
    var tooLarge = new Error('larger than the limit of ' + limit / (1024 * 1024) + ' MB');
    var declared = Number(response.headers.get('Content-Length'));
    if (declared > limit) {
      if (response.body) response.body.cancel().catch(function () {});
      return Promise.reject(tooLarge);
    }
    if (!response.body || !response.body.getReader) {
      return response.arrayBuffer().then(function (buffer) {
        if (buffer.byteLength > limit) throw tooLarge;
        return new Uint8Array(buffer);
      });
    }
    var reader = response.body.getReader();
    var parts = [];
    var size = 0;
    function Next() {
      return reader.read().then(function (step) {
        if (step.done) {
          var bytes = new Uint8Array(size);
          for (var i = 0, at = 0; i < parts.length; at += parts[i].length, ++i) bytes.set(parts[i], at);
          return bytes;
        }
        size += step.value.length;
        if (size > limit) {
          reader.cancel().catch(function () {});
          throw tooLarge;
        }
        parts.push(step.value);
        return Next();
      });
    }
    return Next();
  }

  function FetchReplay() {
    if (runLink) return runs.prepare(Module.FS);
    if (!replayName) return Promise.resolve();
    var url = ReplayUrl(replayName);
    if (!url) {
      var refused = 'only a file beside the page is played (a relative path such as replays/game.rec)';
      status.replayError = refused;
      status.ended = true;
      ShowMessage('Cannot play the replay ' + shownReplayName + ': ' + refused);
      return Promise.reject(new Error(refused));
    }
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
      return ReadCapped(response, REPLAY_LIMIT);
    }).then(function (bytes) {
      Module.FS.writeFile(REPLAY_FILE, bytes);
    }, function (error) {
      status.replayError = error.message;
      status.ended = true;
      ShowMessage('Cannot read the replay ' + shownReplayName + ': ' + error.message);
      throw error;
    });
  }

  // Whatever stops the game's code (memory, a fault) and a browser without
  // WebAssembly say so on the page.
  function Aborted(what) {
    status.aborted = String(what || 'abort');
    status.ended = true;
    if (typeof WebAssembly !== 'object') {
      ShowMessage('This browser cannot run Pelko-Dog: it has no WebAssembly (or it is turned off).');
    } else {
      var why = what ? ': ' + what : ' (out of memory, or a fault in its code)';
      ShowMessage('Pelko-Dog stopped' + why + '. Reload the page to start again.');
    }
  }
  // A fault of the game's code that no abort reports (a trap in a callback).
  function Trapped(error) {
    if (typeof WebAssembly === 'object' && error instanceof WebAssembly.RuntimeError && status.aborted === null)
      Aborted(error.message);
  }
  window.addEventListener('error', function (event) { Trapped(event.error); });
  window.addEventListener('unhandledrejection', function (event) { Trapped(event.reason); });

  // --- a copy of the game, started from the files fetched once -------------

  // The compiled game and its packed data, fetched as the page opens.
  var gameFiles = { wasm: null, data: null };

  // The page's head started both fetches (window.pelkoEarlyFiles); what
  // it could not start, or what failed there, is fetched here again.
  function FetchGameFiles() {
    var early = window.pelkoEarlyFiles || {};
    window.pelkoEarlyFiles = null;
    var compiled = early.wasm || WebAssembly.compileStreaming(fetch('pelkodog.wasm'));
    gameFiles.wasm = compiled.catch(function () {
      // A server that names .wasm otherwise: compile from the bytes.
      return fetch('pelkodog.wasm').then(Fetched).then(function (response) { return response.arrayBuffer(); })
        .then(function (bytes) { return WebAssembly.compile(bytes); });
    });
    var data = early.data ? early.data.then(Fetched) : Promise.reject(new Error('not fetched yet'));
    gameFiles.data = data.catch(function () { return fetch('pelkodog.data').then(Fetched); })
      .then(function (response) { return response.arrayBuffer(); });
  }

  function Fetched(response) {
    if (!response.ok) throw new Error(response.url + ': ' + response.status + ' ' + response.statusText);
    return response;
  }

  function LoadFailed(error) {
    status.aborted = String(error && error.message || error);
    ShowMessage('Pelko-Dog could not be loaded (' + (error && error.message || error) + ').', 'Try again', function () {
      location.reload();
    });
  }

  // Starts a fresh copy of the game: its own memory, a new start, the kept
  // table read again. The page's state (sound, lock, controls) stays.
  function StartGame(watchArguments) {
    if (runLink) {
      StartRunCopy(runs.arguments().concat(watchArguments || []));
      return;
    }
    status.games++;
    status.frame = -1;
    if (status.hashes) status.hashes = [];
    status.firstTick = 0;
    status.ended = false;
    status.screen = -1;
    page.showPaused(false);
    window.pelkoControls.show(watch.on ? 'watch' : -1);
    // The lock is asked for while the game's code is made ready, not after.
    var lockAsked = AskForLock();
    window.Module = {
      canvas: canvas,
      pelkoPage: page,
      onAbort: Aborted,
      arguments: replayName ? ['--replay', REPLAY_FILE].concat(params.has('fast') ? ['--fast'] : []) : [],
      preRun: [function () {
        Module.addRunDependency('pelko-start');
        Promise.all([lockAsked, FetchReplay()]).then(function () {
          Module.removeRunDependency('pelko-start');
        }, function () { /* shown already; the game does not start */ });
      }],
      instantiateWasm: function (imports, receive) {
        gameFiles.wasm.then(function (compiled) { return WebAssembly.instantiate(compiled, imports); })
          .then(function (instance) { receive(instance); }, LoadFailed);
        return {};
      },
      // A copy, so that nothing the game's file system does reaches the kept bytes.
      getPreloadedPackage: function () { return gameFiles.kept.slice(0); },
    };
    gameFiles.data.then(function (bytes) {
      if (typeof PelkoDog !== 'function') throw new Error('pelkodog.js could not be loaded');
      gameFiles.kept = bytes;
      PelkoDog(window.Module);
    }).catch(LoadFailed);
  }

  // --- a run's copy of the game, in a worker (pelkodog-run.js) -------------

  // The check of a link and Watch run the game in a worker, so that a long
  // run, or a seek far into one, never holds up the page. window.Module is
  // then a stand-in: the page's calls go to the worker, and what the game
  // says comes back to the page object, in its order. FS holds the files
  // the copy gets as it starts (the run's).
  var kRunCalls = ['_WebSetPaused', '_WebStepFrame', '_WebSetReplaySpeed', '_WebStopRun', '_WebQuit', '_WebKeyEvent'];
  function StartRunCopy(gameArguments) {
    status.games++;
    status.frame = -1;
    status.hashes = [];
    status.firstTick = 0;
    status.ended = false;
    status.screen = -1;
    page.showPaused(false);
    window.pelkoControls.show(watch.on ? 'watch' : -1);
    var files = {};
    var shown = { screen: -1, seedTick: 0, hash: 0 };  // as the last frame left them
    var worker = null;
    var copy = window.Module = {
      pelkoPage: page,
      FS: {
        writeFile: function (name, bytes) { files[name] = bytes; },
        readFile: function (name) {
          if (!(name in files)) throw new Error(name + ': no such file');
          return files[name];
        },
      },
      _WebShownScreen: function () { return shown.screen; },
      _WebSeedTick: function () { return shown.seedTick; },
      _WebShownFrameHash: function () { return shown.hash; },
      // Ends the copy where it is, at once.
      stop: function () {
        if (worker) worker.terminate();
        worker = null;
      },
    };
    kRunCalls.forEach(function (name) {
      copy[name] = function () {
        if (worker) worker.postMessage({ call: name, args: Array.prototype.slice.call(arguments) });
      };
    });
    function Heard(event) {
      for (var i = 0; i < event.data.length && worker; ++i) {
        var name = event.data[i][0];
        var args = event.data[i][1];
        if (name === 'frameShown') {
          shown.screen = args[2];
          if (args[0] === 0) shown.seedTick = args[3];
        } else if (name === 'frameHashed') {
          shown.hash = args[1];
        }
        if (copy.pelkoPage !== page) return;  // stopped: nothing more reaches the page
        if (name === 'aborted') {
          copy.stop();
          Aborted(args[0]);
          return;
        }
        page[name].apply(page, args);
        if (name === 'gameEnded') copy.stop();
      }
    }
    var refused = false;  // the link's run could not be read: said so already
    var prepared = FetchReplay().catch(function (error) {
      refused = true;
      throw error;
    });
    Promise.all([prepared, gameFiles.wasm, gameFiles.data]).then(function (got) {
      if (copy.pelkoPage !== page) return;  // stopped before it started
      worker = new Worker('pelkodog-run.js');
      var heard = false;  // its script has come: it says so at once
      worker.onmessage = function (event) {
        heard = true;
        Heard(event);
      };
      worker.onerror = function (event) {
        copy.stop();
        if (copy.pelkoPage !== page) return;
        // No word from it yet: its script never came (a server gone, say).
        if (!heard) LoadFailed(new Error('pelkodog-run.js could not be loaded'));
        else Aborted(event.message);
      };
      worker.postMessage({ wasm: got[1], data: got[2], files: files, arguments: gameArguments });
    }, function (error) {
      if (!refused) LoadFailed(error);
    });
  }

  // The keys the game's own handler takes (the pause menu's key, sound,
  // full screen), for a run's copy: in its worker it hears no keys.
  window.addEventListener('keydown', function (event) {
    if (!runLink || status.ended || event.ctrlKey || event.metaKey || event.altKey || event.repeat) return;
    var bound = window.pelkoKeys.codeOfKey(event.key);
    if (bound === -2) Module._WebSetPaused(status.paused ? 0 : 1);
    else if (bound === -3) SetMuted(!status.audio.muted);
    else if (bound === -4) ToggleFullScreen();
    else return;
    event.preventDefault();
  });
  // Watch waits while the tab is hidden or the window has lost the focus, as
  // the game does (a check goes on: it shows nothing).
  function WatchAway() {
    if (watch.on && !status.ended && !status.paused && window.pelkoPauseMenu.choices.pauseOnFocusLoss) Module._WebSetPaused(1);
  }
  window.addEventListener('blur', WatchAway);
  document.addEventListener('visibilitychange', function () { if (document.hidden) WatchAway(); });

  // Watch: the run from its start again, for a seek. The copy of the game
  // that runs now is told to stop, and nothing it does from here on reaches
  // the page.
  var restartDue = false;  // asked for before the copy starting now showed a frame
  function RestartRun() {
    if (status.frame < 0 && !status.ended) {
      restartDue = true;
      return;
    }
    restartDue = false;
    var words = watch.arguments();
    StopRun();
    StartGame(words);
  }

  // The copy of the game running now stops, unheard.
  function StopRun() {
    var old = window.Module;
    if (old && old.pelkoPage === page) {
      old.pelkoPage = new Proxy({}, { get: function () { return function () { return null; }; } });
      if (old.stop) old.stop();
      else if (old._WebQuit) old._WebQuit();
    }
  }
  watch.start(RestartRun, StopRun);

  function PlayAgain() {
    $('message').hidden = true;
    StartGame();
  }

  // The tab whose game was taken takes it back.
  function PlayHere() {
    $('message-button').disabled = true;
    navigator.locks.request(LOCK_NAME, { steal: true }, function (lock) {
      var holding = HoldLock(lock);
      $('message').hidden = true;
      StartGame();
      return holding;
    }).catch(LockTaken);
  }

  // --- kept like an app: the files stay in the browser for offline play ----

  // Registered once the game shows its first frame (or soon after the page
  // has loaded, when no game starts here): the worker's first install
  // fetches the whole site again, which on a small machine would otherwise
  // compete with the game's own start.
  var offlineAsked = false;
  function KeepOfflineSoon() {
    if (offlineAsked) return;
    offlineAsked = true;
    KeepOffline();
  }

  function KeepOffline() {
    if (!('serviceWorker' in navigator)) {
      status.offline = 'unavailable';  // an insecure address, or an old browser
      return;
    }
    navigator.serviceWorker.register('service-worker.js').then(function () {
      status.offline = 'registered';
      return navigator.serviceWorker.ready;
    }).then(function () {
      status.offline = 'ready';
    }, function () {
      status.offline = 'unavailable';
    });
  }

  // --- the pause menu's actions ---------------------------------------------

  window.pelkoPauseMenu.start({
    // True when the game pauses (there is one running here).
    pause: function () {
      if (!GameRunsHere()) return false;
      Module._WebSetPaused(1);
      return true;
    },
    resume: function () { if (!status.ended) Module._WebSetPaused(0); },
    setMuted: SetMuted,
    toggleFullScreen: ToggleFullScreen,
    isFullScreen: function () { return !!document.fullscreenElement; },
    largestScale: function () { return largestScale; },
    fit: Fit,
    quit: function () { if (!status.ended) Module._WebQuit(); },  // the game ends as after EXIT
  });
  SetMuted(status.audio.muted);

  if (typeof WebAssembly !== 'object') {
    Aborted('no WebAssembly');
  } else {
    FetchGameFiles();
    StartGame();
  }
  window.addEventListener('load', function () { setTimeout(KeepOfflineSoon, 2000); });
  Fit();
})();
