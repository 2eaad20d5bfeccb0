// What one frame of each screen costs, beside the floor: a bare copy of the
// 77,440-byte frame and a fill of its 38,720 pixels, measured in the same
// run. Prints Google Benchmark's own figures, then each routine as a ratio
// to the bare copy (the minimum and the median over the repetitions).
// Usage: pelko_screen_bench DATA_DIR [benchmark flags]
//   DATA_DIR holds Graph/ and Sound/ (the build folder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/play.h"
#include "gfx/assets.h"
#include "gfx/data_dirs.h"
#include "gfx/draw_target.h"
#include "gfx/text.h"
#include "handset/frame.h"
#include "platform/headless/headless.h"
#include "scores/high_score_table.h"
#include "screens/help_screen.h"
#include "screens/main_menu.h"
#include "screens/name_entry.h"
#include "screens/score_table_screen.h"
#include "shell/mainloop.h"

namespace {

alignas(64) uint16_t frame[kFramePixels];
alignas(64) uint16_t copyTarget[kFramePixels];

// The game's frame over the headless display, everything loaded, the menu up.
void LoadGame(const std::string& dataDir)
{
    HeadlessReset();
    HeadlessSetExecutablePath(dataDir + "/pelkodog-headless");
    ResolveDataDirectories();
    frameBuffer = frame;
    xPitch = 2;
    yPitch = 352;
    LoadAssets();
}

void BenchBareCopy(benchmark::State& state)
{
    for (auto _ : state) {
        std::memcpy(copyTarget, frame, sizeof frame);
        benchmark::DoNotOptimize(copyTarget);
        benchmark::ClobberMemory();
    }
}

void BenchPixelFill(benchmark::State& state)
{
    uint16_t value = 0;
    for (auto _ : state) {
        std::fill(copyTarget, copyTarget + kFramePixels, ++value);
        benchmark::DoNotOptimize(copyTarget);
        benchmark::ClobberMemory();
    }
}

// A game in progress with the dog walking; every 200 frames a fresh one, so
// that the dog keeps walking and the game never ends.
void BenchPlay(benchmark::State& state)
{
    int frames = 0;
    for (auto _ : state) {
        if (frames++ % 200 == 0) {
            NewGame();
            dogMotion = 1;
            dogPose = 4;
            HeadlessTakeSoundLog();
        }
        if (lives < 0) lives = 3;
        screen = Play;
        PlayFrame();
        benchmark::ClobberMemory();
    }
}

void BenchMenu(benchmark::State& state)
{
    for (auto _ : state) {
        MainMenuFrame();
        benchmark::ClobberMemory();
    }
}

// The table right after a game, with the "Your score = " line.
void BenchTable(benchmark::State& state)
{
    for (auto _ : state) {
        showYourScore = 1;
        score = 1234;
        HighScoresFrame();
        benchmark::ClobberMemory();
    }
}

void BenchHelp(benchmark::State& state)
{
    for (auto _ : state) {
        HelpFrame();
        benchmark::ClobberMemory();
    }
}

// The name keyboard with a name half typed.
void BenchNameEntry(benchmark::State& state)
{
    std::memcpy(nameBuffer.data(), "Pelko", 5);
    nameLength = 5;
    score = 1234;
    for (auto _ : state) {
        NewHighScoreFrame();
        benchmark::ClobberMemory();
    }
}

// The loading screen as start-up draws it.
void BenchLoading(benchmark::State& state)
{
    for (auto _ : state) {
        ClearFrame(0);
        DrawImageText("LOADING..", 16, 100);
        benchmark::ClobberMemory();
    }
}

void BenchPresent(benchmark::State& state)
{
    xPitch = 2;
    yPitch = 352;
    HeadlessSetPitches(2, 352);
    for (auto _ : state) {
        PresentFrame();
        benchmark::ClobberMemory();
    }
}

// Display memory in another layout (rotated): the per-pixel path.
void BenchPresentRotated(benchmark::State& state)
{
    xPitch = 440;
    yPitch = -2;
    HeadlessSetPitches(440, -2);
    for (auto _ : state) {
        PresentFrame();
        benchmark::ClobberMemory();
    }
    xPitch = 2;
    yPitch = 352;
    HeadlessSetPitches(2, 352);
}

double Minimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

// Google Benchmark's console output, and the minimum and median of every
// benchmark kept for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate) continue;
            const std::string name = run.run_name.function_name;
            if (order.empty() || std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
            if (run.aggregate_name == "min") minimum[name] = run.GetAdjustedRealTime();
            if (run.aggregate_name == "median") median[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const
    {
        const auto copyMin = minimum.find("BareCopy");
        const auto copyMedian = median.find("BareCopy");
        if (copyMin == minimum.end() || copyMedian == median.end()) return;
        std::printf("\n%-16s %12s %12s %10s %10s\n", "routine", "min ns", "median ns", "min x", "median x");
        for (const std::string& name : order) {
            const double low = minimum.at(name);
            const double middle = median.at(name);
            std::printf("%-16s %12.1f %12.1f %10.2f %10.2f\n", name.c_str(), low, middle, low / copyMin->second,
                        middle / copyMedian->second);
        }
    }

private:
    std::vector<std::string> order;
    std::map<std::string, double> minimum;
    std::map<std::string, double> median;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: pelko_screen_bench DATA_DIR [benchmark flags]\n");
        return 2;
    }
    LoadGame(argv[1]);
    struct Entry {
        const char* name;
        void (*routine)(benchmark::State&);
    };
    const Entry entries[] = {
        {"BareCopy", BenchBareCopy},
        {"PixelFill", BenchPixelFill},
        {"PlayFrame", BenchPlay},
        {"MainMenuFrame", BenchMenu},
        {"HighScoresFrame", BenchTable},
        {"HelpFrame", BenchHelp},
        {"NewHighScoreFrame", BenchNameEntry},
        {"LoadingScreen", BenchLoading},
        {"PresentFrame", BenchPresent},
        {"PresentRotated", BenchPresentRotated},
    };
    for (const Entry& entry : entries) {
        benchmark::RegisterBenchmark(entry.name, entry.routine)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->ComputeStatistics("min", Minimum)
            ->Unit(benchmark::kNanosecond);
    }
    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
