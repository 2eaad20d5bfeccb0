// Screenshot names, folders and pixels, and the pause picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/pause.h"
#include "platform/desktop/screenshot.h"

namespace {

// Table and pixel checks pin down the helpers that pick the pictures folder, name a shot, enlarge
// a frame and draw the pause picture, with fixed inputs and no files. The last test goes through a
// real save instead: it points HOME at a fresh folder, takes a shot, waits for it to finish, and
// compares the one file found there with the names the clock allows.
TEST(DesktopScreenshot, PicturesFolderFromUserDirs)
{
    // The last assignment wins, leading blanks and a missing final newline are accepted, and a
    // commented, relative or unclosed value gives an empty folder.
    const struct {
        const char* text;
        const char* folder;
    } cases[] = {
        {"XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
        {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/home/p/Bilder"},
        {"XDG_PICTURES_DIR=\"/srv/shots\"", "/srv/shots"},
        {"  XDG_PICTURES_DIR=\"$HOME/Fotos\"", "/home/p/Fotos"},
        {"XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n", "/home/p/b"},
        {"XDG_PICTURES_DIR=relative\n", ""},
        {"XDG_PICTURES_DIR=\"relative\"\n", ""},
        {"XDG_PICTURES_DIR=\"\n", ""},
        {"#XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(PicturesDirFromUserDirs(c.text, "/home/p"), c.folder) << c.text;
    // With no home to put in place of $HOME the answer is empty, not "/Pictures".
    EXPECT_EQ(PicturesDirFromUserDirs("XDG_PICTURES_DIR=\"$HOME/Pictures\"", ""), "");
}

TEST(DesktopScreenshot, NamesNeverRepeat)
{
    // tm_year counts from 1900 and tm_mon from 0, so month 11 is printed as 12.
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 22;
    when.tm_hour = 7;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(ScreenshotName(when, 1), "pelkodog-20261222-070509.png");
    EXPECT_EQ(ScreenshotName(when, 2), "pelkodog-20261222-070509-2.png");
    EXPECT_EQ(ScreenshotName(when, 13), "pelkodog-20261222-070509-13.png");
}

TEST(DesktopScreenshot, EachFramePixelBecomesAScaleSquare)
{
    std::vector<uint16_t> frame(176 * 220, 0x0000);
    frame[0] = 0xFFFF;                // white
    frame[1] = 0xF800;                // red
    // Index 38719 is column 175 of row 219; at scale 3 its square starts at column 525, row 657.
    frame[176 * 219 + 175] = 0x07E0;  // green, the last pixel
    const std::vector<uint32_t> shot = ScaleFrameToArgb(frame.data(), 3);
    ASSERT_EQ(shot.size(), 528u * 660u);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(shot[y * 528 + x], 0xFFFFFFFFu);
            EXPECT_EQ(shot[y * 528 + 3 + x], 0xFFFF0000u);
            EXPECT_EQ(shot[(657 + y) * 528 + 525 + x], 0xFF00FF00u);
        }
    }
    // Row 3 starts the square of frame pixel 176, which is black: the white square ended after
    // three rows, and black still has full alpha.
    EXPECT_EQ(shot[3 * 528], 0xFF000000u);
}

TEST(DesktopPause, ThePicturePutsPausedOverTheDimmedFrame)
{
    std::vector<uint16_t> frame(176 * 220, 0xFFFF);
    const std::vector<uint16_t> before = frame;
    std::array<uint16_t, 176 * 220> overlay{};
    DrawPauseOverlay(frame.data(), overlay.data());
    EXPECT_EQ(frame, before) << "the game's frame is not touched";
    // Each 5-6-5 channel is halved: 31, 63, 31 become 15, 31, 15, which packs to 0x7BEF.
    EXPECT_EQ(overlay[0], 0x7BEF) << "half as bright";
    EXPECT_EQ(overlay[219 * 176 + 175], 0x7BEF);
    int yellow = 0;
    int white = 0;
    // The dimmed background holds neither colour, so these pixels were drawn on top; counting them
    // leaves the layout free.
    for (uint16_t p : overlay) {
        yellow += p == 0xFFE0;
        white += p == 0xFFFF;
    }
    EXPECT_GT(yellow, 200) << "PAUSED";
    EXPECT_GT(white, 100) << "the key that resumes";
}

}  // namespace

// F12's file is named by the local time it was taken: the name is the one
// some second between the readings before and after the shot gives (only
// its form and that window are checked, never a year). The name is printed
// for tests/moved_clock.sh, which runs this under a moved clock.
TEST(DesktopScreenshot, AShotIsNamedByTheTimeItIsTaken)
{
    char pattern[] = "/tmp/pelko-shot-clock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string home = pattern;
    ASSERT_EQ(mkdir((home + "/Pictures").c_str(), 0700), 0);
    // The XDG variables are cleared so that they cannot lead the save away from the temporary
    // home; had keeps an unset variable apart from an empty one.
    const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        had[i] = std::getenv(names[i]) != nullptr;
        saved[i] = had[i] ? std::getenv(names[i]) : "";
        unsetenv(names[i]);
    }
    setenv("HOME", home.c_str(), 1);
    testing::internal::CaptureStderr();
    const std::time_t before = std::time(nullptr);
    SdlSaveScreenshot();
    SdlFinishScreenshots();
    const std::time_t after = std::time(nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    // Restored before any later assertion can return early, so other tests see the old
    // environment.
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
        else
            unsetenv(names[i]);
    }
    std::vector<std::string> shots;
    for (const auto& entry : std::filesystem::directory_iterator(home + "/Pictures"))
        shots.push_back(entry.path().filename().string());
    std::filesystem::remove_all(home);
    ASSERT_EQ(shots.size(), 1u) << said;
    bool named = false;
    // Both ends count: readings of 9 and 10 seconds allow two names. The folder was new, so the
    // number is 1.
    for (std::time_t second = before; second <= after && !named; ++second) {
        std::tm when{};
        localtime_r(&second, &when);
        named = shots[0] == ScreenshotName(when, 1);
    }
    EXPECT_TRUE(named) << shots[0];
    std::printf("screenshot name: %s\n", shots[0].c_str());
}
