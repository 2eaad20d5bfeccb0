// The docs name every option and setting of the table (options.h): the
// README's options and its sample settings file, and the manual page's
// OPTIONS and FILES; and the manual page lists no option the table lacks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>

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

// The part of text from the line "start" up to the next line beginning
// with "next" ("" when there is no such part).
std::string Part(const std::string& text, const std::string& start, const std::string& next)
{
    const size_t from = text.find("\n" + start + "\n");
    if (from == std::string::npos) return "";
    const size_t to = text.find("\n" + next, from + start.size() + 2);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// How the manual page writes a name: each '-' as "\-".
std::string Roff(const std::string& name)
{
    std::string out;
    for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

std::string Escaped(const std::string& text)
{
    return std::regex_replace(text, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)");
}

TEST(DesktopOptionDocs, TheReadmeAndTheManualPageNameEveryEntry)
{
    const std::string readme = ReadSource("README.md");
    const std::string manual = ReadSource("packaging/pelkodog.6");
    ASSERT_FALSE(readme.empty());
    ASSERT_FALSE(manual.empty());
    const std::string options = Part(readme, "## Options", "## ");
    const std::string settings = Part(readme, "## Settings file", "## ");
    const std::string manualOptions = Part(manual, ".SH OPTIONS", ".SH");
    const std::string manualFiles = Part(manual, ".SH FILES", ".SH");
    ASSERT_FALSE(options.empty() || settings.empty() || manualOptions.empty() || manualFiles.empty());
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.longName != nullptr) {
            const std::string name = std::string("--") + entry.longName;
            EXPECT_TRUE(std::regex_search(options, std::regex("`" + Escaped(name) + "[` ]")))
                << "README's Options do not name " << name;
            EXPECT_TRUE(std::regex_search(manualOptions,
                                          std::regex(R"(\n\.B[IR]? .*)" + Escaped(Roff(name)) + R"(([ "]|$|\n))")))
                << "the manual page's OPTIONS do not name " << name;
        }
        if (entry.section == nullptr) continue;
        const std::string section = std::string("[") + entry.section + "]";
        EXPECT_NE(settings.find("    " + section + "\n"), std::string::npos)
            << "README's sample settings have no " << section;
        EXPECT_NE(manualFiles.find(".B " + section + "\n"), std::string::npos)
            << "the manual page's FILES do not name " << section;
        if (entry.id == kSetKeys) {
            // One setting for each handset key, all of them named in both.
            for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey) {
                const std::string key = HandsetKeyName(handsetKey);
                EXPECT_TRUE(std::regex_search(settings, std::regex(R"([ ,]\b)" + key + R"(\b[,.])")))
                    << "README's settings do not name the handset key " << key;
                EXPECT_NE(manualFiles.find(" " + key + " "), std::string::npos)
                    << "the manual page does not name the handset key " << key;
            }
            continue;
        }
        EXPECT_TRUE(std::regex_search(settings, std::regex("\n    " + Escaped(entry.setting) + " = ")))
            << "README's sample settings have no " << entry.setting;
        EXPECT_TRUE(std::regex_search(manualFiles, std::regex(R"(\n\.BR? )" + Escaped(entry.setting) + R"(( ,)?\n)")))
            << "the manual page's FILES do not name " << entry.setting;
    }
}

TEST(DesktopOptionDocs, TheManualPageListsNoOptionTheTableLacks)
{
    std::set<std::string> known;
    for (const OptionEntry& entry : kOptionTable)
        if (entry.longName != nullptr) known.insert(entry.longName);
    const std::string manualOptions = Part(ReadSource("packaging/pelkodog.6"), ".SH OPTIONS", ".SH");
    const std::regex item(R"(\n\.TP\n\.B[IR]? [^\n]*?\\-\\-((?:[a-z]|\\-)+))");
    int items = 0;
    for (std::sregex_iterator at(manualOptions.begin(), manualOptions.end(), item), end; at != end; ++at) {
        ++items;
        const std::string name = std::regex_replace((*at)[1].str(), std::regex(R"(\\-)"), "-");
        EXPECT_EQ(known.count(name), 1u) << "the manual page names --" << name << ", which the table lacks";
    }
    EXPECT_GT(items, 0);
}

// --help is made from the table: each option with its value's name and its
// help, and nothing else between "Options:" and "Keys:".
TEST(DesktopOptionDocs, TheHelpListsEveryOptionOfTheTable)
{
    const std::string usage = UsageText("/p/pelkodog.conf");
    const size_t from = usage.find("Options:\n"), to = usage.find("\nKeys:\n");
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << usage;
    const std::string listed = usage.substr(from, to - from);
    int lines = 0;
    for (const OptionEntry& entry : kOptionTable) {
        if (entry.longName == nullptr) continue;
        std::string names = std::string("--") + entry.longName;
        if (entry.argument != nullptr) names += std::string(" ") + entry.argument;
        EXPECT_TRUE(std::regex_search(listed, std::regex(Escaped(names) + R"(\s+)" + Escaped(entry.help) + "\n")))
            << names << " in\n"
            << listed;
        ++lines;
    }
    // One line of names for each option, none for anything else.
    const std::regex nameLine(R"(\n  (-h, |    )--[a-z-]+)");
    EXPECT_EQ(std::distance(std::sregex_iterator(listed.begin(), listed.end(), nameLine), std::sregex_iterator()),
              lines);
}

// The sample file of the README, fed to the reader, gives no warning: it
// holds only settings the table has, in the sections it names.
TEST(DesktopOptionDocs, TheReadmesSampleSettingsAreReadWithoutAWarning)
{
    const std::string settings = Part(ReadSource("README.md"), "## Settings file", "## ");
    std::string sample;
    std::istringstream lines(settings);
    for (std::string line; std::getline(lines, line);)
        if (line.compare(0, 4, "    ") == 0) sample += line.substr(4) + "\n";
    ASSERT_NE(sample.find("[window]"), std::string::npos) << sample;
    const std::string path = ::testing::TempDir() + "/pelkodog-sample.conf";
    std::ofstream(path) << sample;
    DesktopOptions options;
    std::vector<std::string> warnings;
    LoadSettings(path, &options, &warnings);
    std::remove(path.c_str());
    EXPECT_TRUE(warnings.empty()) << warnings.front();
}

}  // namespace
