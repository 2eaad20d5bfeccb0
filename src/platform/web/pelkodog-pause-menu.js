// The page's pause menu, over the dimmed picture while the game is paused:
// Resume, Sound, Full screen, Scale, Pause on focus loss, Keys and Quit
// (F1 opens it on its Keys, pelkodog-keys.js, where the keys are moved).
// The keys (arrows, Enter or Space to choose, Escape to go back, and the
// keys bound to the handset's), a game controller, the pointer and the
// on-screen keys all drive it. The
// player's choices are kept in the browser's storage (pelkodog.choices) and
// read again as the page opens; nothing of it ever reaches the game, which
// only sees the pause. The page (pelkodog-page.js) hands it its actions with
// pelkoPauseMenu.start(actions) and shows or hides it with show(paused).
(function () {
  'use strict';

  var CHOICES_KEY = 'pelkodog.choices';
  var $ = function (id) { return document.getElementById(id); };

  // --- the choices, kept in the browser ----------------------------------

  var choices = { muted: false, scale: 0, pauseOnFocusLoss: true };  // scale 0: the largest that fits
  (function Load() {
    var text = null;
    try { text = window.localStorage.getItem(CHOICES_KEY); } catch (error) { return; }
    var kept = null;
    try { kept = JSON.parse(text); } catch (error) { return; }
    if (!kept || typeof kept !== 'object') return;
    // Only values of the right kind: a damaged entry leaves the defaults.
    if (typeof kept.muted === 'boolean') choices.muted = kept.muted;
    if (Number.isInteger(kept.scale) && kept.scale >= 0 && kept.scale <= 64) choices.scale = kept.scale;
    if (typeof kept.pauseOnFocusLoss === 'boolean') choices.pauseOnFocusLoss = kept.pauseOnFocusLoss;
    if (kept.keys && typeof kept.keys === 'object') choices.keys = kept.keys;  // looked at by pelkodog-keys.js
  })();

  function Keep() {
    try {
      window.localStorage.setItem(CHOICES_KEY, JSON.stringify(choices));
      return true;
    } catch (error) {
      return false;  // they last while the page is open
    }
  }

  // --- the menu ----------------------------------------------------------

  var actions = null;     // the page's: pause, resume, setMuted, toggleFullScreen, isFullScreen, largestScale, fit, quit
  var open = false;
  var showingKeys = false;
  var showKeysOnOpen = false;  // F1 paused the game: the menu opens on its Keys
  var selected = 0;
  var kItems = ['resume', 'sound', 'full', 'scale', 'focus', 'keys', 'quit'];

  function Label(item) {
    switch (item) {
    case 'resume': return 'Resume';
    case 'sound': return 'Sound: ' + (choices.muted ? 'off' : 'on');
    case 'full': return 'Full screen: ' + (actions && actions.isFullScreen() ? 'on' : 'off');
    case 'scale': return 'Scale: ' + (choices.scale ? choices.scale + '\u00d7' : 'largest');
    case 'focus': return 'Pause on focus loss: ' + (choices.pauseOnFocusLoss ? 'on' : 'off');
    case 'keys': return 'Keys';
    case 'quit': return 'Quit';
    }
    return item;
  }

  function Draw() {
    Array.prototype.forEach.call(document.querySelectorAll('#pause-menu button'), function (button) {
      var index = kItems.indexOf(button.dataset.item);
      button.textContent = Label(button.dataset.item);
      button.classList.toggle('selected', index === selected);
      button.setAttribute('aria-current', index === selected ? 'true' : 'false');
    });
    $('pause-menu').hidden = showingKeys;
    $('pause-keys').hidden = !showingKeys;
    $('paused').classList.toggle('keys', showingKeys);
    var status = window.pelko;
    if (status) {
      status.pauseMenu = { open: open, item: kItems[selected], keys: showingKeys };
      status.choices = { muted: choices.muted, scale: choices.scale, pauseOnFocusLoss: choices.pauseOnFocusLoss };
    }
  }

  // The scales offered: the largest that fits (0), then each whole one below it.
  function NextScale(step) {
    var largest = Math.max(1, actions.largestScale());
    var options = [0];
    for (var n = 1; n < largest; ++n) options.push(n);
    var at = options.indexOf(choices.scale);
    if (at < 0) at = 0;
    return options[(at + step + options.length) % options.length];
  }

  // Changes the item's value (step -1 or 1), or does what it says (step 0).
  function Use(item, step) {
    switch (item) {
    case 'resume':
      if (step === 0) actions.resume();
      return;
    case 'sound':
      actions.setMuted(!choices.muted);  // the page keeps it, as it does for M and its Mute button
      break;
    case 'full':
      actions.toggleFullScreen();
      break;
    case 'scale':
      choices.scale = NextScale(step || 1);
      actions.fit();
      break;
    case 'focus':
      choices.pauseOnFocusLoss = !choices.pauseOnFocusLoss;
      break;
    case 'keys':
      if (step !== 0) return;
      ShowKeys();
      break;
    case 'quit':
      if (step === 0) actions.quit();
      return;
    }
    Keep();
    Draw();
  }

  function ShowKeys() {
    showingKeys = true;
    window.pelkoKeys.open(Back);
  }

  function Back() {
    if (showingKeys) {
      showingKeys = false;
      window.pelkoKeys.close();
      Draw();
    } else {
      actions.resume();
    }
  }

  function Move(step) {
    selected = (selected + step + kItems.length) % kItems.length;
    Draw();
  }

  // What a handset key does in the menu: the same words the on-screen keys say.
  function HandsetKey(name) {
    if (!open) return false;
    if (showingKeys) {
      window.pelkoKeys.handset(name);
      return true;
    }
    switch (name) {
    case 'up': Move(-1); break;
    case 'down': Move(1); break;
    case 'left': Use(kItems[selected], -1); break;
    case 'right': Use(kItems[selected], 1); break;
    case 'start': Use(kItems[selected], 0); break;
    case 'a': case 'b': Back(); break;
    default: return false;
    }
    return true;
  }

  // The keyboard: ahead of the game's own handler, which never sees a key
  // the menu took (the pause, sound and full screen keys go on to it as
  // ever). The keys bound to the handset's, and the arrows, Enter, Space and
  // Escape whatever they are bound to.
  var kKeyNames = { ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right', Enter: 'start',
    ' ': 'start', Escape: 'a' };
  var kHandset = { up: 1, down: 1, left: 1, right: 1, a: 1, b: 1, start: 1 };
  window.addEventListener('keydown', function (event) {
    if (open && showingKeys && window.pelkoKeys.waiting()) {
      window.pelkoKeys.keyDown(event);
      event.stopImmediatePropagation();
      return;
    }
    if (window.pelkoKeys.actionOfKey(event.key) === 'keys' && !event.ctrlKey && !event.metaKey && !event.altKey) {
      // F1: every key, over the paused game (as on the desktop); again, back.
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.repeat || !actions) return;
      if (open && showingKeys) Back();
      else if (open) Use('keys', 0);
      else {
        showKeysOnOpen = true;  // the pause opens the menu at once, from within pause()
        actions.pause();
        showKeysOnOpen = false;
      }
      return;
    }
    if (!open || event.ctrlKey || event.metaKey || event.altKey) return;
    if (showingKeys) {
      if (window.pelkoKeys.keyDown(event)) event.stopImmediatePropagation();
      return;
    }
    var bound = window.pelkoKeys.actionOfKey(event.key);
    var name = kHandset[bound] ? bound : kKeyNames[event.key];
    if (!name) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (!event.repeat || name === 'up' || name === 'down') HandsetKey(name);
  }, true);

  // A game controller (standard mapping), on the release of each button, so
  // that a button held as the game goes on never reaches it as a new press.
  // Its buttons stand for the handset's keys as they do in the game (the
  // bottom button is A, which goes back), and its pause button resumes.
  var kPadButtons = 17;
  var padWasDown = {};
  var padTimer = 0;
  function PollPads() {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    for (var p = 0; p < pads.length; ++p) {
      var pad = pads[p];
      if (!pad) continue;
      for (var button = 0; button < kPadButtons; ++button) {
        var id = p + ':' + button;
        var down = button < pad.buttons.length && pad.buttons[button].pressed;
        if (padWasDown[id] === true && !down) PadButtonUp(button);
        padWasDown[id] = down && padWasDown[id] === 'held' ? 'held' : down;
      }
    }
  }
  function PadButtonUp(button) {
    if (!open) return;
    if (showingKeys) {
      window.pelkoKeys.buttonUp(button);
      return;
    }
    var bound = window.pelkoKeys.actionOfButton(button);
    if (bound === 'pause') actions.resume();
    else if (kHandset[bound]) HandsetKey(bound);
  }

  function WatchPads(on) {
    if (on && !padTimer) {
      padWasDown = {};
      // The buttons down as the menu opens (the one that opened it) are not
      // pressed in it: their release does nothing.
      var pads = navigator.getGamepads ? navigator.getGamepads() : [];
      for (var p = 0; p < pads.length; ++p) {
        if (!pads[p]) continue;
        for (var button = 0; button < kPadButtons; ++button)
          padWasDown[p + ':' + button] = button < pads[p].buttons.length && pads[p].buttons[button].pressed ? 'held' : false;
      }
      padTimer = setInterval(PollPads, 30);
    } else if (!on && padTimer) {
      clearInterval(padTimer);
      padTimer = 0;
    }
  }

  window.pelkoPauseMenu = {
    choices: choices,
    start: function (pageActions) {
      actions = pageActions;
      Array.prototype.forEach.call(document.querySelectorAll('#pause-menu button'), function (button) {
        button.addEventListener('click', function () {
          selected = kItems.indexOf(button.dataset.item);
          Use(button.dataset.item, 0);
        });
        // A pointer that only passes over an item highlights it.
        button.addEventListener('pointerenter', function (event) {
          if (event.pointerType !== 'mouse') return;
          selected = kItems.indexOf(button.dataset.item);
          Draw();
        });
        button.addEventListener('mousedown', function (event) { event.preventDefault(); });  // no focus: Enter stays the menu's
      });
      document.addEventListener('fullscreenchange', Draw);
      Draw();
    },
    show: function (paused) {
      if (paused === open) return;
      open = paused;
      showingKeys = false;
      if (open) selected = 0;
      if (!open) window.pelkoKeys.close();
      if (open && showKeysOnOpen) {
        selected = kItems.indexOf('keys');
        ShowKeys();
      }
      showKeysOnOpen = false;
      WatchPads(open);
      Draw();
    },
    isOpen: function () { return open; },
    handsetKey: HandsetKey,
    draw: Draw,
    keep: Keep,
  };
})();
