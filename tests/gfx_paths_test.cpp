// Tests of the data folders found beside the executable and of path joining.
#include <gtest/gtest.h>

#include <string>

#include "gfx/data_dirs.h"
#include "platform/headless/headless.h"

namespace {

// Each test gives the headless platform an executable path, calls ResolveDataDirectories to derive
// graphDir and soundDir from it, and compares the results as text, so the folders named need not
// exist.
class DataDirsTest : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
    void TearDown() override { HeadlessReset(); }
};

TEST_F(DataDirsTest, FoldersReplaceTheExecutablesName)
{
    struct Case {
        const char* executable;
        const char* graph;
        const char* sound;
    };
    // The cut comes after the last slash, not at a dot: "./a.b/c.d" keeps "./a.b/". The slash
    // stays at the end because JoinPath adds none.
    const Case cases[] = {
        {"/usr/lib/pelkodog/pelkodog", "/usr/lib/pelkodog/Graph/", "/usr/lib/pelkodog/Sound/"},
        {"/Windows/Start Menu/Game", "/Windows/Start Menu/Graph/", "/Windows/Start Menu/Sound/"},
        {"/pelkodog", "/Graph/", "/Sound/"},
        {"/opt/games/", "/opt/games/Graph/", "/opt/games/Sound/"},
        {"./a.b/c.d", "./a.b/Graph/", "./a.b/Sound/"},
        {"pelkodog", "pelkodog", "pelkodog"},  // no separator: a plain copy
        {"", "", ""},
    };
    // The folders are globals kept between rows, so "pelkodog" must also replace what "./a.b/c.d"
    // left there.
    for (const Case& k : cases) {
        HeadlessSetExecutablePath(k.executable);
        ResolveDataDirectories();
        EXPECT_EQ(graphDir, k.graph) << k.executable;
        EXPECT_EQ(soundDir, k.sound) << k.executable;
    }
}

TEST_F(DataDirsTest, LongExecutablePathGrowsTheFolders)
{
    // 100 pieces of 26 characters make 2600, so a folder cut at a shorter fixed length fails the
    // comparison.
    std::string folder;
    for (int i = 0; i < 100; ++i) folder += "/a-rather-long-folder-name";
    HeadlessSetExecutablePath(folder + "/pelkodog");
    ResolveDataDirectories();
    EXPECT_EQ(graphDir, folder + "/Graph/");
    EXPECT_EQ(soundDir, folder + "/Sound/");

    JoinPath(graphDir, "highscore.dat", scratchPath);
    EXPECT_EQ(scratchPath, folder + "/Graph/highscore.dat");
}

TEST_F(DataDirsTest, JoinPathPutsTheNameStraightAfterTheFolder)
{
    HeadlessSetExecutablePath("/home/dog/pelko/pelkodog");
    ResolveDataDirectories();
    JoinPath(graphDir, "highscore.dat", scratchPath);
    EXPECT_EQ(scratchPath, "/home/dog/pelko/Graph/highscore.dat");

    // Starting longer than "dir/x" shows that no old tail survives.
    std::string out = "previous contents that are longer than the result";
    JoinPath("dir/", "x", out);
    EXPECT_EQ(out, "dir/x");
    JoinPath("", "", out);
    EXPECT_EQ(out, "");

    // The output may be the folder itself.
    std::string self = "/a/";
    // Clearing the output before reading the folder would lose "/a/" and leave "b.tga".
    JoinPath(self, "b.tga", self);
    EXPECT_EQ(self, "/a/b.tga");
}

}  // namespace
