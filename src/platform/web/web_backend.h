// What the parts of the web backend share among themselves and with the
// page's script (web_library.js). The game never includes this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/platform.h"

// --- clock and pause (web_clock.cpp) ----------------------------------------

// Live: the tick count follows performance.now() from a start between 100
// and 1,100 seconds. Replay: a virtual clock that starts at startTick and
// jumps to each frame's start, after real waiting unless fast.
void WebStartClock(bool replay, uint32_t startTick, bool fast);
// A replay's tick line: the next frame starts at tick (no wait before it).
void WebSetReplayTick(uint32_t tick);

// While paused no frame starts and the tick count stands still.
void WebSetPausedState(bool paused);
bool WebIsPaused();

// The first tick count the game read (the seed of its random numbers).
uint32_t WebFirstTick();

// True once the browser has had a turn since the last call.
bool WebTakeYielded();

// A fast replay gives the browser a turn (to draw, to take input) only now
// and then: true when one is due (always, when no fast replay runs).
bool WebTurnDue();
void WebGiveTurn();
bool WebFastReplay();

// Set when another tab took the game over, or the page wants the game to end.
void WebRequestStop();

// Watch: the run runs fast and unseen until frame, shown first (and paused
// on, when asked), then at halves of the game's pace.
void WebWatchFrom(long frame, bool pausedThere, int halves);
// Before frame is presented.
void WebWatchFrameDue(long frame);
extern "C" void WebSetReplaySpeed(int halves);

// --- window, messages and keys (web_window.cpp) -----------------------------

// Installs the keyboard, visibility and gamepad handlers.
void WebStartInput();

// A handset key went down or up (keyboard, touch, gamepad); held in a queue
// of our own until the next pump.
void WebPushKey(int16_t code, bool down);

// Called at every presentation: the next pump moves the waiting keys into
// the window's queue.
void WebNotePresentation();

// Queues a message for the game's window, as the runner's script does.
void WebPostToWindow(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Forgets the window, its class and its queues, so the game can start again
// in this page (after a take-over).
void WebResetWindow();

// --- display (web_display.cpp) ----------------------------------------------

// The count of presentations starts again (the game starts again).
void WebResetPresentations();

// --- replay (web_replay.cpp) ------------------------------------------------

// Reads a recording or key script; false with a message when it is not one.
bool WebLoadReplay(const std::string& path, std::string& error);
// Forgets the replay loaded: as before the first WebLoadReplay.
void WebForgetReplay();
bool WebReplaying();
uint32_t WebReplayStartTick();  // its "# start-tick T", or 100000
bool WebReplayHasTable();
const uint8_t* WebReplayTable();  // 200 bytes, when WebReplayHasTable()
int WebReplayFormat();            // the frame hash of its hash lines (frame_hash.h); 1 when none

// After presentation number presentation (0: the black frame of start-up,
// 1: the loading screen, 2 + k: frame k): notes frame k's hash and queues the
// script's events for the frame that runs next.
void WebReplayPresented(int presentation, const uint16_t* frame);
// The same, once the frame is hashed: frame shown (-1: the loading screen)
// had the hash given.
void WebReplayFrameShown(long shown, uint32_t hash);
// The game has ended in a replay: the page is told the verdict, unless a
// frame that differed told it already.
void WebReplayEnded();
// The replay cannot go on as its file holds (problem says why): the page is
// told, and no verdict follows.
void WebReplayStopped(const std::string& problem);

// --- kept runs (web_runs.cpp) -----------------------------------------------

// Records the game played here from its start (table: the game's 200-byte
// high-score table, read once loading is over).
void WebRunsRecord(const uint8_t* table);
bool WebRunsRecording();

// Opens the run at path (a link's, in either form) to judge it as it
// replays: 0, or 2 (it cannot be read) with problem saying why.
int WebRunsOpen(const std::string& path, std::string& problem);
// The page's Stop: a run being judged ends at the next frame start, its
// verdict saying how far it came.
void WebRunsStop();

// A handset key message or a close that reached the game's window.
void WebRunsKey(bool down, int16_t code);
void WebRunsClose();

// Every presentation, with the frame as presented.
void WebRunsPresented(const uint16_t* frame);

// The game's entry has returned.
void WebRunsGameReturned();

// --- high scores (web_scores.cpp) -------------------------------------------

// The game's own data folder in the page's file system.
constexpr const char* kWebGameFolder = "/pelkodog";
constexpr const char* kWebHighScorePath = "/pelkodog/Graph/highscore.dat";

// Puts the table kept by the browser (or the replay's) into the file the game reads.
void WebRestoreHighScores();

// After each frame: a table the game wrote goes to the browser's storage.
void WebKeepHighScores();

// --- single instance (web_instance.cpp) -------------------------------------

// Whether this tab holds the game's lock (set before the game starts).
bool WebHoldsLock();

// --- helpers -----------------------------------------------------------------

// The functions of web_library.js.
extern "C" {
void web_present(const uint8_t* rgba, int width, int height);
void web_frame_shown(int frame, uint32_t tick);
void web_frame_hashed(int frame, uint32_t hash);
int web_lock_state();
void web_show_other_tab();
void web_show_stopped();
void web_show_paused(int paused);
void web_play_clip(int channels, int sampleRate, const float* samples, int frames);
void web_stop_clip();
int web_load_scores(uint8_t* buffer, int room);
int web_save_scores(const uint8_t* bytes, int size);
void web_toggle_fullscreen();
void web_toggle_mute();
void web_set_title(const char* title);
int web_in_page();
int web_pause_on_focus_loss();
int web_key_binding(const char* key);
int web_pad_binding(int button);
int web_pads_connected();  // 1 while the browser has announced a controller
void web_replay_checked(int frame, uint32_t expected, uint32_t got);
void web_game_ended();
void web_replay_refused(const char* problem);
void web_keep_run(const char* text, int size, int rank, int score);
void web_run_opened(const char* text, int size, int frames);
void web_runs_stopped();
void web_run_verdict(int code, const char* verdict);
void web_replay_verdict(int ok, const char* text);
void web_replay_note(const char* text);
}
