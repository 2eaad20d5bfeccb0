// The desktop game's command line and settings file.
#include "platform/desktop/options.h"
#include "platform/desktop/choices.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "../hostile_files.h"
#include "platform/plat_display.h"

namespace {

// Runs ParseCommandLine on an argument list shaped like main's, with the program's name in front.
// The list is taken by value because the name is inserted into it.
CommandLine Parse(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "pelkodog");
    std::vector<char*> argv;
    // argv points into the strings of arguments, so that vector may not grow or change from here
    // until the parser returns.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    // The closing null is not counted: "--scale 4" gives three arguments but four entries in argv.
    argv.push_back(nullptr);
    // Callers read the result when both vectors are gone, so CommandLine must hold its own copies
    // of paths and messages.
    return ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

TEST(DesktopCommandLine, GoodOptions)
{
    EXPECT_EQ(Parse({}).action, kRunGame);
    EXPECT_EQ(Parse({"--help"}).action, kShowHelp);
    EXPECT_EQ(Parse({"-h"}).action, kShowHelp);
    EXPECT_EQ(Parse({"--version"}).action, kShowVersion);
    EXPECT_EQ(Parse({"--fullscreen"}).fullScreen, 1);
    EXPECT_EQ(Parse({"--fullscreen", "--window"}).fullScreen, 0) << "the last one wins";
    // -1 means that neither --fullscreen nor --window was given. It has to differ from the 0 of
    // --window, so that ApplyCommandLine can tell "leave the file's choice" from "use a window".
    EXPECT_EQ(Parse({}).fullScreen, -1);
    EXPECT_EQ(Parse({"--scale", "4"}).scale, 4);
    EXPECT_EQ(Parse({"--scale=16"}).scale, 16);
    EXPECT_EQ(Parse({"--sc", "2"}).scale, 2) << "a long option may be shortened";
    EXPECT_TRUE(Parse({"--mute"}).mute);
    EXPECT_TRUE(Parse({"--no-pause-on-focus-loss"}).noPauseOnFocusLoss);
    // The folder has to exist, as the parser looks for it: /no/such/folder is an error in the next
    // test. The record and replay paths here name no existing file and are still accepted.
    EXPECT_EQ(Parse({"--data", "/tmp"}).dataDir, "/tmp");
    EXPECT_EQ(Parse({"--record", "game.keys"}).recordPath, "game.keys");
    EXPECT_EQ(Parse({"--replay=game.keys"}).replayPath, "game.keys");
}

TEST(DesktopCommandLine, BadOptionsSayWhatIsWrongInOneLine)
{
    // The messages are compared whole. An empty value counts as given, so it gets the range
    // message and not "needs a value"; a shortened option is reported under its full name; 5000
    // nines are cut to 60, with the dots after the closing quote to show that more followed.
    const struct {
        std::vector<std::string> arguments;
        std::string error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--bogus=1"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"--scale"}, "option '--scale' needs a value"},
        {{"--scale", "0"}, "--scale wants a whole number from 1 to 16, not '0'"},
        {{"--scale", "17"}, "--scale wants a whole number from 1 to 16, not '17'"},
        {{"--scale", "2x"}, "--scale wants a whole number from 1 to 16, not '2x'"},
        {{"--scale", ""}, "--scale wants a whole number from 1 to 16, not ''"},
        {{"--data", "/no/such/folder"}, "--data: no folder '/no/such/folder'"},
        {{"--record", "a", "--replay", "b"}, "--record and --replay cannot be used together"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--help=yes"}, "option '--help' takes no value"},
        {{"--help=1"}, "option '--help' takes no value"},
        {{"--mute=yes"}, "option '--mute' takes no value"},
        {{"--mu=yes"}, "option '--mute' takes no value"},
        {{"--no-pause-on-focus-loss=0"}, "option '--no-pause-on-focus-loss' takes no value"},
        {{"--bogus=yes"}, "unknown option '--bogus'"},
        // Words of the command line are quoted short, every control byte escaped.
        {{"--bogus\x1b[2J\x07"}, "unknown option '--bogus\\x1b[2J\\x07'"},
        {{"--scale", "it's"}, "--scale wants a whole number from 1 to 16, not 'it\\'s'"},
        {{"--scale", std::string(5000, '9')},
         "--scale wants a whole number from 1 to 16, not '" + std::string(60, '9') + "'..."},
        {{"\x1b]0;title\x07"}, "unexpected argument '\\x1b]0;title\\x07'"},
    };
    for (const auto& c : cases) {
        const CommandLine result = Parse(c.arguments);
        EXPECT_EQ(result.action, kBadCommandLine) << c.arguments[0];
        EXPECT_EQ(result.error, c.error) << c.arguments[0];
        EXPECT_EQ(result.error.find('\n'), std::string::npos);
    }
}

TEST(DesktopCommandLine, UsageNamesEveryOptionAndTheSettingsFile)
{
    // The texts looked for include the value names, such as N in "--scale N", and the path passed
    // in, which UsageText must show as given.
    const std::string usage = UsageText("/home/p/.config/pelkodog/pelkodog.conf");
    for (const char* option :
         {"--help", "--version", "--fullscreen", "--window", "--scale N", "--mute", "--no-pause-on-focus-loss",
          "--data DIR", "--record FILE", "--replay FILE", "F12", "P, Pause", "/home/p/.config/pelkodog/pelkodog.conf"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

// The Keys block is made from the key tables: the default keys grouped by
// what they stand for, then the desktop's commands.
TEST(DesktopCommandLine, UsageKeysBlockComesFromTheKeyTables)
{
    const std::string usage = UsageText("/p/pelkodog.conf");
    const size_t from = usage.find("Keys:\n");
    const size_t to = usage.find("  A gamepad's");
    // Without these two checks a missing heading would make substr throw, instead of failing with
    // a clear message.
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    // Compared character for character, column widths included. The key names fill 26 characters,
    // the length of "Enter, keypad Enter, Space", which is why that row has a single space before
    // Start.
    EXPECT_EQ(usage.substr(from, to - from),
              "Keys:\n"
              "  arrow keys                 Up, Down, Left, Right\n"
              "  X, Escape                  A (in play: back to the menu)\n"
              "  Z                          B\n"
              "  Enter, keypad Enter, Space Start\n"
              "  C                          C (the handset's key that does nothing)\n"
              "  P, Pause                   the pause menu (sound, full screen, scale, ...), resume\n"
              "  F1                         the keys as bound now\n"
              "  M                          sound off and on\n"
              "  F11, Alt+Enter             full screen on and off\n"
              "  F12                        save a screenshot\n");
}

// One reader of values serves the command line, the settings file and the
// kept choices: the same range and the same words in each.
TEST(DesktopOptionTable, OneReaderOfValuesForEveryPlace)
{
    // The reader returns only the words that follow "wants", or an empty text for a good value.
    // Each place adds its own name in front: "--scale wants a whole number from 1 to 16" on the
    // command line, "scale wants ..." in a warning about the file.
    struct Case {
        int id;
        const char* text;
        const char* wants;  // "" for a good value
    } cases[] = {
        {kOptScale, "16", ""},
        {kOptScale, "17", "a whole number from 1 to 16"},
        {kOptScale, "0", "a whole number from 1 to 16"},
        {kOptScale, "3x", "a whole number from 1 to 16"},
        {kOptFullScreen, "On", ""},
        {kOptFullScreen, "maybe", "yes or no"},
        {kSetDeadZone, "32767", ""},
        {kSetDeadZone, "-1", "a whole number from 0 to 32767"},
        {kOptPageAddress, "https://x/", ""},
        {kOptPageAddress, "ftp://x/", "an http:// or https:// address"},
    };
    for (const Case& c : cases) {
        ChoiceValue value;
        EXPECT_EQ(ParseChoiceValue(OptionEntryOf(c.id), c.text, &value), c.wants) << c.id << " " << c.text;
    }
    for (const OptionEntry& entry : kOptionTable) {
        // Settings are looked up by id, as in the loop above, so each id in the table must lead
        // back to an entry that carries it.
        EXPECT_EQ(OptionEntryOf(entry.id).id, entry.id);
        // A setting of the file has a setter, or is read per handset key.
        if (entry.setting != nullptr) {
            EXPECT_TRUE(entry.set != nullptr || entry.id == kSetKeys) << entry.setting;
        }
    }
    // The command line, the settings file and the kept choices refuse the
    // same scale.
    EXPECT_EQ(Parse({"--scale", "17"}).error, "--scale wants a whole number from 1 to 16, not '17'");
    // A refused scale leaves 0, the same as no scale at all; 0 lies outside 1 to 16, so it cannot
    // be mistaken for a choice.
    EXPECT_EQ(ParseChoices("[choices]\nscale = 17\n").scale, 0);
    EXPECT_EQ(ParseChoices("[choices]\nscale = 16\n").scale, 16);
}

// Gives each test a folder of its own with one settings file in it. Load writes the file, reads it
// into fresh options and leaves the warnings in the member, where the test checks them until the
// next Load.
class DesktopSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to the literal, because mkdtemp writes the folder's real name
        // over the X's.
        char folder[] = "/tmp/pelko-settings-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        dir = folder;
        path = dir + "/pelkodog.conf";
    }
    void TearDown() override
    {
        // The file goes first, since rmdir removes only an empty folder. A test that never called
        // Load has no file, and the failed remove is ignored. A test that puts anything else in
        // the folder must clear it away itself.
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
    DesktopOptions Load(const std::string& text)
    {
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before LoadSettings opens it. Opening also empties the file, so one test can call
        // Load many times.
        std::ofstream(path) << text;
        DesktopOptions options;
        // Lets a test count the warnings of its last Load alone.
        warnings.clear();
        LoadSettings(path, &options, &warnings);
        return options;
    }
    std::string dir;
    std::string path;
    std::vector<std::string> warnings;
};

TEST_F(DesktopSettings, AGoodFileSetsEverything)
{
    const DesktopOptions options = Load(
        "; my settings\n"
        "[window]\n"
        "fullscreen = yes\n"
        "scale = 4\n"
        "pause_on_focus_loss = no\n"
        "\n"
        "[sound]\n"
        "mute = true\n"
        "[keys]\n"
        "start = Return, Keypad Enter, Space, S\n"
        "  left = A   ; indented, with a comment\n"
        "[gamepad]\n"
        "dead_zone = 8000\n");
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_TRUE(options.fullScreen);
    EXPECT_EQ(options.scale, 4);
    EXPECT_FALSE(options.pauseOnFocusLoss);
    EXPECT_TRUE(options.muted);
    EXPECT_EQ(options.stickDeadZone, 8000);
    const KeyBindingTable& keys = options.keys;
    // Names fill the slots in the order written: Return, Keypad Enter and Space take 0 to 2, so S
    // lands in 3.
    EXPECT_EQ(keys.keys[kHandsetStart][3], SDLK_s);
    EXPECT_EQ(keys.keys[kHandsetLeft][0], SDLK_a);
    EXPECT_EQ(keys.keys[kHandsetLeft][1], SDLK_UNKNOWN) << "a key list replaces the handset key's keys";
    EXPECT_EQ(keys.keys[kHandsetRight][0], SDLK_RIGHT) << "keys not named keep theirs";
}

// Every value a setting takes, at both ends of its range and in each spelling
// of yes and no: the player gets what the line says and no warning.
TEST_F(DesktopSettings, EachGoodValueAtTheEndsOfItsRangeAndEverySpellingCounts)
{
    // -1 marks the number a case does not set and so does not check. 0 could not serve for that,
    // as it is a good dead zone.
    const struct {
        const char* lines;
        int scale;
        int deadZone;
    } numbers[] = {
        {"[window]\nscale = 1", 1, -1},
        {"[window]\nscale = 16", 16, -1},
        {"[gamepad]\ndead_zone = 0", -1, 0},
        {"[gamepad]\ndead_zone = 32767", -1, 32767},
    };
    for (const auto& c : numbers) {
        const DesktopOptions options = Load(std::string(c.lines) + "\n");
        EXPECT_TRUE(warnings.empty()) << c.lines << ": " << (warnings.empty() ? "" : warnings[0]);
        if (c.scale >= 0) {
            EXPECT_EQ(options.scale, c.scale) << c.lines;
        }
        if (c.deadZone >= 0) {
            EXPECT_EQ(options.stickDeadZone, c.deadZone) << c.lines;
        }
    }
    for (const char* yes : {"yes", "true", "on", "1", "YES", "True", "On"}) {
        const DesktopOptions options = Load(std::string("[window]\nfullscreen = ") + yes +
                                            "\npause_on_focus_loss = " + yes + "\n[sound]\nmute = " + yes + "\n");
        EXPECT_TRUE(warnings.empty()) << yes;
        EXPECT_TRUE(options.fullScreen && options.pauseOnFocusLoss && options.muted) << yes;
    }
    // pauseOnFocusLoss is true by default, so the loop above would pass for it even if the line
    // were never read; this loop is what proves that the setting counts.
    for (const char* no : {"no", "false", "off", "0", "NO", "False", "Off"}) {
        const DesktopOptions options = Load(std::string("[window]\nfullscreen = ") + no +
                                            "\npause_on_focus_loss = " + no + "\n[sound]\nmute = " + no + "\n");
        EXPECT_TRUE(warnings.empty()) << no;
        EXPECT_FALSE(options.fullScreen || options.pauseOnFocusLoss || options.muted) << no;
    }
}

TEST_F(DesktopSettings, EachBadLineGivesOneWarningNamingFileAndLine)
{
    // An unknown section is not reported by itself; the warning comes with the first setting
    // inside it. "[broken" has no closing bracket and is treated as any other line without a name
    // and a value.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"scale = 0", "scale wants a whole number from 1 to 16"},
        {"scale = big", "scale wants a whole number from 1 to 16"},
        {"fullscreen = maybe", "fullscreen wants yes or no"},
        {"volume = 3", "unknown setting 'volume' in [window]"},
        {"just some words", "not a 'name = value' line"},
        {"[keys]\nup = Nosuchkey", "no key called 'Nosuchkey'"},
        {"[keys]\nup = Up,", ""},  // an empty name in a list is no error
        {"[keys]\nup = ,", "no key given"},
        {"[keys]\nup = P", "'P' belongs to the desktop (pause, mute, screenshot, full screen)"},
        {"[keys]\nfire = X", "no handset key 'fire' (up, down, left, right, a, b, c, start)"},
        {"[gamepad]\ndead_zone = 40000", "dead_zone wants a whole number from 0 to 32767"},
        {"[nosuch]\nx = 1", "unknown setting 'x' in [nosuch]"},
        {"[broken", "not a 'name = value' line"},
    };
    for (const auto& c : cases) {
        // The case stands between good lines. The second [window] is needed because some cases
        // open a section of their own, which would otherwise claim the fullscreen line and add a
        // second warning.
        const std::string text = std::string("[window]\nscale = 2\n") + c.line + "\n[window]\nfullscreen = yes\n";
        const DesktopOptions options = Load(text);
        int badLine = 3;
        for (const char* p = c.line; *p != '\0'; ++p) badLine += *p == '\n';
        if (c.why[0] == '\0') {
            EXPECT_TRUE(warnings.empty()) << c.line;
            continue;
        }
        // Exactly one warning also shows that the good lines after the bad one were read without
        // complaint.
        ASSERT_EQ(warnings.size(), 1u) << c.line;
        EXPECT_EQ(warnings[0], "pelkodog: " + path + ":" + std::to_string(badLine) + ": " + c.why + "; line ignored")
            << c.line;
        EXPECT_EQ(options.scale, 2) << "the lines before still count: " << c.line;
        EXPECT_EQ(options.keys.keys[kHandsetUp][0], SDLK_UP) << "a bad key list changes nothing: " << c.line;
    }
}

TEST_F(DesktopSettings, TwoBadLinesGiveTwoWarnings)
{
    Load("[window]\nnonsense\nscale = 99\n");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find(":2: "), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find(":3: "), std::string::npos) << warnings[1];
}

TEST_F(DesktopSettings, AMissingFileIsNoError)
{
    DesktopOptions options;
    LoadSettings(dir + "/none.conf", &options, &warnings);
    // An empty path is what SettingsPath gives when there is no usable home folder, so it has to
    // be as quiet as a missing file.
    LoadSettings("", &options, &warnings);
    EXPECT_TRUE(warnings.empty());
    // The options keep their defaults: scale 0, which means none chosen, and the pause on focus
    // loss.
    EXPECT_EQ(options.scale, 0);
    EXPECT_TRUE(options.pauseOnFocusLoss);
}

TEST_F(DesktopSettings, ALineTooLongForTheIniReaderIsRefusedWholeWithItsOwnLineNumber)
{
    // Two characters and 197 letters make 199 bytes, and then comes a complete setting. A reader
    // that took the line in pieces of 199 bytes would skip the comment and obey "scale = 2"; the
    // check for scale 0 below catches that.
    const std::string longComment = "; " + std::string(197, 'a') + "scale = 2";
    // 12 bytes, 190 spaces and the K make 203. Cut short, this line would still bind Up and W,
    // which the check on slot 1 below would show.
    const std::string longKeys = "up = Up, W, " + std::string(190, ' ') + "K";
    // The case with the zero byte gives its length outright, since a string made from the bare
    // literal would end at that byte and look like a good "scale = 3".
    const struct {
        std::string line;
        const char* why;
    } cases[] = {
        {longComment, "longer than the 198 bytes a line may hold (208 bytes)"},
        {"[keys]\n" + longKeys, "longer than the 198 bytes a line may hold (203 bytes)"},
        {"scale = 3" + std::string(300, ' '), "longer than the 198 bytes a line may hold (309 bytes)"},
        {"[window" + std::string(5000, ']'), "longer than the 198 bytes a line may hold (5007 bytes)"},
        {std::string("scale = 3\0 = 2", 15), "holds a zero byte"},
    };
    for (const auto& c : cases) {
        // The bad line, then lines whose numbers the warnings must get right.
        const DesktopOptions options = Load("[window]\n" + c.line + "\n[window]\nfullscreen = maybe\n");
        const int badLine = 2 + (c.line.compare(0, 6, "[keys]") == 0);
        ASSERT_EQ(warnings.size(), 2u) << c.line.substr(0, 20);
        EXPECT_EQ(warnings[0], "pelkodog: " + path + ":" + std::to_string(badLine) + ": " + c.why + "; line ignored");
        // After the bad line come [window] and then the fullscreen line, hence the 2. A reader
        // that counted the pieces of a long line as lines of their own would give a higher number
        // here.
        EXPECT_NE(warnings[1].find(":" + std::to_string(badLine + 2) + ": fullscreen wants yes or no"),
                  std::string::npos)
            << warnings[1];
        EXPECT_EQ(options.scale, 0) << "no part of a refused line counts: " << c.line.substr(0, 20);
        EXPECT_EQ(options.keys.keys[kHandsetUp][0], SDLK_UP) << "a refused key list changes nothing";
        EXPECT_EQ(options.keys.keys[kHandsetUp][1], SDLK_UNKNOWN) << "a refused key list changes nothing";
    }
    // The longest line that fits is read as it stands.
    const DesktopOptions fits = Load("[window]\nscale = 5" + std::string(198 - 9, ' ') + "\n");
    // "scale = 5" is 9 bytes, and 189 spaces bring it to exactly 198; the line break is not
    // counted.
    EXPECT_TRUE(warnings.empty()) << warnings[0];
    EXPECT_EQ(fits.scale, 5);
}

TEST_F(DesktopSettings, AByteOrderMarkAndWindowsLineEndsGiveNoWarning)
{
    // The three bytes EF BB BF must be dropped before the first line is read; left in place they
    // would stand before the bracket and hide the heading. The last text also ends without a line
    // break, so its final line has to count as it is.
    for (const char* text : {"\xEF\xBB\xBF[window]\nscale = 3\n", "\xEF\xBB\xBF; mine\r\n[window]\r\nscale = 3\r\n",
                             "\xEF\xBB\xBF[window]\r\nscale = 3"}) {
        const DesktopOptions options = Load(text);
        EXPECT_TRUE(warnings.empty()) << warnings[0];
        EXPECT_EQ(options.scale, 3) << text;
    }
    Load("[window]\n\xEF\xBB\xBFscale = 3\n");
    ASSERT_EQ(warnings.size(), 1u) << "a mark anywhere but at the start is a fault of its line";
    EXPECT_NE(warnings[0].find(":2: "), std::string::npos) << warnings[0];
}

TEST_F(DesktopSettings, WarningsStopAtTwentyThenOneLineCountsTheRest)
{
    std::string text = "[window]\n";
    for (int i = 0; i < 200000; ++i) text += "nonsense\n";
    text += "scale = 7\n";
    const DesktopOptions options = Load(text);
    ASSERT_EQ(warnings.size(), 21u);
    EXPECT_NE(warnings[0].find(":2: not a 'name = value' line"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[19].find(":21: "), std::string::npos) << warnings[19];
    EXPECT_EQ(warnings[20], "pelkodog: " + path + ": 199980 more bad lines ignored");
    // The limit is on the warnings and not on the reading: the file is still followed to its end.
    EXPECT_EQ(options.scale, 7) << "a good line after them all still counts";
}

TEST_F(DesktopSettings, NamesFromTheFileAreQuotedEscaped)
{
    // The semicolon inside the value has no space before it, so it does not start a comment, and
    // the text after it must show up in the warning. The second fault puts control bytes into both
    // a section and a setting name, as the warning quotes both.
    Load("[keys]\nup = \x1b[2J\x1b]0;title\x07\n[\x1b[31m]\nk\x9b = 1\n");
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("no key called '\\x1b[2J\\x1b]0;title\\x07'"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("unknown setting 'k\\x9b' in [\\x1b[31m]"), std::string::npos) << warnings[1];
    for (const std::string& warning : warnings)
        for (char c : warning) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << warning;
}

TEST_F(DesktopSettings, AFileThatIsNoRegularFileOrCannotBeReadGivesOneLineAndNeverBlocks)
{
    hostile::MakeEntries(dir);
    for (const hostile::Entry& entry : hostile::Entries()) {
        const std::string file = dir + "/" + entry.name;
        // The child's whole answer is one string, with "SCALE SET" in front if a scale got
        // through. The single comparison below therefore checks both that nothing was read and
        // that exactly one line was given.
        const std::string said = hostile::RunInChild([&file] {
            DesktopOptions options;
            std::vector<std::string> lines;
            LoadSettings(file, &options, &lines);
            std::string all = options.scale == 0 ? "" : "SCALE SET\n";
            for (const std::string& line : lines) all += line + "\n";
            return all;
        });
        EXPECT_EQ(said, "pelkodog: " + file + ": " + entry.reason + "; no settings read\n") << entry.name;
    }
    // The entries lie in the fixture's folder and have to go before TearDown, whose rmdir fails on
    // a folder that is not empty.
    hostile::RemoveEntries(dir);
}

TEST_F(DesktopSettings, TheCommandLineWinsOverTheFile)
{
    DesktopOptions options = Load("[window]\nfullscreen = yes\nscale = 4\npause_on_focus_loss = yes\n");
    // The command line is applied after the file, so its values replace those already loaded:
    // --window turns the file's yes into no, and scale 2 replaces 4.
    ApplyCommandLine(Parse({"--window", "--scale", "2", "--no-pause-on-focus-loss", "--mute"}), &options);
    EXPECT_FALSE(options.fullScreen);
    EXPECT_EQ(options.scale, 2);
    EXPECT_FALSE(options.pauseOnFocusLoss);
    EXPECT_TRUE(options.muted);
    options = Load("[window]\nfullscreen = yes\nscale = 4\n");
    // With no arguments fullScreen is -1, so the file's yes stays, where the 0 of --window
    // replaced it above.
    ApplyCommandLine(Parse({}), &options);
    EXPECT_TRUE(options.fullScreen) << "what the command line leaves out, the file keeps";
    EXPECT_EQ(options.scale, 4);
}

TEST(DesktopSettingsPath, FollowsXdgConfigHome)
{
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copies, because the setenv calls below may make the pointers from getenv invalid; the
    // pointers themselves are only compared with null at the end.
    const std::string config = savedConfig != nullptr ? savedConfig : "";
    const std::string home = savedHome != nullptr ? savedHome : "";
    setenv("HOME", "/home/p", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(SettingsPath(), "/cfg/pelkodog/pelkodog.conf");
    // The steps build on each other's environment. A relative XDG_CONFIG_HOME counts as not set,
    // so the path falls back to .config under HOME, just as when the variable is removed.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(SettingsPath(), "/home/p/.config/pelkodog/pelkodog.conf");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsPath(), "/home/p/.config/pelkodog/pelkodog.conf");
    setenv("HOME", "relative-home", 1);
    EXPECT_EQ(SettingsPath(), "") << "a relative HOME is never used, as for every other folder";
    // With neither variable there is no place for the file, and the empty path says so;
    // LoadSettings takes it without a warning.
    unsetenv("HOME");
    EXPECT_EQ(SettingsPath(), "");
    // By now both variables are unset, so only those that existed at the start need to be put
    // back.
    if (savedConfig != nullptr) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    if (savedHome != nullptr) setenv("HOME", home.c_str(), 1);
}

}  // namespace
