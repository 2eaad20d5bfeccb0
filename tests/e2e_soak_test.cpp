// The soak: the whole game over the headless backend for many frames of
// seeded random keys, with the dog steered from the game's own variables (as
// the runner's trace shows them) so that it climbs web after web, reaches
// the later stages and the seventh web's faster spiders, dies, enters names
// and starts again. Built with the sanitizers, any memory fault, undefined
// behaviour or leak on the way ends the test. PELKO_SOAK_FRAMES sets the
// number of frames (20,000).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"
#include "runner_harness.h"
#include "screens/main_menu.h"
#include "shell/entry.h"
#include "shell/mainloop.h"

namespace fs = std::filesystem;

namespace {

struct Release {
    long frame;
    int16_t code;
};

struct Soak {
    std::mt19937 random{20261222};
    long frames = 0;
    long limit = 20000;
    int16_t steering = 0;  // the direction key held in play, 0 for none
    std::vector<Release> releases;
    // What the run went through.
    long games = 0;
    long webs = 0;
    long laps = 0;  // seventh webs: the floor drops back, the spiders speed up
    int highestStage = 0;
    long framesOnScreen[5] = {};
    int16_t lastStage = 0;
    int16_t lastSpeed = 0;
    int lastScreen = -1;
    // The game in progress: steered until it has climbed a seventh web (or
    // played long enough), then left to the spiders; every third game is
    // left to them from the start.
    long gameFrames = 0;
    long gameLaps = 0;
    int menuTarget = -1;  // the item the menu is steered to
    long menuVisits = 0;
};

Soak soak;

void Press(int16_t code, int frames)
{
    HeadlessPostMessage(kMsgKeyDown, static_cast<uint16_t>(code), 0);
    soak.releases.push_back(Release{soak.frames + frames, code});
}

// The first of the next horizon frames in which a spider would catch the
// dog walking in direction (1 right, -1 left), by the catch test of play
// with a margin, the spiders bouncing at the floor and the top at their
// present speed; kClear when none would.
constexpr int kClear = 100000;

int FirstCatch(int direction, int horizon)
{
    const int floor = 184 - 13 * stage;
    int x = dogX;
    int y[kSpiderCount];
    int v[kSpiderCount];
    for (int i = 0; i < kSpiderCount; ++i) {
        y[i] = spiderY[i];
        v[i] = spiderVelocity[i];
    }
    for (int t = 1; t <= horizon; ++t) {
        if ((direction > 0 && x < 161) || (direction < 0 && x > 3)) x += 2 * direction;
        for (int i = 0; i < kSpiderCount; ++i) {
            y[i] += v[i];
            if (y[i] > floor) {
                y[i] = floor;
                v[i] = -std::abs(v[i]);
            }
            if (y[i] < 0) {
                y[i] = 0;
                v[i] = std::abs(v[i]);
            }
            if (std::abs(dogY - y[i] - 1) < 17 && std::abs(x - 26 * i - 16) < 11) return t;
        }
        // Past the last column ahead, at the end that leads up, the dog climbs away.
        if ((direction > 0 && x >= 161) || (direction < 0 && x <= 3)) break;
    }
    return kClear;
}

// In play: cross the row towards the end that leads up when no spider will
// drop on the way; else wait at the other end, where no spider reaches, or
// turn back to it when one is about to.
void Steer()
{
    int16_t want = 0;
    if (dogMotion != 2 && dogCaught == 0) {
        const int along = dogRow % 2 == 0 ? 1 : -1;
        int direction = -along;
        if (FirstCatch(along, 90) == kClear) {
            direction = along;
        } else if (dogMotion == along) {
            const int ahead = FirstCatch(along, 30);
            direction = ahead < kClear && FirstCatch(-along, 30) > ahead ? -along : along;
        }
        want = direction > 0 ? kKeyCodeRight : kKeyCodeLeft;
    }
    if (want == soak.steering) return;
    if (soak.steering != 0) HeadlessPostMessage(kMsgKeyUp, static_cast<uint16_t>(soak.steering), 0);
    if (want != 0) HeadlessPostMessage(kMsgKeyDown, static_cast<uint16_t>(want), 0);
    soak.steering = want;
}

// Elsewhere, and now and then while the dog is steered: a random key for a
// frame or three.
void RandomKeys(bool inPlay)
{
    static const int16_t kKeys[] = {kKeyCodeUp, kKeyCodeDown, kKeyCodeLeft,  kKeyCodeRight,
                                    kKeyCodeA,  kKeyCodeB,    kKeyCodeStart, kKeyCodeC};
    const unsigned chance = inPlay ? 4000 : 8;  // in play: the odd A back to the menu, or a stray turn
    if (soak.random() % chance != 0) return;
    // On the menu, mostly a chosen item: play, the table, play, help, and
    // now and then EXIT (a new run starts then).
    if (screen == MainMenu && soak.random() % 4 != 0) {
        static const int16_t kChoices[] = {0, 1, 0, 2};
        if (soak.menuTarget < 0) soak.menuTarget = soak.random() % 40 == 0 ? 3 : kChoices[soak.menuVisits++ % 4];
        if (menuItem < soak.menuTarget) {
            Press(kKeyCodeDown, 1);
        } else if (menuItem > soak.menuTarget) {
            Press(kKeyCodeUp, 1);
        } else {
            Press(kKeyCodeStart, 1);
            soak.menuTarget = -1;
        }
        return;
    }
    int16_t key = kKeys[soak.random() % 8];
    // A dog left to the spiders is turned at random until they have it.
    if (screen == Play && !inPlay) key = soak.random() % 2 == 0 ? kKeyCodeLeft : kKeyCodeRight;
    // A name gets typed before A or B confirms it.
    if (screen == NewHighScore && (key == kKeyCodeA || key == kKeyCodeB) && soak.random() % 10 != 0)
        key = kKeyCodeStart;
    Press(key, 1 + static_cast<int>(soak.random() % 3));
}

void OnPresent(int presentation, const uint16_t*)
{
    if (presentation < 2) return;  // the black frame and the loading screen
    ++soak.frames;
    if (screen >= 0 && screen < 5) ++soak.framesOnScreen[screen];
    if (screen == Play && soak.lastScreen != Play) {
        ++soak.games;
        soak.gameFrames = 0;
        soak.gameLaps = 0;
    }
    if (screen == Play) {
        ++soak.gameFrames;
        if (stage != soak.lastStage && (stage == soak.lastStage + 1 || (stage == 0 && soak.lastStage == 6)))
            ++soak.webs;
        if (spiderSpeed > soak.lastSpeed && soak.lastScreen == Play) {
            ++soak.laps;
            ++soak.gameLaps;
        }
        if (stage > soak.highestStage) soak.highestStage = stage;
    }
    soak.lastStage = stage;
    soak.lastSpeed = spiderSpeed;
    if (screen == MainMenu && soak.lastScreen != MainMenu) soak.menuTarget = -1;
    soak.lastScreen = screen;

    for (size_t i = 0; i < soak.releases.size();) {
        if (soak.releases[i].frame <= soak.frames) {
            HeadlessPostMessage(kMsgKeyUp, static_cast<uint16_t>(soak.releases[i].code), 0);
            soak.releases.erase(soak.releases.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    const bool careful = soak.gameLaps == 0 && soak.gameFrames < (soak.games % 3 == 1 ? 2500 : 15000);
    if (screen == Play && careful) {
        Steer();
    } else if (soak.steering != 0) {
        HeadlessPostMessage(kMsgKeyUp, static_cast<uint16_t>(soak.steering), 0);
        soak.steering = 0;
    }
    RandomKeys(screen == Play && careful);
    if (soak.frames >= soak.limit) HeadlessSetQuitPending(true);
}

}  // namespace

TEST(Soak, SeededRandomKeysAndAClimbingDogThroughManyWebs)
{
    const char* setting = std::getenv("PELKO_SOAK_FRAMES");
    soak = Soak();
    if (setting != nullptr && std::atol(setting) > 0) soak.limit = std::atol(setting);
    const std::string folder = runner::MakeDataFolder();
    setenv("XDG_DATA_HOME", (folder + "/user-data").c_str(), 1);
    long runs = 0;
    // EXIT chosen by a random key ends a run; the next one starts at once.
    while (soak.frames < soak.limit) {
        HeadlessReset();
        HeadlessSetTick(100000 + static_cast<uint32_t>(runs) * 7919u);
        HeadlessSetExecutablePath(folder + "/pelkodog-headless");
        HeadlessSetPresentHook(OnPresent);
        soak.lastScreen = -1;
        soak.steering = 0;
        soak.releases.clear();
        ASSERT_EQ(GameEntry(5), 0);
        ++runs;
        quitRequested = 0;
    }
    HeadlessReset();
    std::printf(
        "soak: %ld frames in %ld runs, %ld games, %ld webs climbed, %ld seventh webs, highest stage %d; "
        "frames on play %ld, table %ld, menu %ld, name entry %ld, help %ld\n",
        soak.frames, runs, soak.games, soak.webs, soak.laps, soak.highestStage, soak.framesOnScreen[Play],
        soak.framesOnScreen[HighScores], soak.framesOnScreen[MainMenu], soak.framesOnScreen[NewHighScore],
        soak.framesOnScreen[Help]);
    EXPECT_GE(soak.highestStage, 6) << "the dog should reach the later stages";
    EXPECT_GE(soak.laps, 1) << "and climb the seventh web";
    EXPECT_GT(soak.framesOnScreen[NewHighScore], 0);
    EXPECT_GT(soak.framesOnScreen[Help], 0);
    std::error_code error;
    fs::remove_all(folder, error);
}
