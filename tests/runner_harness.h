// Runs the headless runner in a child process for end-to-end tests and reads
// its trace back.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace runner {

struct Run {
    int exitCode = -1;
    std::string output;              // what the runner printed
    std::vector<std::string> trace;  // one JSON object a frame
};

// A fresh temporary folder holding a copy of the built Graph/ and Sound/.
inline std::string MakeDataFolder(bool withGraph = true, bool withSound = true)
{
    char pattern[] = "/tmp/pelkodog-e2e-XXXXXX";
    std::string folder = mkdtemp(pattern);
    namespace fs = std::filesystem;
    const fs::path built = PELKO_OUTPUT_DIR;
    if (withGraph) fs::copy(built / "Graph", fs::path(folder) / "Graph", fs::copy_options::recursive);
    if (withSound) fs::copy(built / "Sound", fs::path(folder) / "Sound", fs::copy_options::recursive);
    std::error_code ignored;
    fs::remove(fs::path(folder) / "Graph" / "highscore.dat", ignored);
    return folder;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string Quote(const std::string& word)
{
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs the runner on folder with the key script text and extra arguments.
// A run still going after limitSeconds is ended (a fault that blocks it, on
// a FIFO say, fails the test at once): exit code 124 and a line that says so.
inline Run RunGame(const std::string& folder, const std::string& keys, const std::string& extraArguments,
                   int limitSeconds = 60)
{
    Run run;
    std::string keysPath = folder + "/keys.txt";
    std::string tracePath = folder + "/trace.jsonl";
    std::ofstream(keysPath) << keys;
    // The user's own high-score file stays out of the tests.
    std::string command = "HOME=" + Quote(folder + "/user-home") + " XDG_DATA_HOME=" + Quote(folder + "/user-data") +
                          " timeout -k 2 " + std::to_string(limitSeconds) + " " + Quote(PELKO_HEADLESS_PATH) +
                          " --data " + Quote(folder) + " --keys " + Quote(keysPath) + " --trace " + Quote(tracePath) +
                          " " + extraArguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (run.exitCode == 124 || run.exitCode == 137)
        run.output += "\n(the runner did not end within " + std::to_string(limitSeconds) + " s: ended)\n";
    std::istringstream lines(ReadFile(tracePath));
    for (std::string line; std::getline(lines, line);) run.trace.push_back(line);
    return run;
}

// The number after "name": in a trace line.
inline long Field(const std::string& line, const std::string& name)
{
    std::string key = "\"" + name + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos) return -999999;
    return std::strtol(line.c_str() + at + key.size(), nullptr, 10);
}

// The raw text after "name": up to the next top-level comma or brace.
inline std::string RawField(const std::string& line, const std::string& name)
{
    std::string key = "\"" + name + "\":";
    size_t at = line.find(key);
    if (at == std::string::npos) return "";
    at += key.size();
    size_t end = at;
    int depth = 0;
    bool inString = false;
    for (; end < line.size(); ++end) {
        char c = line[end];
        if (inString) {
            if (c == '\\')
                ++end;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[')
            ++depth;
        else if (c == ']')
            --depth;
        else if ((c == ',' || c == '}') && depth == 0)
            break;
    }
    return line.substr(at, end - at);
}

// Reads a 176 x 220 PNG written by the runner back into RGB888 triples
// (through libpng); empty when it is no such PNG.
inline std::vector<uint8_t> ReadRunnerPng(const std::string& path)
{
    std::string png = ReadFile(path);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png.empty() || !png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr);
    if (!ok || image.width != 176 || image.height != 220) return {};
    return rgb;
}

}  // namespace runner
