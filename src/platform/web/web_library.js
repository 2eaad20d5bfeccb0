// The bridge between the web backend's C++ and the page (pelkodog-page.js):
// the frame onto the canvas, the clips into Web Audio, the high-score table
// into the browser's storage, the lock and the messages under the canvas.
// Each function hands its work to Module.pelkoPage, the page's own object.
mergeInto(LibraryManager.library, {
  // The picture's RGBA bytes as they lie in the game's memory.
  web_present: function (rgba, width, height) {
    Module.pelkoPage.present(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
  },
  web_frame_shown: function (frame, tick) {
    Module.pelkoPage.frameShown(frame, tick >>> 0);
  },
  web_frame_hashed: function (frame, hash) {
    Module.pelkoPage.frameHashed(frame, hash >>> 0);
  },
  web_lock_state: function () {
    return Module.pelkoPage.lockHeld ? 1 : 0;
  },
  web_show_other_tab: function () {
    Module.pelkoPage.showOtherTab();
  },
  web_show_stopped: function () {
    Module.pelkoPage.showStopped();
  },
  web_show_paused: function (paused) {
    Module.pelkoPage.showPaused(paused !== 0);
  },
  web_replay_refused: function (problem) {
    Module.pelkoPage.replayRefused(UTF8ToString(problem));
  },
  web_replay_verdict: function (ok, text) {
    Module.pelkoPage.replayVerdict(ok !== 0, UTF8ToString(text));
  },
  web_replay_note: function (text) {
    Module.pelkoPage.replayNote(UTF8ToString(text));
  },
  web_game_ended: function () {
    Module.pelkoPage.gameEnded();
  },
  web_play_clip: function (channels, sampleRate, samples, frames) {
    Module.pelkoPage.playClip(channels, sampleRate, HEAPF32.subarray(samples >> 2, (samples >> 2) + channels * frames));
  },
  web_stop_clip: function () {
    Module.pelkoPage.stopClip();
  },
  web_load_scores: function (buffer, room) {
    var bytes = Module.pelkoPage.loadScores();
    if (bytes === null) return 0;
    var size = Math.min(bytes.length, room);
    HEAPU8.set(bytes.subarray(0, size), buffer);
    return size;
  },
  web_save_scores: function (bytes, size) {
    return Module.pelkoPage.saveScores(HEAPU8.slice(bytes, bytes + size)) ? 1 : 0;
  },
  web_toggle_fullscreen: function () {
    Module.pelkoPage.toggleFullScreen();
  },
  web_pause_on_focus_loss: function () {
    return Module.pelkoPage.pauseOnFocusLoss() ? 1 : 0;
  },
  // What a key (KeyboardEvent.key) or a controller's button stands for.
  web_key_binding: function (key) {
    return window.pelkoKeys.codeOfKey(UTF8ToString(key));
  },
  web_pad_binding: function (button) {
    return window.pelkoKeys.codeOfButton(button);
  },
  web_pads_connected: function () {
    return Module.pelkoPage.padsConnected() ? 1 : 0;
  },
  web_toggle_mute: function () {
    Module.pelkoPage.toggleMute();
  },
  // The page's title (a run's copy of the game, in a worker, has no document).
  web_set_title: function (title) {
    Module.pelkoPage.setTitle(UTF8ToString(title));
  },
  web_in_page: function () {
    return typeof document === 'object' ? 1 : 0;
  },
  web_replay_checked: function (frame, expected, got) {
    Module.pelkoPage.replayChecked(frame, expected >>> 0, got >>> 0);
  },
  web_keep_run: function (text, size, rank, score) {
    Module.pelkoPage.keepRun(UTF8ToString(text, size), rank, score);
  },
  web_run_opened: function (text, size, frames) {
    Module.pelkoPage.runOpened(UTF8ToString(text, size), frames);
  },
  web_runs_stopped: function () {
    Module.pelkoPage.runsStopped();
  },
  web_run_verdict: function (code, verdict) {
    Module.pelkoPage.runVerdict(code, UTF8ToString(verdict));
  },
});
