// The player's folders: the one XDG rule every backend and the high-score
// table use (an absolute XDG variable, else an absolute HOME, else none), and
// private folders made for a file and taken away again when it is not written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/common/folders.h"
#include "platform/plat_folders.h"
#include "test_support.h"

namespace {

using testsupport::SavedEnv;

struct XdgCase {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* expected;
};

void Set(const char* name, const char* value)
{
    if (value == nullptr) {
        unsetenv(name);
    } else {
        setenv(name, value, 1);
    }
}

TEST(PlatformFolders, OneXdgRuleForEveryFolder)
{
    SavedEnv savedData{"XDG_DATA_HOME"};
    SavedEnv savedConfig{"XDG_CONFIG_HOME"};
    SavedEnv savedHome{"HOME"};
    const XdgCase cases[] = {
        {"/xdg", "/home/p", "/xdg"},
        {"/xdg", nullptr, "/xdg"},
        {"relative", "/home/p", "/home/p/REL"},  // a relative XDG value is never used
        {"", "/home/p", "/home/p/REL"},
        {nullptr, "/home/p", "/home/p/REL"},
        {nullptr, "relative-home", ""},  // nor a relative HOME
        {nullptr, "", ""},
        {"relative", nullptr, ""},
        {nullptr, nullptr, ""},
    };
    for (const XdgCase& c : cases) {
        const std::string label =
            std::string("xdg=") + (c.xdg ? c.xdg : "(unset)") + " home=" + (c.home ? c.home : "(unset)");
        Set("HOME", c.home);
        Set("XDG_DATA_HOME", c.xdg);
        Set("XDG_CONFIG_HOME", c.xdg);
        std::string data = c.expected;
        std::string config = c.expected;
        if (data.size() > 4 && data.compare(data.size() - 4, 4, "/REL") == 0) {
            data.replace(data.size() - 3, 3, ".local/share");
            config.replace(config.size() - 3, 3, ".config");
        }
        EXPECT_EQ(XdgFolder("XDG_DATA_HOME", ".local/share"), data) << label;
        EXPECT_EQ(XdgFolder("XDG_CONFIG_HOME", ".config"), config) << label;
        EXPECT_EQ(PlatUserDataFolder(), data.empty() ? data : data + "/pelkodog") << label;
    }
}

TEST(PlatformFolders, PrivateFoldersAreMadeOwnerOnlyAndTakenAwayWhenEmpty)
{
    char pattern[] = "/tmp/pelko_folders_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string root = pattern;
    const std::string deep = root + "/a/b/c";

    std::vector<std::string> made;
    ASSERT_TRUE(PlatMakePrivateFolders(deep, &made));
    ASSERT_EQ(made, (std::vector<std::string>{root + "/a", root + "/a/b", deep}));
    for (const std::string& folder : made) {
        struct stat info {};
        ASSERT_EQ(stat(folder.c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 07777, 0700u) << folder;
    }
    // An existing folder is made again by no one and counts as made.
    std::vector<std::string> again;
    EXPECT_TRUE(PlatMakePrivateFolders(deep, &again));
    EXPECT_TRUE(again.empty());

    // A file in the middle folder keeps it (and the one above) in place.
    const std::string kept = root + "/a/b/kept";
    testsupport::WriteBytes(kept, std::vector<uint8_t>{1});
    PlatRemoveEmptyFolders(made);
    EXPECT_FALSE(IsFolder(deep));
    EXPECT_TRUE(IsFolder(root + "/a/b"));
    std::remove(kept.c_str());
    PlatRemoveEmptyFolders(made);
    EXPECT_FALSE(IsFolder(root + "/a"));

    // A file where a folder should be: refused, nothing made.
    testsupport::WriteBytes(root + "/file", std::vector<uint8_t>{1});
    std::vector<std::string> none;
    EXPECT_FALSE(PlatMakePrivateFolders(root + "/file/sub", &none));
    EXPECT_TRUE(none.empty());
    EXPECT_FALSE(PlatMakePrivateFolders("", &none));
    std::remove((root + "/file").c_str());
    rmdir(root.c_str());
}

}  // namespace
