// Frame pace of the real game: runs it in a real window (DISPLAY must be
// set; frame_pace.sh provides an Xvfb), has it log every presentation
// (PELKODOG_FRAME_LOG) and quit after enough of them (PELKODOG_QUIT_AFTER),
// and reports the periods between presentations and the CPU the game used
// meanwhile (from /proc/PID/stat). Exit 0 when the pace holds: median 31 ms,
// at least 99% of the periods 31 or 32 ms, at most 5% of one core.
// Usage: pelko_frame_bench GAME_EXE [FRAMES]
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kWarmUpFrames = 60;  // loading and the first frames are not measured

double NowSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

std::vector<long long> ReadLog(const std::string& path)
{
    std::vector<long long> stamps;
    std::ifstream in(path);
    long long stamp;
    while (in >> stamp) stamps.push_back(stamp);
    return stamps;
}

// User plus system time of the process so far, in seconds; -1 when gone.
double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return -1;
    // The command name may hold spaces: count fields after its closing ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long utime = 0;
    long long stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::atoll(field.c_str());
        if (index == 15) {
            stime = std::atoll(field.c_str());
            break;
        }
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelko_frame_bench GAME_EXE [FRAMES]\n");
        return 2;
    }
    const size_t frames = argc > 2 ? static_cast<size_t>(std::atol(argv[2])) : 1000;
    char folderPattern[] = "/tmp/pelko-bench-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) return 2;
    const std::string folder = folderPattern;
    const std::string logPath = folder + "/frames.log";
    const std::string runPath = folder + "/run";
    mkdir(runPath.c_str(), 0700);

    const pid_t game = fork();
    if (game < 0) return 2;
    if (game == 0) {
        setenv("PELKODOG_FRAME_LOG", logPath.c_str(), 1);
        setenv("PELKODOG_QUIT_AFTER", std::to_string(kWarmUpFrames + frames + 10).c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runPath.c_str(), 1);  // away from a copy the user runs
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }

    // CPU is sampled when the measured frames begin and end.
    double cpuStart = -1;
    double cpuEnd = -1;
    double wallStart = 0;
    double wallEnd = 0;
    const double deadline = NowSeconds() + 30.0 + static_cast<double>(frames) * 0.04;
    for (;;) {
        int status;
        if (waitpid(game, &status, WNOHANG) == game) break;
        const size_t logged = ReadLog(logPath).size();
        if (cpuStart < 0 && logged >= kWarmUpFrames) {
            cpuStart = ProcessCpuSeconds(game);
            wallStart = NowSeconds();
        }
        if (cpuEnd < 0 && logged >= kWarmUpFrames + frames) {
            cpuEnd = ProcessCpuSeconds(game);
            wallEnd = NowSeconds();
        }
        if (NowSeconds() > deadline) {
            kill(game, SIGKILL);
            std::fprintf(stderr, "the game did not finish in time\n");
        }
        usleep(20000);
    }

    const std::vector<long long> stamps = ReadLog(logPath);
    // The log, and what the game and its libraries left in the runtime folder.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    if (stamps.size() < kWarmUpFrames + frames + 1 || cpuStart < 0 || cpuEnd < 0) {
        std::fprintf(stderr, "only %zu presentations logged\n", stamps.size());
        return 1;
    }
    std::vector<long long> periods;
    for (size_t i = kWarmUpFrames; i < kWarmUpFrames + frames; ++i) periods.push_back(stamps[i + 1] - stamps[i]);
    std::vector<long long> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    const double medianMs = static_cast<double>(sorted[sorted.size() / 2]) / 1000.0;
    // A period "is" n ms when it rounds to n.
    size_t onPace = 0;
    size_t rounded31 = 0;
    for (long long period : periods) {
        const long long ms = (period + 500) / 1000;
        if (ms == 31 || ms == 32) ++onPace;
        if (ms == 31) ++rounded31;
    }
    const double onPacePercent = 100.0 * static_cast<double>(onPace) / static_cast<double>(periods.size());
    const double cpuPercent = 100.0 * (cpuEnd - cpuStart) / (wallEnd - wallStart);
    const long long medianRounded = (sorted[sorted.size() / 2] + 500) / 1000;

    std::printf("frames measured:        %zu (after %zu warm-up frames)\n", periods.size(), kWarmUpFrames);
    std::printf("median period:          %.3f ms\n", medianMs);
    std::printf("min / max period:       %.3f / %.3f ms\n", static_cast<double>(sorted.front()) / 1000.0,
                static_cast<double>(sorted.back()) / 1000.0);
    std::printf("1st / 99th percentile:  %.3f / %.3f ms\n", static_cast<double>(sorted[sorted.size() / 100]) / 1000.0,
                static_cast<double>(sorted[sorted.size() * 99 / 100]) / 1000.0);
    std::printf("periods of 31 ms:       %zu\n", rounded31);
    std::printf("periods of 31 or 32 ms: %zu (%.2f%%)\n", onPace, onPacePercent);
    std::printf("CPU while measured:     %.2f%% of one core (%.3f s in %.3f s)\n", cpuPercent, cpuEnd - cpuStart,
                wallEnd - wallStart);
    const bool pass = medianRounded == 31 && onPacePercent >= 99.0 && cpuPercent <= 5.0;
    std::printf("%s: median 31 ms, >= 99%% at 31-32 ms, <= 5%% CPU\n", pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
