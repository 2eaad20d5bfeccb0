// What the keys do, said where the player looks: on a desktop a legend beside
// the picture (the keyboard's keys), on a touch screen a caption on each
// on-screen key; both in the terms of the screen the game shows now. The
// page (pelkodog-page.js) calls window.pelkoControls.show(screen) whenever
// the game moves to another screen (-1: no game running), and show('pause')
// while its pause menu is open; fillKeys(table) lists every key for the
// menu's Keys.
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
  };

  // The legend's lines: keyboard keys, the handset keys they stand for, and
  // the words for what they do on that screen.
  var kLegend = {
    '-1': [],
    0: [['\u2190 \u2192', 'turn the dog (it waits at each row\'s end)'], ['X, Esc', 'back to the menu']],
    1: [['Enter, X, Z', 'back to the menu']],
    2: [['\u2191 \u2193', 'move the highlight'], ['Enter, Space', 'choose']],
    3: [['\u2190 \u2191 \u2192 \u2193', 'move on the keyboard'], ['Enter, Space', 'type the key'], ['X, Z', 'done: keep the name']],
    4: [['Enter, X, Z', 'back to the menu']],
    pause: [['\u2191 \u2193', 'move the highlight'], ['\u2190 \u2192', 'change the choice'], ['Enter, Space', 'choose'],
      ['Esc, X, Z', 'back to the game']],
  };
  var kPageKeys = [['P', 'pause menu'], ['F1', 'all the keys'], ['M', 'sound off and on'], ['F11', 'full screen']];

  // Every key the page knows, for the pause menu's Keys: the keyboard, a
  // game controller and the on-screen keys, each against the handset's key.
  var kAllKeys = [
    ['Handset', 'Keyboard', 'Controller'],
    ['Up, Down, Left, Right', 'arrow keys', 'd-pad, left stick'],
    ['A (back)', 'X, Esc', 'A'],
    ['B', 'Z', 'B'],
    ['Start', 'Enter, Space', 'Start'],
    ['Pause menu', 'P, Pause', '\u2013'],
    ['These keys', 'F1', '\u2013'],
    ['Sound off and on', 'M', '\u2013'],
    ['Full screen', 'F11', '\u2013'],
  ];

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
    kLegend[screen].forEach(function (line) { rows.appendChild(Row(line[0], line[1])); });
    var page = document.getElementById('legend-page');
    if (!page.firstChild) kPageKeys.forEach(function (line) { page.appendChild(Row(line[0], line[1])); });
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

  function FillKeys(table) {
    table.textContent = '';
    kAllKeys.forEach(function (line, index) {
      var row = document.createElement('tr');
      line.forEach(function (text, column) {
        var cell = document.createElement(index === 0 || column === 0 ? 'th' : 'td');
        cell.textContent = text;
        row.appendChild(cell);
      });
      table.appendChild(row);
    });
  }

  window.pelkoControls = {
    screens: kScreens,
    fillKeys: FillKeys,
    show: function (screen) {
      if (!kScreens.hasOwnProperty(String(screen))) screen = -1;
      ShowLegend(screen);
      ShowCaptions(screen);
    },
  };
})();
