// The keyboard keys and controller buttons of each handset key and of the
// page's own, and the pause menu's Keys page that moves them (kept in
// pelkodog.choices). The game's code asks here what a key stands for, so it
// only ever hears handset keys: a recording never holds the keys that made them.
(function () {
  'use strict';

  var $ = function (id) { return document.getElementById(id); };

  // id, name, what the game's code gets (a handset key code; below 0 one of
  // the page's own), the keyboard's keys and the controller's buttons.
  var kActions = [
    ['up', 'Up', 0x26, ['ArrowUp'], [12]],
    ['down', 'Down', 0x28, ['ArrowDown'], [13]],
    ['left', 'Left', 0x25, ['ArrowLeft'], [14]],
    ['right', 'Right', 0x27, ['ArrowRight'], [15]],
    ['a', 'A', 0xC1, ['x', 'Escape'], [0]],
    ['b', 'B', 0xC2, ['z'], [1]],
    ['start', 'Start', 0x0D, ['Enter', ' '], [9]],
    ['c', 'C', 0xC3, ['c'], [2, 8]],
    ['pause', 'Pause menu', -2, ['p', 'Pause'], []],
    ['keys', 'Keys page', -5, ['F1'], []],
    ['mute', 'Sound off/on', -3, ['m'], []],
    ['full', 'Full screen', -4, ['F11'], []],
  ];
  // Those that must keep a key of each kind they have: every handset key,
  // and the way to the pause menu (where the keys come back).
  var kKept = { up: 1, down: 1, left: 1, right: 1, a: 1, b: 1, start: 1, c: 1, pause: 1 };
  var kKeyNames = { ArrowUp: '\u2191', ArrowDown: '\u2193', ArrowLeft: '\u2190', ArrowRight: '\u2192', Escape: 'Esc',
    ' ': 'Space' };
  // The standard mapping's buttons.
  var kButtonNames = ['A', 'B', 'X', 'Y', 'LB', 'RB', 'LT', 'RT', 'Back', 'Start', 'L3', 'R3',
    'd-pad \u2191', 'd-pad \u2193', 'd-pad \u2190', 'd-pad \u2192', 'Guide'];
  // Keys that stand for nothing by themselves.
  var kIgnored = /^(Shift|Control|Alt|AltGraph|Meta|OS|CapsLock|NumLock|ScrollLock|Fn|Dead|Unidentified|Process|Tab)$/;

  var bound = {};  // id: { keys: [...], pads: [...] }

  function Defaults() {
    kActions.forEach(function (action) { bound[action[0]] = { keys: action[3].slice(), pads: action[4].slice() }; });
  }

  // A key as kept: a letter whatever the case (Shift or Caps Lock held).
  function Plain(key) { return key.length === 1 ? key.toLowerCase() : key; }

  function OwnerOf(kind, value) {
    for (var id in bound)
      if (bound[id][kind].indexOf(value) >= 0) return id;
    return null;
  }

  function Action(id) {
    for (var i = 0; i < kActions.length; ++i)
      if (kActions[i][0] === id) return kActions[i];
    return null;
  }

  // The kept keys, when every one is of the right kind, none is bound twice
  // and every handset key keeps a key: else the defaults.
  function Load() {
    Defaults();
    var kept = window.pelkoPauseMenu.choices.keys;
    if (!kept || typeof kept !== 'object') return;
    var seen = {};
    var loaded = {};
    for (var i = 0; i < kActions.length; ++i) {
      var id = kActions[i][0];
      var entry = kept[id];
      if (!entry || !Array.isArray(entry.keys) || !Array.isArray(entry.pads) || entry.keys.length > 4 || entry.pads.length > 4) return;
      if (kKept[id] && !entry.keys.length) return;
      for (var k = 0; k < entry.keys.length; ++k) {
        var key = entry.keys[k];
        if (typeof key !== 'string' || !key.length || key.length > 20 || seen['k' + key]) return;
        seen['k' + key] = true;
      }
      for (var p = 0; p < entry.pads.length; ++p) {
        var button = entry.pads[p];
        if (!Number.isInteger(button) || button < 0 || button >= kButtonNames.length || seen['p' + button]) return;
        seen['p' + button] = true;
      }
      loaded[id] = { keys: entry.keys.slice(), pads: entry.pads.slice() };
    }
    bound = loaded;
  }

  function Keep() {
    window.pelkoPauseMenu.choices.keys = JSON.parse(JSON.stringify(bound));
    window.pelkoPauseMenu.keep();
    Said();
  }

  // What the game and the tests see of the keys.
  function Said() {
    if (window.pelko) window.pelko.keys = JSON.parse(JSON.stringify(bound));
    if (window.pelkoControls) window.pelkoControls.redraw();
  }

  function KeyName(key) {
    return kKeyNames[key] || (key.length === 1 ? key.toUpperCase() : key);
  }

  function Names(id) { return bound[id].keys.map(KeyName).join(', '); }
  function ButtonNames(id) { return bound[id].pads.map(function (b) { return kButtonNames[b]; }).join(', '); }

  function CodeOf(id) { return id ? Action(id)[2] : 0; }

  // --- the Keys page of the pause menu --------------------------------------

  var page = {
    open: false,
    selected: 0,
    waiting: null,  // the id whose key is awaited
    moving: null,   // { kind, value }: the key named, to move on its second press
    note: '',
    onBack: null,
  };
  var kRows = kActions.length;  // then Defaults and Back

  function Note(text) {
    page.note = text;
    Draw();
  }

  function Draw() {
    var table = $('pause-keys-table');
    if (!table || !page.open) return;
    if (!table.firstChild) {
      var head = document.createElement('tr');
      ['Key', 'Keyboard', 'Controller'].forEach(function (text) {
        var cell = document.createElement('th');
        cell.textContent = text;
        head.appendChild(cell);
      });
      table.appendChild(head);
      kActions.forEach(function (action, index) {
        var row = document.createElement('tr');
        row.dataset.key = action[0];
        for (var c = 0; c < 3; ++c) row.appendChild(document.createElement(c ? 'td' : 'th'));
        row.addEventListener('click', function (event) {
          event.stopPropagation();
          page.selected = index;
          Choose();
        });
        table.appendChild(row);
      });
    }
    Array.prototype.forEach.call(table.querySelectorAll('tr[data-key]'), function (row, index) {
      var id = row.dataset.key;
      row.cells[0].textContent = Action(id)[1];
      row.cells[1].textContent = page.waiting === id ? '?' : Names(id) || '\u2013';
      row.cells[2].textContent = page.waiting === id ? '?' : ButtonNames(id) || '\u2013';
      row.classList.toggle('selected', index === page.selected);
    });
    $('keys-defaults').classList.toggle('selected', page.selected === kRows);
    $('keys-back').classList.toggle('selected', page.selected === kRows + 1);
    $('keys-note').textContent = page.note;
    if (window.pelko) {
      window.pelko.keysPage = { open: page.open, selected: page.selected < kRows ? kActions[page.selected][0] :
        page.selected === kRows ? 'defaults' : 'back', waiting: page.waiting, note: page.note };
    }
  }

  function Choose() {
    page.moving = null;
    if (page.selected === kRows) {
      Defaults();
      page.waiting = null;
      Keep();
      Note('Every key is back as it was at first.');
    } else if (page.selected === kRows + 1) {
      Back();
    } else {
      page.waiting = kActions[page.selected][0];
      Note(Action(page.waiting)[1] + ': press a key or a controller button (Esc: cancel).');
    }
  }

  function Back() {
    page.waiting = null;
    page.moving = null;
    if (page.onBack) page.onBack();
  }

  // The key (kind 'keys') or button ('pads') value pressed for the one awaited.
  function Offer(kind, value) {
    var id = page.waiting;
    var name = Action(id)[1];
    var shown = kind === 'keys' ? KeyName(value) : 'button ' + kButtonNames[value];
    var from = OwnerOf(kind, value);
    if (from && from !== id) {
      var other = Action(from)[1];
      if (kKept[from] && bound[from][kind].length === 1) {
        page.waiting = null;
        page.moving = null;
        Note('Refused: ' + shown + ' is the only ' + (kind === 'keys' ? 'key' : 'button') + ' of ' + other + ', which would have none. ' +
          'Give ' + other + ' another first.');
        return;
      }
      if (!page.moving || page.moving.kind !== kind || page.moving.value !== value) {
        page.moving = { kind: kind, value: value };
        Note(shown + ' is ' + other + '\'s: press it again to move it to ' + name + ' (Esc: cancel).');
        return;
      }
      bound[from][kind].splice(bound[from][kind].indexOf(value), 1);
    }
    bound[id][kind] = [value];
    page.waiting = null;
    page.moving = null;
    Keep();
    Note(name + ': ' + shown + (from && from !== id ? ' (taken from ' + Action(from)[1] + ')' : '') + '.');
  }

  function Move(step) {
    page.selected = (page.selected + step + kRows + 2) % (kRows + 2);
    Draw();
  }

  // A handset key (a name: 'up', 'a', ...) from the on-screen keys or the
  // keyboard's keys for them: moves on the page; while a key is awaited, cancels.
  function Handset(name) {
    if (page.waiting) {
      Cancel();
      return;
    }
    switch (name) {
    case 'up': Move(-1); break;
    case 'down': Move(1); break;
    case 'start': Choose(); break;
    case 'a': case 'b': Back(); break;
    }
  }

  function Cancel() {
    var name = Action(page.waiting)[1];
    page.waiting = null;
    page.moving = null;
    Note(name + ' is as it was.');
  }

  // A key down on the Keys page; true when the page took it.
  function KeyDown(event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return false;
    var key = Plain(event.key);
    if (page.waiting) {
      event.preventDefault();
      if (event.repeat || kIgnored.test(key)) return true;
      if (key === 'Escape') Cancel();
      else Offer('keys', key);
      return true;
    }
    var id = OwnerOf('keys', key);
    var fixed = { ArrowUp: 'up', ArrowDown: 'down', Enter: 'start', ' ': 'start', Escape: 'a' }[key];
    if (id === 'keys') return false;  // the pause menu's: back to it
    var name = kKept[id] && id !== 'pause' ? id : fixed;
    if (!name) return false;
    event.preventDefault();
    if (!event.repeat || name === 'up' || name === 'down') Handset(name);
    return true;
  }

  // A controller's button let go on the Keys page.
  function ButtonUp(button) {
    if (page.waiting) {
      Offer('pads', button);
      return;
    }
    var id = OwnerOf('pads', button);
    if (kKept[id] && id !== 'pause') Handset(id);
  }

  function Open(onBack) {
    page.open = true;
    page.onBack = onBack;
    page.selected = 0;
    page.waiting = null;
    page.moving = null;
    page.note = 'Enter or a tap: change a key. Esc: back.';
    if (!$('keys-defaults').onclick) {
      $('keys-defaults').onclick = function (event) {
        event.stopPropagation();
        page.selected = kRows;
        Choose();
      };
      $('keys-back').onclick = function (event) {
        event.stopPropagation();
        Back();
      };
    }
    Draw();
  }

  function Close() {
    page.open = false;
    page.waiting = null;
    page.moving = null;
    if (window.pelko) window.pelko.keysPage = { open: false };
  }

  Load();

  window.pelkoKeys = {
    // What a keyboard key (KeyboardEvent.key) or a button stands for: a
    // handset key's code, below 0 one of the page's own, 0 nothing.
    codeOfKey: function (key) { return CodeOf(OwnerOf('keys', Plain(key))); },
    codeOfButton: function (button) { return CodeOf(OwnerOf('pads', button)); },
    actionOfKey: function (key) { return OwnerOf('keys', Plain(key)); },
    actionOfButton: function (button) { return OwnerOf('pads', button); },
    names: Names,
    open: Open,
    close: Close,
    isOpen: function () { return page.open; },
    waiting: function () { return page.waiting !== null; },
    keyDown: KeyDown,
    buttonUp: ButtonUp,
    handset: Handset,
    said: Said,
  };
})();
