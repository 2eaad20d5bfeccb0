// The runner's key-script parser.
#include <gtest/gtest.h>

#include "platform/common/key_script.h"
#include "platform/platform.h"

namespace {

// Feeds script text to ParseKeyScript and checks the events or the error it hands back, then looks
// up key names on their own. Events come out sorted by frame, with ties left in file order, while
// comments, blank lines and leading spaces yield nothing.
TEST(KeyScriptTest, EventsInFrameOrderAndFileOrderWithinAFrame)
{
    std::vector<ScriptEvent> events;
    std::string error;
    ASSERT_TRUE(
        ParseKeyScript("# start a game\n"
                       "5 down right\n"
                       "\n"
                       "0 down start   # menu\n"
                       "0 up start\n"
                       "  7 close\n"
                       "5 down right\n",
                       events, error))
        << error;
    // Seven lines give five events: frames 5, 0, 0, 7, 5 in the file become 0, 0, 5, 5, 7.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].frame, 0);
    EXPECT_EQ(events[0].kind, ScriptKeyDown);
    EXPECT_EQ(events[0].keyCode, kKeyCodeStart);
    EXPECT_EQ(events[1].kind, ScriptKeyUp);
    EXPECT_EQ(events[2].frame, 5);
    EXPECT_EQ(events[3].frame, 5);  // a repeat stays a second key-down
    EXPECT_EQ(events[4].kind, ScriptClose);
}

TEST(KeyScriptTest, MalformedLinesNameTheirLineNumber)
{
    const char* bad[] = {"x down a", "3 press a", "3 down q", "3 down", "-1 down a", "3 close now", "3 up a b"};
    for (const char* line : bad) {
        std::vector<ScriptEvent> events;
        std::string error;
        // The comment line counts too, which puts the bad line third. The valid first line must
        // leave no event behind: a script is taken whole or not at all.
        std::string text = std::string("0 down a\n# fine\n") + line + "\n";
        EXPECT_FALSE(ParseKeyScript(text, events, error)) << line;
        EXPECT_NE(error.find("line 3"), std::string::npos) << error;
        EXPECT_TRUE(events.empty());
    }
}

TEST(KeyScriptTest, KeyNames)
{
    EXPECT_EQ(KeyCodeForName("up"), kKeyCodeUp);
    EXPECT_EQ(KeyCodeForName("c"), kKeyCodeC);
    // Names match by exact case, and an unknown one gives -1.
    EXPECT_EQ(KeyCodeForName("Start"), -1);
}

}  // namespace
