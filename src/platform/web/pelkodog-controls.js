// What the keys do, said where the player looks: on a desktop a legend beside
// the picture (the keyboard's keys), on a touch screen a caption on each
// on-screen key; both in the terms of the screen the game shows now. The
// page (pelkodog-page.js) calls window.pelkoControls.show(screen) whenever
// the game moves to another screen (-1: no game running), and show('pause')
// while its pause menu is open. The legend names the keys bound now
// (pelkodog-keys.js), and is drawn again when they move (redraw()).
(function () {
  'use strict';

  // What each handset key does on each screen (ScreenId 0 Play, 1 High
  // scores, 2 Main menu, 3 New high score, 4 Help); a key left out does
  // nothing there.
  var kScreens = {
    '-1': { title: 'Pelko-Dog', keys: {} },
    0: { title: 'Playing', keys: { left: 'Turn', right: 'Turn', a: 'Menu' } },
    1: { title: 'High scores', keys: { a: 'Back', b: 'Back', start: 'Back' } },
    2: { title: 'Main menu', keys: { up: 'Move', down: 'Move', start: 'Choose' } },
    3: { title: 'New high score', keys: { up: 'Move', down: 'Move', left: 'Move', right: 'Move', start: 'Type', a: 'Done', b: 'Done' } },
    4: { title: 'Help', keys: { a: 'Back', b: 'Back', start: 'Back' } },
    pause: { title: 'Paused', keys: { up: 'Move', down: 'Move', left: 'Change', right: 'Change', start: 'Choose', a: 'Back', b: 'Back' } },
    watch: { title: 'Watching a run', keys: { up: 'Faster', down: 'Slower', left: '-5 s', right: '+5 s', start: 'Pause', a: 'Close', b: 'Step' } },
  };

  // The legend's lines: the handset keys (their keyboard keys as bound
  // now), or a text of fixed keys, and the words for what they do on that screen.
  var kLegend = {
    '-1': [],
    0: [[['left', 'right'], 'turn the dog (at a row\'s end the dog waits for one)'], [['a'], 'back to the menu']],
    1: [[['start', 'a', 'b'], 'back to the menu']],
    2: [[['up', 'down'], 'move the highlight'], [['start'], 'choose']],
    3: [[['left', 'up', 'right', 'down'], 'move on the keyboard'], [['start'], 'type the key'], [['a', 'b'], 'done: keep the name']],
    4: [[['start', 'a', 'b'], 'back to the menu']],
    pause: [['\u2191 \u2193', 'move the highlight'], ['\u2190 \u2192', 'change the choice'], ['Enter, Space', 'choose'],
      ['Esc', 'back to the game']],
    watch: [[['start'], 'pause, play on'], [['b'], 'one frame on (paused)'], [['left', 'right'], '5 s back, on'],
      ['PgUp, PgDn', 'a minute back, on'], ['Home, End', 'the first frame, the last'], [['up', 'down'], 'faster, slower (+, -)'],
      [['a'], 'close']],
  };
  var kPageKeys = [[['pause'], 'pause menu'], [['keys'], 'all the keys, and moving them'], [['mute'], 'sound off and on'],
    [['full'], 'full screen']];
  var shownScreen = -1;

  function KeysOf(ids) {
    if (typeof ids === 'string') return ids;
    var names = ids.map(function (id) { return window.pelkoKeys.names(id); }).filter(function (text) { return text; });
    return names.join(', ') || '\u2013';
  }

  function Row(key, what) {
    var row = document.createElement('tr');
    var keyCell = document.createElement('th');
    keyCell.textContent = key;
    var whatCell = document.createElement('td');
    whatCell.textContent = what;
    row.appendChild(keyCell);
    row.appendChild(whatCell);
    return row;
  }

  function ShowLegend(screen) {
    var legend = document.getElementById('legend');
    if (!legend) return;
    document.getElementById('legend-title').textContent = kScreens[screen].title;
    var rows = document.getElementById('legend-screen');
    rows.textContent = '';
    kLegend[screen].forEach(function (line) { rows.appendChild(Row(KeysOf(line[0]), line[1])); });
    var page = document.getElementById('legend-page');
    page.textContent = '';
    kPageKeys.forEach(function (line) { page.appendChild(Row(KeysOf(line[0]), line[1])); });
  }

  function ShowCaptions(screen) {
    var keys = kScreens[screen].keys;
    Array.prototype.forEach.call(document.querySelectorAll('.key[data-name]'), function (button) {
      var what = keys[button.dataset.name] || '';
      var caption = button.querySelector('.caption');
      if (caption) caption.textContent = what;
      button.classList.toggle('idle', screen !== -1 && !what);
      button.setAttribute('aria-label', button.dataset.name + (what ? ': ' + what : ''));
    });
  }

  window.pelkoControls = {
    screens: kScreens,
    show: function (screen) {
      if (!kScreens.hasOwnProperty(String(screen))) screen = -1;
      shownScreen = screen;
      ShowLegend(screen);
      ShowCaptions(screen);
    },
    redraw: function () { ShowLegend(shownScreen); },
  };
})();
