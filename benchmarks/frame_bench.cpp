// The real game in a real window (DISPLAY must be set; frame_pace.sh
// provides an Xvfb): the time from exec to the first menu frame, resident
// memory and threads, the CPU share in the menu and in play, and the periods
// between presentations. The game logs every presentation
// (PELKODOG_FRAME_LOG); the CPU is the process's CPU-time clock. It reports and
// never fails on the figures: on a busy machine the periods wander.
// Usage: pelko_frame_bench GAME_EXE [SECONDS [WINDOW_COMMAND [PLAY_COMMAND]]]
//   SECONDS         how long each of the menu and play is measured (30)
//   WINDOW_COMMAND  a shell command run once the menu shows (e.g. one that
//                   resizes the window); "" for none
//   PLAY_COMMAND    a shell command that starts a game (e.g. one that sends
//                   Return to the window); "" or missing: the menu only
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t kWarmUpFrames = 60;          // loading and the first frames are not measured
constexpr size_t kFirstMenuPresentation = 2;  // 0 the black frame, 1 the loading screen

long long NowMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

std::vector<long long> ReadLog(const std::string& path)
{
    std::vector<long long> stamps;
    std::ifstream in(path);
    long long stamp;
    while (in >> stamp) stamps.push_back(stamp);
    return stamps;
}

// The CPU time of the whole process so far (every thread, those that have
// ended too), in seconds, to the nanosecond; -1 when gone. /proc/PID/stat
// counts in clock ticks (10 ms): over a phase of a few seconds at well under
// 1% that leaves a figure of one or two ticks.
double ProcessCpuSeconds(pid_t pid)
{
    clockid_t clock;
    timespec used{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &used) != 0) return -1;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
}

// A number field of /proc/PID/status ("VmRSS", "Threads"); -1 when missing.
long StatusField(pid_t pid, const std::string& name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, name.size() + 1, name + ":") == 0) return std::atol(line.c_str() + name.size() + 1);
    return -1;
}

bool Alive(pid_t game)
{
    int status;
    return waitpid(game, &status, WNOHANG) == 0;
}

// Waits until the log holds count presentations; false when the game ended
// or did not get there in time.
bool WaitForPresentations(pid_t game, const std::string& log, size_t count, double seconds)
{
    const long long deadline = NowMicroseconds() + static_cast<long long>(seconds * 1e6);
    while (ReadLog(log).size() < count) {
        if (!Alive(game) || NowMicroseconds() > deadline) return false;
        usleep(10000);
    }
    return true;
}

struct Phase {
    double cpuPercent = -1;
    size_t firstFrame = 0;  // the presentations measured
    size_t lastFrame = 0;
    long rssKb = -1;
    long threads = -1;
};

// The CPU share over seconds of wall time, and the presentations meanwhile.
Phase MeasurePhase(pid_t game, const std::string& log, double seconds)
{
    Phase phase;
    phase.firstFrame = ReadLog(log).size();
    const double cpuStart = ProcessCpuSeconds(game);
    const long long wallStart = NowMicroseconds();
    while (NowMicroseconds() - wallStart < static_cast<long long>(seconds * 1e6) && Alive(game)) usleep(20000);
    const double cpuEnd = ProcessCpuSeconds(game);
    const long long wallEnd = NowMicroseconds();
    phase.lastFrame = ReadLog(log).size();
    phase.rssKb = StatusField(game, "VmRSS");
    phase.threads = StatusField(game, "Threads");
    if (cpuStart >= 0 && cpuEnd >= 0)
        phase.cpuPercent = 100.0 * (cpuEnd - cpuStart) / (static_cast<double>(wallEnd - wallStart) / 1e6);
    return phase;
}

void PrintPeriods(const char* what, const std::vector<long long>& stamps, size_t first, size_t last)
{
    std::vector<long long> periods;
    for (size_t i = first + 1; i < last && i < stamps.size(); ++i) periods.push_back(stamps[i] - stamps[i - 1]);
    if (periods.empty()) {
        std::printf("%s_periods=none\n", what);
        return;
    }
    std::vector<long long> sorted = periods;
    std::sort(sorted.begin(), sorted.end());
    size_t onPace = 0;
    for (long long period : periods) {
        const long long ms = (period + 500) / 1000;  // a period "is" n ms when it rounds to n
        if (ms == 31 || ms == 32) ++onPace;
    }
    std::printf("%s_frames=%zu\n", what, periods.size());
    std::printf("%s_period_median_ms=%.3f\n", what, static_cast<double>(sorted[sorted.size() / 2]) / 1000.0);
    std::printf("%s_period_p99_ms=%.3f\n", what, static_cast<double>(sorted[sorted.size() * 99 / 100]) / 1000.0);
    std::printf("%s_period_31_32_percent=%.2f\n", what,
                100.0 * static_cast<double>(onPace) / static_cast<double>(periods.size()));
}

void PrintPhase(const char* what, const Phase& phase, const std::vector<long long>& stamps)
{
    std::printf("%s_cpu_percent=%.4f\n", what, phase.cpuPercent);
    std::printf("%s_rss_kb=%ld\n", what, phase.rssKb);
    std::printf("%s_threads=%ld\n", what, phase.threads);
    PrintPeriods(what, stamps, phase.firstFrame, phase.lastFrame);
}

void RunCommand(const char* command)
{
    if (command == nullptr || command[0] == '\0') return;
    if (std::system(command) != 0) std::fprintf(stderr, "pelko_frame_bench: command failed: %s\n", command);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: pelko_frame_bench GAME_EXE [SECONDS [WINDOW_COMMAND [PLAY_COMMAND]]]\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 30.0;
    const char* windowCommand = argc > 3 ? argv[3] : "";
    const char* playCommand = argc > 4 ? argv[4] : "";
    char folderPattern[] = "/tmp/pelko-bench-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) return 2;
    const std::string folder = folderPattern;
    const std::string logPath = folder + "/frames.log";
    const std::string runPath = folder + "/run";
    const std::string dataPath = folder + "/data";
    mkdir(runPath.c_str(), 0700);
    mkdir(dataPath.c_str(), 0700);

    const long long execAt = NowMicroseconds();
    const pid_t game = fork();
    if (game < 0) return 2;
    if (game == 0) {
        setenv("PELKODOG_FRAME_LOG", logPath.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runPath.c_str(), 1);  // away from a copy the user runs
        setenv("XDG_DATA_HOME", dataPath.c_str(), 1);
        execl(argv[1], argv[1], static_cast<char*>(nullptr));
        _exit(127);
    }

    int result = 0;
    if (!WaitForPresentations(game, logPath, kFirstMenuPresentation + kWarmUpFrames, 30.0)) {
        std::fprintf(stderr, "pelko_frame_bench: the game showed no menu\n");
        result = 1;
    } else {
        std::vector<long long> stamps = ReadLog(logPath);
        std::printf("first_menu_frame_ms=%.1f\n",
                    static_cast<double>(stamps[kFirstMenuPresentation] - execAt) / 1000.0);
        RunCommand(windowCommand);
        // A resized window settles over a few frames.
        WaitForPresentations(game, logPath, ReadLog(logPath).size() + 10, 5.0);
        const Phase menu = MeasurePhase(game, logPath, seconds);
        Phase play;
        const bool playing = playCommand[0] != '\0';
        if (playing) {
            RunCommand(playCommand);
            WaitForPresentations(game, logPath, ReadLog(logPath).size() + 30, 5.0);
            play = MeasurePhase(game, logPath, seconds);
        }
        stamps = ReadLog(logPath);
        PrintPhase("menu", menu, stamps);
        if (playing) PrintPhase("play", play, stamps);
    }
    kill(game, SIGTERM);
    for (int waited = 0; Alive(game) && waited < 500; ++waited) usleep(10000);
    if (Alive(game)) kill(game, SIGKILL);
    waitpid(game, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}
