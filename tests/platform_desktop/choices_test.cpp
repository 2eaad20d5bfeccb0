// The kept choices: the file's text both ways, its path, and reading and
// writing it where the player's folders may hold anything.
#include "platform/desktop/choices.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file. The stream-buffer
// iterators skip no whitespace, so the text compares byte for byte.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives each test its own new folder under /tmp, so files, links and modes made by one test cannot
// reach another.
class ChoicesFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/pelko_choices_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        // Removal needs write and search permission on the folder, so the owner's bits are put
        // back first. Both calls report through error instead of throwing, and a failure here is
        // ignored.
        fs::permissions(root, fs::perms::owner_all, error);
        fs::remove_all(root, error);
    }
    fs::path root;
};

TEST(DesktopChoices, TextBothWays)
{
    StoredChoices choices;
    // -1 marks a yes/no choice as unsaid, which keeps it apart from a stored 0 for no.
    EXPECT_EQ(ParseChoices(FormatChoices(choices)).muted, -1) << "nothing said, nothing read";
    choices.muted = 1;
    choices.fullScreen = 0;
    choices.scale = 4;
    choices.pauseOnFocusLoss = 0;
    choices.keysHintShown = 1;
    const std::string text = FormatChoices(choices);
    // The expected text stops before the line for keysHintShown, so that choice is checked by the
    // round trip alone.
    EXPECT_NE(text.find("[choices]\nmute = yes\nfullscreen = no\nscale = 4\npause_on_focus_loss = no\n"),
              std::string::npos)
        << text;
    const StoredChoices back = ParseChoices(text);
    EXPECT_EQ(back.muted, 1);
    EXPECT_EQ(back.fullScreen, 0);
    EXPECT_EQ(back.scale, 4);
    EXPECT_EQ(back.pauseOnFocusLoss, 0);
    EXPECT_EQ(back.keysHintShown, 1);

    // What is not ours or not good is passed over; the rest still counts.
    const StoredChoices damaged = ParseChoices(
        "[window]\nscale = 3\n[choices]\nscale = 99\nmute = perhaps\nfullscreen = on\nnonsense\n"
        "pause_on_focus_loss\n=\n[choices\nscale = -2\n");
    // 0 is the unsaid scale. The 3 stands under another section, and 99 and -2 are turned down, so
    // none of the three gets through.
    EXPECT_EQ(damaged.scale, 0);
    EXPECT_EQ(damaged.muted, -1);
    EXPECT_EQ(damaged.fullScreen, 1);
    EXPECT_EQ(damaged.pauseOnFocusLoss, -1);
}

TEST(DesktopChoices, UnderTheSettingsFileAndTheCommandLine)
{
    StoredChoices choices;
    choices.muted = 1;
    choices.scale = 5;
    choices.fullScreen = 1;
    DesktopOptions options;
    ApplyChoices(choices, &options);
    EXPECT_TRUE(options.muted);
    EXPECT_EQ(options.scale, 5);
    EXPECT_TRUE(options.fullScreen);
    EXPECT_TRUE(options.pauseOnFocusLoss) << "not in the file: as it was";
}

TEST(DesktopChoices, PathFromTheStateFolder)
{
    const char* savedState = std::getenv("XDG_STATE_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied because setenv may invalidate the text getenv pointed to. The old pointers serve
    // below only to tell an unset variable from an empty one.
    const std::string state = savedState != nullptr ? savedState : "";
    const std::string home = savedHome != nullptr ? savedHome : "";
    setenv("XDG_STATE_HOME", "/s", 1);
    setenv("HOME", "/h", 1);
    EXPECT_EQ(ChoicesPath(), "/s/pelkodog/choices.ini");
    // A relative state folder is passed over in favour of .local/state under HOME.
    setenv("XDG_STATE_HOME", "relative", 1);
    EXPECT_EQ(ChoicesPath(), "/h/.local/state/pelkodog/choices.ini");
    unsetenv("XDG_STATE_HOME");
    setenv("HOME", "", 1);
    EXPECT_EQ(ChoicesPath(), "");
    savedState != nullptr ? setenv("XDG_STATE_HOME", state.c_str(), 1) : unsetenv("XDG_STATE_HOME");
    savedHome != nullptr ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
}

TEST_F(ChoicesFiles, WrittenWholeInAPrivateFolderAndReadBack)
{
    const fs::path path = root / "state" / "pelkodog" / "choices.ini";
    StoredChoices choices;
    choices.scale = 2;
    choices.muted = 0;
    ASSERT_EQ(SaveChoices(path.string(), choices), "");
    // The mask leaves the nine rwx bits, so this demands exactly 0700. Neither folder existed
    // before, so saving had to create both levels.
    EXPECT_EQ(fs::status(path.parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(root / "state").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(LoadChoices(path.string()).scale, 2);
    choices.scale = 7;
    ASSERT_EQ(SaveChoices(path.string(), choices), "");
    EXPECT_EQ(LoadChoices(path.string()).scale, 7);
    // Nothing but the file is left in its folder: no temporaries.
    int entries = 0;
    // Any stranger adds 100, so the sum is 1 only when the file is there alone; with one temporary
    // beside it the sum would be 101.
    for (const auto& entry : fs::directory_iterator(path.parent_path())) entries += entry.path() == path ? 1 : 100;
    EXPECT_EQ(entries, 1);
    // A link in the file's place is refused, never written through.
    const fs::path elsewhere = root / "elsewhere.txt";
    {
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // link is tried.
        std::ofstream(elsewhere) << "precious\n";
    }
    fs::remove(path);
    fs::create_symlink(elsewhere, path);
    EXPECT_EQ(SaveChoices(path.string(), choices), "cannot write " + path.string());
    EXPECT_EQ(ReadText(elsewhere), "precious\n");
    EXPECT_TRUE(fs::is_symlink(path));
    // ...but read, as the player's own files are.
    {
        std::ofstream(elsewhere) << "[choices]\nscale = 3\n";
    }
    EXPECT_EQ(LoadChoices(path.string()).scale, 3);
}

TEST_F(ChoicesFiles, AFolderOpenToOthersIsRefused)
{
    const fs::path folder = root / "pelkodog";
    fs::create_directory(folder);
    // Set with chmod because the mode given at creation is narrowed by the umask.
    chmod(folder.c_str(), 0777);
    const std::string why = SaveChoices((folder / "choices.ini").string(), StoredChoices());
    EXPECT_NE(why.find("not a private folder"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(folder / "choices.ini"));
}

TEST_F(ChoicesFiles, WhatIsNoFileOfOursIsNotRead)
{
    // Missing, a folder, a FIFO (never waited on), a huge file, a link loop:
    // each reads as no choices at all, quickly.
    const fs::path fifo = root / "fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path huge = root / "huge.ini";
    {
        std::ofstream out(huge);
        // The 20 bytes of good text push the file 20 over the limit. A reader that merely stopped
        // at the limit would return scale 3, not 0.
        out << "[choices]\nscale = 3\n" << std::string(kMaxChoicesFileBytes, ';');
    }
    const fs::path loop = root / "loop.ini";
    fs::create_symlink(loop, loop);
    const fs::path zero = root / "zero.ini";
    {
        // The length is given because a plain literal would end at the zero byte: 20 bytes of good
        // lines, the zero, then the 9 of "scale = 4", without its newline.
        std::ofstream(zero) << std::string("[choices]\nscale = 3\n\0scale = 4\n", 30);
    }
    // Nobody writes to the FIFO, so an ordinary blocking open would hang the test here.
    for (const fs::path& path : {root / "missing.ini", root, fifo, huge, loop}) {
        const StoredChoices read = LoadChoices(path.string());
        EXPECT_EQ(read.scale, 0) << path;
        EXPECT_EQ(read.muted, -1) << path;
    }
    EXPECT_EQ(LoadChoices(zero.string()).scale, 3) << "read up to a zero byte";
    EXPECT_EQ(LoadChoices("").scale, 0);
}

}  // namespace
