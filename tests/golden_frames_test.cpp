// Every frame of the recorded games, hash for hash, and the loading screen:
// a tour of every screen (a lost game and a typed name among them) and a
// long game that reaches the later webs, 20,000 frames. The hashes were
// recorded by tests/golden/record_hashes.py from the runner's trace; any
// change to a pixel the game draws shows here as the first frame that
// differs.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner_harness.h"

namespace {

const std::string kGolden = PELKO_GOLDEN_DIR;

// A .hashes file: one line per run of equal frame hashes, "HASH" or
// "HASH xCOUNT".
std::vector<uint32_t> ReadHashes(const std::string& path)
{
    std::vector<uint32_t> hashes;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        const uint32_t hash = static_cast<uint32_t>(std::strtoul(line.c_str(), nullptr, 10));
        const size_t times = line.find(" x");
        const long count = times == std::string::npos ? 1 : std::atol(line.c_str() + times + 2);
        hashes.insert(hashes.end(), static_cast<size_t>(count), hash);
    }
    return hashes;
}

uint32_t Fnv1a(const std::vector<uint8_t>& bytes)
{
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) {
        hash ^= byte;
        hash *= 16777619u;
    }
    return hash;
}

class RecordedGamesTest : public ::testing::Test {
protected:
    void SetUp() override { folder = runner::MakeDataFolder(); }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Plays NAME.keys for frames frames and compares each frame's hash with
    // NAME.hashes.
    void ExpectRecordedFrames(const std::string& name, int frames)
    {
        const std::vector<uint32_t> golden = ReadHashes(kGolden + "/" + name + ".hashes");
        ASSERT_FALSE(golden.empty()) << "no recorded hashes for " << name;
        const std::string keys = runner::ReadFile(kGolden + "/" + name + ".keys");
        ASSERT_FALSE(keys.empty()) << "no key script for " << name;
        runner::Run run = runner::RunGame(folder, keys, "--frames " + std::to_string(frames));
        ASSERT_EQ(run.exitCode, 0) << run.output;
        ASSERT_EQ(run.trace.size(), golden.size()) << name << ": frames played";
        size_t differing = 0;
        size_t first = golden.size();
        for (size_t i = 0; i < golden.size(); ++i) {
            if (static_cast<uint32_t>(runner::Field(run.trace[i], "frameHash")) == golden[i]) continue;
            if (differing++ == 0) first = i;
        }
        EXPECT_EQ(differing, 0u) << name << ": " << differing << " frames differ, the first is frame " << first << ": "
                                 << (first < run.trace.size() ? run.trace[first] : "");
    }

    std::string folder;
};

TEST_F(RecordedGamesTest, TheLoadingScreenIsUnchanged)
{
    runner::Run run = runner::RunGame(folder, "", "--frames 1 --shot -1:" + folder + "/loading.png");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> rgb = runner::ReadRunnerPng(folder + "/loading.png");
    ASSERT_EQ(rgb.size(), 176u * 220u * 3u);
    const std::string recorded = runner::ReadFile(kGolden + "/loading.hash");
    EXPECT_EQ(Fnv1a(rgb), static_cast<uint32_t>(std::strtoul(recorded.c_str(), nullptr, 10)));
}

TEST_F(RecordedGamesTest, EveryFrameOfTheScreensTourIsUnchanged)
{
    ExpectRecordedFrames("screens_tour", 1400);
}

TEST_F(RecordedGamesTest, EveryFrameOfTheLongGameIsUnchanged)
{
    ExpectRecordedFrames("long_game", 20000);
}

}  // namespace
