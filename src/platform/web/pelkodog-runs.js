// The runs the page keeps and shares. Every table entry that a game played
// here earned keeps that game's run in the browser's storage, packed as its
// share link carries it (the game's text with relative frames, raw DEFLATE
// by the browser's CompressionStream, base64url); the table over the picture
// (Scores) offers Watch and Share for each. A page opened with #run=...
// checks the run the link carries with the game's own reader and replay, at
// full speed, says the verdict in words, and then offers to watch it.
//
// What a link brings is untrusted: its length is capped before unpacking
// and the unpacked bytes while they come; the bytes go to the game's reader
// as they are, and all the page ever shows of them is text.
//
// Storage: at most 64 KiB of link a run (a longer one is not kept, and
// says so), one run for each of the table's ten entries: at most 640 KiB.
// An entry that falls off the table loses its run.
(function () {
  'use strict';

  var RUNS_KEY = 'pelkodog.runs';
  var SCORES_KEY = 'pelkodog.highscore';
  var WATCH_KEY = 'pelkodog.watch';     // session storage: the link to watch once its check is done
  var LINK_LIMIT = 64 * 1024;           // characters of run in a link, and of a kept run
  var TEXT_LIMIT = 4 * 1024 * 1024;     // bytes of a run once unpacked
  var RUN_FILE = '/run.txt';
  var ENTRIES = 10;

  var $ = function (id) { return document.getElementById(id); };
  var fragment = location.hash.indexOf('#run=') === 0 ? location.hash.slice(5) : null;

  var status = {
    kept: 0,           // entries with a run
    refused: false,    // the browser would not keep the last run
    note: '',          // the last line said under the table
    link: null,        // the last link Share gave
    open: false,       // the table is shown
    stopped: false,    // this page's recording grew too long: no more runs are kept
  };
  var opened = fragment === null ? null : {
    state: 'opening',  // 'opening', 'checking', 'watching', 'refused', 'done'
    watching: false,   // at the game's pace, after a check
    code: null,        // 0 verified, 3 not verified, 2 cannot be read, 1 stopped before its end
    verdict: null,     // in words
    linkCharacters: fragment.length,
    link: null,        // the page's own link to the run, once it could be read
    frames: null,      // the frames the run claims, once it could be read
  };

  // --- packing ---------------------------------------------------------------

  function Base64Url(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function FromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
    var padded = text.replace(/-/g, '+').replace(/_/g, '/');
    while (padded.length % 4) padded += '=';
    var binary;
    try { binary = atob(padded); } catch (error) { return null; }
    var bytes = new Uint8Array(binary.length);
    for (var i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // Text (a run with relative frames) to a link's run.
  function Pack(text) {
    var stream = new Blob([text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    return new Response(stream).arrayBuffer().then(function (buffer) { return Base64Url(new Uint8Array(buffer)); });
  }

  function Refusal(problem) {
    return new Error('cannot read the run: ' + problem);
  }

  // A link's run to its bytes, never more than TEXT_LIMIT of them.
  function Unpack(data) {
    if (typeof DecompressionStream === 'undefined')
      return Promise.reject(Refusal('this browser cannot unpack it (it has no DecompressionStream)'));
    if (data.length === 0) return Promise.reject(Refusal('the link carries none'));
    if (data.length > LINK_LIMIT) return Promise.reject(Refusal('the link is longer than 64 KiB'));
    var packed = FromBase64Url(data);
    if (packed === null) return Promise.reject(Refusal('the link\'s run is not base64url'));
    var reader = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate-raw')).getReader();
    var chunks = [];
    var total = 0;
    function Next() {
      return reader.read().then(function (part) {
        if (part.done) {
          var bytes = new Uint8Array(total);
          var at = 0;
          chunks.forEach(function (chunk) { bytes.set(chunk, at); at += chunk.length; });
          return bytes;
        }
        total += part.value.length;
        if (total > TEXT_LIMIT) {
          reader.cancel().catch(function () {});
          throw Refusal('longer than 4 MiB unpacked');
        }
        chunks.push(part.value);
        return Next();
      }, function () {
        throw Refusal('the link\'s run cannot be unpacked (it is no raw DEFLATE, or it is cut short)');
      });
    }
    return Next();
  }

  function LinkFor(data) {
    return location.origin + location.pathname + '#run=' + data;
  }

  // --- the table and its runs --------------------------------------------------

  // The table as the browser keeps it (else the game's built-in one): each
  // entry's name bytes (as hex, for matching) and text, and its score.
  function Table() {
    var bytes = null;
    try {
      var hex = localStorage.getItem(SCORES_KEY);
      if (hex && /^([0-9a-f]{2})+$/.test(hex)) {
        bytes = new Uint8Array(200);
        for (var i = 0; i < bytes.length && 2 * i < hex.length; ++i) bytes[i] = parseInt(hex.substr(2 * i, 2), 16);
      }
    } catch (error) { /* no storage: the built-in table */ }
    var entries = [];
    for (var e = 0; e < ENTRIES; ++e) {
      if (!bytes) {
        entries.push({ nameHex: '50656c6b6f2d446f67', name: 'Pelko-Dog', score: 100 - 10 * e });
        continue;
      }
      var nameHex = '';
      var name = '';
      for (var c = 0; c < 12 && bytes[20 * e + c] !== 0; ++c) {
        var byte = bytes[20 * e + c];
        nameHex += (byte < 16 ? '0' : '') + byte.toString(16);
        name += String.fromCharCode(byte);
      }
      var at = 20 * e + 12;
      var score = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
      entries.push({ nameHex: nameHex, name: name, score: score });
    }
    return entries;
  }

  function LoadRuns() {
    try {
      var runs = JSON.parse(localStorage.getItem(RUNS_KEY) || '[]');
      if (!Array.isArray(runs)) return [];
      return runs.filter(function (run) {
        return run && typeof run.nameHex === 'string' && typeof run.score === 'number' &&
          Number.isInteger(run.above) && typeof run.data === 'string' && run.data.length <= LINK_LIMIT;
      });
    } catch (error) {
      return [];
    }
  }

  // How many entries above entry i have its name and score. Entries only
  // move down, a new one goes below its equals and the lowest falls off
  // first, so this count stays the same for an entry while it is there.
  function EqualsAbove(table, i) {
    var count = 0;
    for (var j = 0; j < i; ++j)
      if (table[j].nameHex === table[i].nameHex && table[j].score === table[i].score) ++count;
    return count;
  }

  // The run of each entry of the table, or null: the one kept for its name
  // and score with as many equal entries above it.
  function RunsOfTable(table, runs) {
    var used = runs.map(function () { return false; });
    return table.map(function (entry, e) {
      var above = EqualsAbove(table, e);
      for (var i = 0; i < runs.length; ++i) {
        if (used[i] || runs[i].nameHex !== entry.nameHex || runs[i].score !== entry.score || runs[i].above !== above)
          continue;
        used[i] = true;
        return runs[i];
      }
      return null;
    });
  }

  function Note(text) {
    status.note = text;
    var note = $('runs-note');
    if (note) note.textContent = text;
  }

  // Keeps the runs that entries of the table still have, oldest first.
  function SaveRuns(runs) {
    var owned = RunsOfTable(Table(), runs);
    var kept = runs.filter(function (run) { return owned.indexOf(run) >= 0; });
    try {
      localStorage.setItem(RUNS_KEY, JSON.stringify(kept));
      status.refused = false;
    } catch (error) {
      status.refused = true;
      return false;
    }
    return true;
  }

  function Keep(text, rank, score) {
    if (typeof CompressionStream === 'undefined') {
      Note('This browser cannot pack the game\'s run (it has no CompressionStream): it is not kept.');
      return;
    }
    var table = Table();
    var entry = table[rank - 1];
    // A table the browser would not keep has no entry for the run.
    if (!entry || entry.score !== score) return;
    Pack(text).then(function (data) {
      if (data.length > LINK_LIMIT) {
        Note('The run of ' + score + ' points is ' + Math.ceil(data.length / 1024) + ' KiB packed, more than the 64 KiB kept: it is not kept.');
        return;
      }
      var runs = LoadRuns();
      runs.push({ nameHex: entry.nameHex, score: score, above: EqualsAbove(table, rank - 1), data: data,
        kept: new Date().toISOString() });
      if (!SaveRuns(runs)) Note('This browser would not keep the game\'s run.');
      else Note('');
      Show();
    });
  }

  // --- the table over the picture -----------------------------------------------

  function Button(text, onClick) {
    var button = document.createElement('button');
    button.textContent = text;
    button.addEventListener('click', onClick);
    button.addEventListener('mousedown', function (event) { event.preventDefault(); });
    return button;
  }

  // Shows the link in field (and copies it where the browser lets the page).
  function OfferLink(link, field, Said) {
    field.value = link;
    field.hidden = false;
    field.select();
    var said = 'The link to this run (' + link.length + ' characters)';
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(link).then(function () { Said(said + ' is copied.'); },
        function () { Said(said + ': copy it from the line above.'); });
    } else {
      Said(said + ': copy it from the line above.');
    }
  }

  function Share(data) {
    status.link = LinkFor(data);
    OfferLink(status.link, $('runs-link'), Note);
  }

  function Watch(data) {
    try { sessionStorage.setItem(WATCH_KEY, data); } catch (error) { /* then it is checked first */ }
    location.assign(LinkFor(data));
  }

  function Show() {
    var rows = $('runs-rows');
    if (!rows) return;
    var table = Table();
    var owned = RunsOfTable(table, LoadRuns());
    status.kept = 0;
    rows.textContent = '';
    table.forEach(function (entry, i) {
      var row = document.createElement('tr');
      [String(i + 1), entry.name, String(entry.score)].forEach(function (text) {
        var cell = document.createElement('td');
        cell.textContent = text;
        row.appendChild(cell);
      });
      var actions = document.createElement('td');
      var run = owned[i];
      if (run) {
        ++status.kept;
        actions.appendChild(Button('Watch', function () { Watch(run.data); }));
        actions.appendChild(Button('Share', function () { Share(run.data); }));
      }
      row.appendChild(actions);
      rows.appendChild(row);
    });
  }

  var pausedByTable = false;

  // The recording of this page's games has grown as long as it may.
  function Stopped() {
    status.stopped = true;
    Note('This page has recorded as much as it keeps: games from now on keep no run (reloading the page starts afresh).');
  }

  function SetOpen(open) {
    status.open = open;
    $('runs').hidden = !open;
    var game = window.pelko;
    if (open) {
      Show();
      $('runs-link').hidden = true;
      if (!status.stopped) Note(status.kept ? '' : 'A game that enters the table keeps its run here.');
      else Stopped();
      pausedByTable = !!(window.Module && Module._WebSetPaused && game && !game.paused && !game.ended);
      if (pausedByTable) Module._WebSetPaused(1);  // the game waits under the table
    } else if (pausedByTable) {
      pausedByTable = false;
      Module._WebSetPaused(0);
    }
  }

  // --- a page opened with a link -------------------------------------------------

  function ShowVerdict(text) {
    $('run-verdict').textContent = text;
    $('run-bar').hidden = false;
    window.dispatchEvent(new Event('resize'));  // the picture makes room for the line
  }

  // Unpacks the link's run into the game's files before the game starts.
  function Prepare(FS) {
    ShowVerdict(opened.watching ? 'Watching the run...' : 'Checking the run...');
    return Unpack(fragment).then(function (bytes) {
      FS.writeFile(RUN_FILE, bytes);
      opened.state = opened.watching ? 'watching' : 'checking';
      $('run-stop').hidden = false;
    }, function (error) {
      Verdict(2, error.message);
      throw error;
    });
  }

  // How far the check (or the watching) has come, said now and then.
  var progressShownAt = 0;
  function Progress(frame) {
    if (opened.verdict !== null || !opened.frames) return;
    var now = performance.now();
    if (now - progressShownAt < 250 && frame + 1 < opened.frames) return;
    progressShownAt = now;
    $('run-verdict').textContent = (opened.watching ? 'Watching the run: frame ' : 'Checking the run: frame ') +
      (frame + 1).toLocaleString('en') + ' of ' + opened.frames.toLocaleString('en');
  }

  // The run the link carried (frames long), as the page would share it.
  function Reshare(text, frames) {
    opened.frames = frames;
    if (typeof CompressionStream === 'undefined') return;
    Pack(text).then(function (data) {
      opened.link = LinkFor(data);
      $('run-share').hidden = false;
    });
  }

  function Verdict(code, text) {
    opened.code = code;
    opened.verdict = text;
    opened.state = code === 2 ? 'refused' : 'done';
    ShowVerdict(text);  // the very line the desktop's --verify prints
    $('run-stop').hidden = true;
    $('run-watch').hidden = code === 2 || opened.watching;
  }

  if (opened) {
    try {
      opened.watching = sessionStorage.getItem(WATCH_KEY) === fragment;
      sessionStorage.removeItem(WATCH_KEY);
    } catch (error) { /* checked first, then */ }
  }

  // A link opened in this tab, or the address changed to another run: the
  // page starts again with it.
  window.addEventListener('hashchange', function () { location.reload(); });

  document.addEventListener('DOMContentLoaded', function () {
    $('scores-button').addEventListener('click', function () { SetOpen(!status.open); });
    $('scores-button').addEventListener('mousedown', function (event) { event.preventDefault(); });
    $('runs-close').addEventListener('click', function () { SetOpen(false); });
    $('run-watch').addEventListener('click', function () { Watch(fragment); location.reload(); });
    // A long run's check can be given up: the game stops where it is.
    $('run-stop').addEventListener('click', function () {
      if (opened && opened.verdict === null && window.Module && Module._WebStopRun) Module._WebStopRun();
    });
    $('run-share').addEventListener('click', function () {
      OfferLink(opened.link, $('run-link'), function () {});
    });
    if (opened) $('scores-button').hidden = true;
    Show();
  });

  window.pelkoRuns = {
    status: status,
    opened: opened,
    // The game's arguments for a page opened with a link.
    arguments: function () { return ['--run', RUN_FILE].concat(opened.watching ? [] : ['--fast']); },
    prepare: Prepare,
    keep: Keep,
    verdict: Verdict,
    reshare: Reshare,
    progress: Progress,
    stopped: Stopped,
    tableChanged: Show,
    pack: Pack,
    unpack: Unpack,
  };
})();
