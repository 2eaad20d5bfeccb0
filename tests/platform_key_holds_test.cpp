// The pause's rule for the key messages that reach the game, shared by the
// desktop and the page: steps of presses, releases and repeats, paused or
// not, and which of them the game sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/common/key_holds.h"
#include "platform/plat_display.h"

namespace {

struct Step {
    char what;  // '+' press, '-' release, 'r' repeat
    bool paused;
    bool reaches;
};

TEST(KeyHoldsTest, AcrossAPauseOnlyTheReleasesOfKeysTheGameSawGoDown)
{
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } const cases[] = {
        {"no pause: everything", {{'+', false, true}, {'r', false, true}, {'-', false, true}}},
        {"held into the pause, let go in it", {{'+', false, true}, {'r', true, false}, {'-', true, true}}},
        {"a release goes on once", {{'+', false, true}, {'-', false, true}, {'-', false, false}}},
        {"pressed in the pause, let go after", {{'+', true, false}, {'-', false, false}}},
        {"pressed in the pause, held after", {{'+', true, false}, {'r', false, false}, {'-', false, false}}},
        {"pressed again after the pause", {{'+', true, false}, {'+', false, true}, {'-', false, true}}},
        {"a release of a key never pressed", {{'-', false, false}}},
    };
    for (const Case& c : cases) {
        ForgetGameHolds();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            EXPECT_EQ(KeyReachesGame(step.what != '-', kKeyCodeLeft, step.what == 'r', step.paused), step.reaches)
                << c.name << ", step " << i;
        }
    }
    // Each key on its own; a code that is no handset key goes on unless paused.
    ForgetGameHolds();
    EXPECT_TRUE(KeyReachesGame(true, kKeyCodeA, false, false));
    EXPECT_FALSE(KeyReachesGame(false, kKeyCodeB, false, false));
    EXPECT_TRUE(KeyReachesGame(false, kKeyCodeA, false, true));
    EXPECT_TRUE(KeyReachesGame(false, 0x99, false, false));
    EXPECT_FALSE(KeyReachesGame(false, 0x99, false, true));
    ForgetGameHolds();
}

}  // namespace
