// The player's help says the same everywhere: every exit status of the
// table (options.h) in --help and in the manual page's EXIT STATUS with the
// options that give it; every key of the desktop's own (as the key map
// binds it) and the C key in --help, the manual page's KEYS, the README's
// key tables and the F1 overlay; and that the dog waits at the end of its
// row, in all four.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/common/key_help.h"
#include "platform/desktop/key_overlay.h"
#include "platform/desktop/options.h"
#include "platform/sdl/sdl_keymap.h"

namespace {

std::string ReadSource(const std::string& path)
{
    std::ifstream in(std::string(PELKO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// From the line "start" up to the next line beginning with "next".
std::string Part(const std::string& text, const std::string& start, const std::string& next)
{
    const size_t from = text.find(start);
    if (from == std::string::npos) return "";
    const size_t to = text.find("\n" + next, from + start.size());
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The manual page's words without its font requests and escapes.
std::string Plain(const std::string& roff)
{
    std::string text = std::regex_replace(roff, std::regex(R"(\\-)"), "-");
    text = std::regex_replace(text, std::regex(R"(\n\.(B|BR|BI|RB|I|IR|RI) )"), "\n");
    return std::regex_replace(text, std::regex("\""), "");
}

std::string UsageKeys()
{
    return Part(UsageText("/p/pelkodog.conf"), "\nKeys:\n", "\n");
}

TEST(DesktopHelpDocs, EveryExitStatusWithTheOptionsThatGiveIt)
{
    const std::string usage = UsageText("/p/pelkodog.conf");
    const std::string manual = ReadSource("packaging/pelkodog.6");
    const std::string exits = Part(manual, "\n.SH EXIT STATUS\n", ".SH");
    ASSERT_FALSE(exits.empty());
    std::set<std::string> options;
    for (const OptionEntry& entry : kOptionTable)
        if (entry.longName != nullptr) options.insert(std::string("--") + entry.longName);
    std::set<int> statuses;
    for (const ExitStatusEntry& entry : kExitStatusTable) {
        statuses.insert(entry.status);
        const std::string number = std::to_string(entry.status);
        EXPECT_NE(usage.find("\n  " + number + "  "), std::string::npos) << "--help lacks exit status " << number;
        // The manual's paragraph for this status names every option the
        // table names for it, and the table names no option there is not.
        const std::string paragraph = Plain(Part(exits, "\n.B " + number + "\n", ".TP"));
        ASSERT_FALSE(paragraph.empty()) << "the manual page lacks exit status " << number;
        const std::string meaning = entry.meaning;
        const std::regex option("--[a-z][a-z-]*");
        for (std::sregex_iterator at(meaning.begin(), meaning.end(), option), end; at != end; ++at) {
            EXPECT_EQ(options.count(at->str()), 1u) << at->str() << " is no option of the table";
            EXPECT_NE(paragraph.find(at->str()), std::string::npos)
                << "the manual page's exit status " << number << " does not name " << at->str();
        }
    }
    // The manual names no status the table lacks.
    const std::regex item(R"(\n\.TP\n\.B ([0-9]+)\n)");
    for (std::sregex_iterator at(exits.begin(), exits.end(), item), end; at != end; ++at)
        EXPECT_EQ(statuses.count(std::stoi((*at)[1].str())), 1u) << "the manual page's status " << (*at)[1];
    // What the issue found missing, named outright.
    for (const char* option : {"--runs", "--verify", "--share", "--replay", "--record"})
        EXPECT_NE(Plain(exits).find(option), std::string::npos) << option;
}

TEST(DesktopHelpDocs, EveryKeyOfTheDesktopAndTheCKeyInEachHelp)
{
    const struct {
        SDL_Keycode key;
        uint16_t modifiers;
        const char* name;  // as the help writes it
        DesktopCommand command;
    } keys[] = {
        {SDLK_p, 0, "P", kCommandPause},          {SDLK_PAUSE, 0, "Pause", kCommandPause},
        {SDLK_F1, 0, "F1", kCommandKeys},         {SDLK_m, 0, "M", kCommandMute},
        {SDLK_F11, 0, "F11", kCommandFullScreen}, {SDLK_RETURN, KMOD_LALT, "Alt+Enter", kCommandFullScreen},
        {SDLK_F12, 0, "F12", kCommandScreenshot}, {SDLK_c, 0, "C", kCommandNone},
    };
    const std::string usage = UsageKeys();
    const std::string manual = Plain(Part(ReadSource("packaging/pelkodog.6"), "\n.SH KEYS\n", ".SH"));
    const std::string readme = Part(ReadSource("README.md"), "\n## Keys\n", "## ");
    std::string overlay;
    for (const KeyOverlayLine& line : KeyOverlayLines(DefaultKeyBindings()))
        overlay += "\n" + line.first + "|" + line.second + "|" + line.third + "|";
    ASSERT_FALSE(usage.empty() || manual.empty() || readme.empty());
    for (const auto& key : keys) {
        bool altEnter = false;
        const KeyMapOutcome outcome =
            MapKeyEvent(DefaultKeyBindings(), {true, false, key.key, key.modifiers}, &altEnter);
        EXPECT_EQ(outcome.command, key.command) << key.name;
        if (key.command == kCommandNone) {
            EXPECT_EQ(outcome.codeCount, 1) << key.name << " is a handset key";
        }
        // Named as a word of its own: "P" in "P, Pause", not in "Pause".
        const std::string name = std::regex_replace(key.name, std::regex(R"([+])"), R"(\+)");
        const std::regex word(std::string(R"((^|[\s,|`(]))") + name + R"(($|[\s,|`)]))");
        EXPECT_TRUE(std::regex_search(usage, word)) << "--help does not name " << key.name << ":\n" << usage;
        EXPECT_TRUE(std::regex_search(manual, word)) << "the manual page's KEYS do not name " << key.name;
        EXPECT_TRUE(std::regex_search(readme, word)) << "the README's Keys do not name " << key.name;
        if (key.command != kCommandKeys) {  // F1 is the overlay's own footer
            EXPECT_TRUE(std::regex_search(overlay, word)) << "the F1 overlay does not name " << key.name << overlay;
        }
    }
}

TEST(DesktopHelpDocs, EachHelpSaysTheDogWaitsAtTheEndOfItsRow)
{
    std::string overlay;
    for (const KeyHelpLine& line : kKeyHelp) overlay += std::string(line.text) + " ";
    const struct {
        const char* where;
        std::string text;
    } helps[] = {
        {"--help", UsageKeys()},
        {"the manual page", Plain(Part(ReadSource("packaging/pelkodog.6"), "\n.SH KEYS\n", ".SH"))},
        {"the README", Part(ReadSource("README.md"), "\n## Keys\n", "## ")},
        {"the F1 overlay", overlay},
        {"the page's legend", ReadSource("src/platform/web/pelkodog-controls.js")},
    };
    for (const auto& help : helps)
        EXPECT_TRUE(std::regex_search(help.text, std::regex(R"(waits[^.]*\s+row|row[^.(]*\s+waits)")))
            << help.where << " does not say that the dog waits at the end of its row:\n"
            << help.text;
}

}  // namespace
