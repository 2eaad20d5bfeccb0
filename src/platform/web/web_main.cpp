// The web program: reads the page's options, starts the clock and the input,
// and runs the game's entry as the handset's system would. When another tab
// holds the game, the entry ends at once and the page offers to take it over;
// the game then starts here. A tab whose game was taken stops cleanly, and so
// does the game after EXIT: its handlers go, so that the page can start a
// fresh copy of the game in their place (Play again, Play here).
//
// The game played here is recorded from its start, so that a table entry
// keeps the run that earned it; a run opened here is judged as it replays.
//
//   arguments (from the page's address): [--replay FILE | --run FILE] [--fast]
//                                        [--from FRAME [--paused]] [--speed HALVES]
//   (the last two from Watch: where to start showing the run, and its pace)
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "handset/loop_state.h"
#include "platform/common/excerpt.h"
#include "platform/common/name_typing.h"
#include "platform/platform.h"
#include "platform/web/web_backend.h"
#include "scores/high_score_table.h"
#include "screens/name_entry.h"
#include "shell/entry.h"

namespace {

constexpr int kShowNormal = 5;
constexpr unsigned kTakeOverPollMs = 100;

// The game's name keyboard for the name typing: false when not in name entry.
bool ReadNameKeyboard(NameKeyboardView* view)
{
    if (screen != NewHighScore) return false;
    view->row = keyRow;
    view->column = keyColumn;
    view->slideX = cursorSlideX;
    view->slideY = cursorSlideY;
    view->shift = shiftOn != 0;
    view->caps = capsOn != 0;
    view->length = nameLength;
    return true;
}

bool takeOverGranted = false;
bool lockLost = false;

}  // namespace

// The page got the lock from the tab that held it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebTakeOver()
{
    takeOverGranted = true;
}

// Another tab took the lock: the game ends at the next frame start.
extern "C" EMSCRIPTEN_KEEPALIVE void WebLockLost()
{
    lockLost = true;
    WebRequestStop();
}

// The page's pause and resume controls.
extern "C" EMSCRIPTEN_KEEPALIVE void WebSetPaused(int paused)
{
    WebSetPausedState(paused != 0);
}

// The screen the last frame showed, for the names the page gives its keys;
// read by the page, never told to the game.
extern "C" EMSCRIPTEN_KEEPALIVE int WebShownScreen()
{
    return screen;
}

// The pause menu's Quit: the game ends at the next frame start, as after
// EXIT, and the page offers to play again.
extern "C" EMSCRIPTEN_KEEPALIVE void WebQuit()
{
    WebRequestStop();
}

// The page's Stop while a run is checked or watched: the replay ends at the
// next frame start, and the verdict says how far it came.
extern "C" EMSCRIPTEN_KEEPALIVE void WebStopRun()
{
    WebRunsStop();
}

// The tick count the game first read: the seed of its random numbers.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t WebSeedTick()
{
    return WebFirstTick();
}

int main(int argc, char** argv)
{
    std::string replayPath;
    std::string runPath;
    bool fast = false;
    long watchFrom = -1;
    bool watchPaused = false;
    int watchHalves = 2;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--replay") == 0 && i + 1 < argc) {
            replayPath = argv[++i];
        } else if (std::strcmp(argv[i], "--run") == 0 && i + 1 < argc) {
            runPath = argv[++i];
        } else if (std::strcmp(argv[i], "--fast") == 0) {
            fast = true;
        } else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
            watchFrom = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--paused") == 0) {
            watchPaused = true;
        } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            watchHalves = std::atoi(argv[++i]);
        }
    }
    if (!runPath.empty()) {
        // A run that cannot be read is refused before anything plays.
        std::string problem;
        const int code = WebRunsOpen(runPath, problem);
        if (code != 0) {
            web_run_verdict(code, problem.c_str());
            web_game_ended();
            return code;
        }
        replayPath = runPath;
    }
    if (!replayPath.empty()) {
        std::string error;
        if (!WebLoadReplay(replayPath, error)) {
            std::fprintf(stderr, "pelkodog: replay: %s\n", EscapedLine(error).c_str());
            web_replay_refused(error.c_str());
            web_game_ended();
            return 2;
        }
    }
    // The page's C library starts with a mask of 0777 (nothing it creates
    // itself uses one); the shared file code gives a new file the mode a
    // create would under the process's mask, so give it a desktop's.
    umask(022);
    WebStartClock(WebReplaying(), WebReplayStartTick(), fast);
    if (WebReplaying() && watchFrom >= 0) WebWatchFrom(watchFrom, watchPaused, watchHalves);
    NameTypingSetReader(ReadNameKeyboard);
    // A run's copy in its worker has no keys, no window and no document.
    if (web_in_page()) WebStartInput();
    for (;;) {
        WebRestoreHighScores();
        WebResetPresentations();
        if (!WebReplaying()) WebRunsRecord(reinterpret_cast<const uint8_t*>(highScores.data()));
        GameEntry(kShowNormal);
        WebRunsGameReturned();
        if (lockLost) {
            web_show_stopped();
            break;
        }
        if (WebReplaying()) {
            WebReplayEnded();
            break;
        }
        if (WebHoldsLock()) break;
        // Another tab has the game: wait for the page's take-over button.
        while (!takeOverGranted) emscripten_sleep(kTakeOverPollMs);
        takeOverGranted = false;
        WebResetWindow();
        // The game starts now, its clock with it, as on any start: a run's
        // seed from a clock that waited for hours would be none the game gives.
        WebStartClock(false, 0, false);
    }
    emscripten_html5_remove_all_event_listeners();
    web_game_ended();
    return 0;
}
