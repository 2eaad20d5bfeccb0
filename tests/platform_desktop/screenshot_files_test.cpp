// Screenshot files as an attacker sets them up: links, FIFOs and folders at
// the names, every name taken, a link swapped in while shots are written, a
// full disk, and user-dirs.dirs that is a FIFO, a device or huge.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/screenshot.h"
#include "platform/plat_report.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process and returns what it wrote to the pipe's end it
// is given, and its stderr; fails the test when the child takes longer than
// limitSeconds (a read that blocks) and kills it.
struct ChildResult {
    bool finished = false;
    std::string out;
    std::string err;
};
ChildResult RunInChild(const std::function<std::string()>& body, int limitSeconds)
{
    ChildResult result;
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        dup2(errPipe[1], STDERR_FILENO);
        const std::string text = body();
        if (write(outPipe[1], text.data(), text.size()) < 0) _exit(2);
        _exit(0);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            close(outPipe[0]);
            close(errPipe[0]);
            return result;
        }
        usleep(5000);
    }
    result.finished = true;
    char buffer[4096];
    for (ssize_t got; (got = read(outPipe[0], buffer, sizeof buffer)) > 0;) result.out.append(buffer, got);
    for (ssize_t got; (got = read(errPipe[0], buffer, sizeof buffer)) > 0;) result.err.append(buffer, got);
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
}

class ScreenshotFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko_shots_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        shots = root / "shots";
        fs::create_directories(shots);
        when.tm_year = 2026 - 1900;
        when.tm_mon = 11;
        when.tm_mday = 22;
        when.tm_hour = 7;
        when.tm_min = 5;
        when.tm_sec = 9;
        for (int i = 0; i < 3000; ++i) png.push_back(static_cast<uint8_t>(i * 7));
        PlatForgetReports();
    }
    void TearDown() override
    {
        std::error_code error;
        fs::remove_all(root, error);
    }
    std::string Name(int number) const { return ScreenshotName(when, number); }
    std::string Store() { return StoreScreenshot(shots.string(), when, png); }

    fs::path root;
    fs::path shots;
    std::tm when{};
    std::vector<uint8_t> png;
};

}  // namespace

// Whatever stands at a name is passed over, never written through or
// replaced: the picture takes the next free name.
TEST_F(ScreenshotFiles, WhatStandsAtANameIsPassedOver)
{
    const std::string victim = "the player's own file\n";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> plant;
    };
    const Case cases[] = {
        {"a link to a file", [&](const fs::path& at) { fs::create_symlink(root / "victim", at); }},
        {"a dangling link", [&](const fs::path& at) { fs::create_symlink(root / "nowhere", at); }},
        {"a FIFO", [&](const fs::path& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }},
        {"a folder", [&](const fs::path& at) { fs::create_directory(at); }},
        {"an earlier shot", [&](const fs::path& at) { Put(at, "earlier"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(shots);
        fs::create_directories(shots);
        fs::remove(root / "nowhere");
        Put(root / "victim", victim);
        c.plant(shots / Name(1));
        const std::string line = Store();
        EXPECT_EQ(line, "screenshot saved to " + (shots / Name(2)).string());
        EXPECT_EQ(Slurp(shots / Name(2)), std::string(png.begin(), png.end()));
        EXPECT_EQ(Slurp(root / "victim"), victim);
        EXPECT_FALSE(fs::exists(root / "nowhere")) << "a file was made where the link points";
        EXPECT_EQ(Names(shots), (std::vector<std::string>{Name(2), Name(1)})) << "a temporary was left";
    }
}

// With every name up to -999 taken, the shot is refused and nothing changes.
TEST_F(ScreenshotFiles, WithEveryNameTakenNothingIsOverwritten)
{
    for (int number = 1; number <= 999; ++number) Put(shots / Name(number), "old " + std::to_string(number));
    const std::string line = Store();
    EXPECT_EQ(line, "screenshot not saved: every name from " + (shots / Name(1)).string() + " to -999.png is taken");
    EXPECT_EQ(Slurp(shots / Name(999)), "old 999");
    EXPECT_EQ(Slurp(shots / Name(1)), "old 1");
    EXPECT_EQ(Names(shots).size(), 999u) << "a temporary was left";
}

// A link to the player's file swapped in and out at the names while shots
// are written: no shot ever lands in it, and every shot is whole.
TEST_F(ScreenshotFiles, ALinkSwappedInWhileWritingIsNeverFollowed)
{
    const std::string victim = "the player's own file\n";
    Put(root / "victim", victim);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        for (unsigned i = 0; !stop; ++i) {
            const fs::path at = shots / Name(1 + i % 40);
            std::error_code error;
            if (fs::is_symlink(at, error)) {
                fs::remove(at, error);
            } else {
                fs::create_symlink(root / "victim", at, error);
            }
        }
    });
    int saved = 0;
    for (int shot = 0; shot < 300; ++shot) {
        const std::string line = Store();
        const std::string prefix = "screenshot saved to ";
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        ++saved;
        const fs::path at = line.substr(prefix.size());
        EXPECT_FALSE(fs::is_symlink(at)) << at;
        EXPECT_EQ(Slurp(at).size(), png.size()) << at;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(saved, 300);
    EXPECT_EQ(Slurp(root / "victim"), victim);
    for (const std::string& name : Names(shots)) EXPECT_NE(name[0], '.') << "a temporary was left: " << name;
}

// A write that fails (the file size limit, as a full disk does) leaves no
// file at all and names the reason; so does a folder that is gone.
TEST_F(ScreenshotFiles, AFailedWriteLeavesNothingAndSaysWhy)
{
    const ChildResult full = RunInChild(
        [&] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{1000, 1000};  // the picture is 3000 bytes
            setrlimit(RLIMIT_FSIZE, &limit);
            return Store();
        },
        10);
    ASSERT_TRUE(full.finished);
    EXPECT_EQ(full.out, "screenshot not saved: cannot write " + (shots / Name(1)).string() + ": File too large");
    EXPECT_TRUE(Names(shots).empty()) << Names(shots)[0];

    fs::remove_all(shots);
    EXPECT_EQ(Store(),
              "screenshot not saved: cannot open the folder " + shots.string() + ": No such file or directory");
}

// user-dirs.dirs that could block or grow without end is refused at once,
// with a line naming it; a good one is read, a missing one is silent.
TEST_F(ScreenshotFiles, UserDirsThatIsNoPlainFileIsRefusedAtOnce)
{
    const fs::path file = root / "user-dirs.dirs";
    struct Case {
        const char* name;
        std::function<void()> make;
        const char* text;  // what is read
        const char* said;  // on stderr
    };
    const Case cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); }, "", "not a regular file"},
        {"/dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "", "not a regular file"},
        {"/dev/urandom", [&] { fs::create_symlink("/dev/urandom", file); }, "", "not a regular file"},
        {"a folder", [&] { fs::create_directory(file); }, "", "not a regular file"},
        {"a link loop", [&] { fs::create_symlink(file, file); }, "", "Too many levels of symbolic links"},
        {"a huge file", [&] { Put(file, std::string(200000, '#')); }, "", "larger than the limit of 64 kB"},
        {"missing", [] {}, "", ""},
        {"good", [&] { Put(file, "XDG_PICTURES_DIR=\"$HOME/P\"\n"); }, "XDG_PICTURES_DIR=\"$HOME/P\"\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code error;
        fs::remove_all(file, error);
        c.make();
        const ChildResult read = RunInChild([&] { return ReadUserDirsFile(file.string()); }, 3);
        ASSERT_TRUE(read.finished) << "the read blocked";
        EXPECT_EQ(read.out, c.text);
        if (c.said[0] == '\0') {
            EXPECT_EQ(read.err, "");
        } else {
            EXPECT_EQ(read.err, "pelkodog: cannot read " + file.string() + ": " + c.said + "\n");
        }
    }
}
