// Screenshots: the game's last presented frame (never the pause picture),
// enlarged to the window's whole scale, into $XDG_PICTURES_DIR, else
// ~/Pictures, else the game's data folder, under a name that never
// overwrites an earlier one.
#include "platform/sdl/sdl_screenshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/common/folders.h"
#include "platform/common/png_writer.h"
#include "platform/plat_folders.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_notice.h"

namespace {

// These two must match the buffer SdlGameFramePixels returns: ShotScale divides the window by
// them, and ScaleFrameToArgb uses the width as the row stride when it reads the frame.
constexpr int kShotFrameWidth = 176;
constexpr int kShotFrameHeight = 220;

// Makes path and the folders above it; true when it is a folder afterwards.
bool MakeFolders(const std::string& path)
{
    // The search starts at 1 so that the leading slash of an absolute path gives no empty prefix:
    // "/a/b/c" makes "/a", then "/a/b", and the line after the loop makes the whole path. mkdir's
    // results are ignored because it also fails on a folder that already exists; the check at the
    // end decides.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0755);
    mkdir(path.c_str(), 0755);
    return IsFolder(path);
}

// An unset variable and an empty one both come back as "", so callers need only one test.
std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// A file that cannot be opened gives "", which PicturesDirFromUserDirs treats as one without the
// setting.
std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A pictures folder is used only when it already exists; the data folder, tried last, is the one
// that gets created. "" tells SdlSaveScreenshot to give up.
std::string ScreenshotFolder()
{
    const std::string home = Environment("HOME");
    const std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
    if (!config.empty()) {
        const std::string pictures = PicturesDirFromUserDirs(ReadText(config + "/user-dirs.dirs"), home);
        if (IsFolder(pictures)) return pictures;
    }
    if (!home.empty() && IsFolder(home + "/Pictures")) return home + "/Pictures";
    const std::string data = PlatUserDataFolder();
    if (!data.empty() && MakeFolders(data)) return data;
    return "";
}

// The whole scale the window shows the frame at, at least 2.
int ShotScale()
{
    int width = 0;
    int height = 0;
    SDL_Window* window = SdlWindow();
    if (window != nullptr) SDL_GetWindowSize(window, &width, &height);
    // The smaller quotient is the scale at which the whole frame fits: 800 x 700 gives min(4, 3) =
    // 3. Without a window both quotients are 0 and the result is 2.
    const int scale = std::min(width / kShotFrameWidth, height / kShotFrameHeight);
    return scale < 2 ? 2 : scale;
}

}  // namespace

std::string PicturesDirFromUserDirs(const std::string& userDirs, const std::string& home)
{
    std::istringstream lines(userDirs);
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Only a line whose first non-blank text is the 17-character setting counts, so a line
        // commented out with # is passed over.
        if (start == std::string::npos || line.compare(start, 17, "XDG_PICTURES_DIR=") != 0) continue;
        std::string value = line.substr(start + 17);
        // The value is quoted: "$HOME/Pictures" or "/an/absolute/path".
        const size_t open = value.find('"');
        const size_t close = value.rfind('"');
        // A value with no quote, or with a single one (where both searches find the same place),
        // is skipped.
        if (open == std::string::npos || close == open) continue;
        value = value.substr(open + 1, close - open - 1);
        if (value.compare(0, 5, "$HOME") == 0) {
            if (home.empty()) continue;
            value = home + value.substr(5);
        } else if (value.empty() || value[0] != '/') {
            // A relative or empty value is ignored and leaves an earlier good setting in force.
            continue;
        }
        found = value;  // the last setting wins
    }
    return found;
}

std::string ScreenshotName(const std::tm& when, int number)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &when);
    std::string name = std::string("pelkodog-") + stamp;
    if (number >= 2) name += "-" + std::to_string(number);
    return name + ".png";
}

std::vector<uint32_t> ScaleFrameToArgb(const uint16_t* frame, int scale)
{
    const int width = kShotFrameWidth * scale;
    // The cast comes first so that the whole product is computed as size_t; scale 2 gives 352 *
    // 440 = 154880 pixels.
    std::vector<uint32_t> argb(static_cast<size_t>(width) * kShotFrameHeight * scale);
    for (int y = 0; y < kShotFrameHeight * scale; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division repeats each source pixel over a block: at scale 3, x of 3 to 5 all
            // read column 1.
            const uint32_t p = frame[(y / scale) * kShotFrameWidth + x / scale];
            const uint32_t r = (p >> 11) & 0x1F;
            const uint32_t g = (p >> 5) & 0x3F;
            const uint32_t b = p & 0x1F;
            // The top bits of each channel are repeated in its low bits so that full intensity
            // reaches 255: red 0x1F becomes 0xFF rather than 0xF8, and 0x10 becomes 0x84. Alpha is
            // always opaque.
            argb[static_cast<size_t>(y) * width + x] =
                0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
        }
    }
    return argb;
}

void SdlSaveScreenshot()
{
    const std::string folder = ScreenshotFolder();
    if (folder.empty()) {
        std::fputs("pelkodog: screenshot not saved: no folder for it (HOME is not set)\n", stderr);
        SdlShowNotice("Screenshot not saved: no folder for it (HOME is not set)");
        return;
    }
    const std::time_t now = std::time(nullptr);
    // The time is taken once, so every name tried below carries the same stamp.
    std::tm local{};
    localtime_r(&now, &local);
    std::string path;
    // Number 1 gives the plain name; further shots within the same second find it taken and go on
    // to "-2", "-3" and so on.
    for (int number = 1; number < 1000; ++number) {
        path = folder + "/" + ScreenshotName(local, number);
        if (access(path.c_str(), F_OK) != 0) break;
    }
    // Read once, so that the pixel buffer and the size given to WritePng agree.
    const int scale = ShotScale();
    const std::vector<uint32_t> argb = ScaleFrameToArgb(SdlGameFramePixels(), scale);
    if (WritePng(path, kShotFrameWidth * scale, kShotFrameHeight * scale, argb.data())) {
        std::fprintf(stderr, "pelkodog: screenshot saved to %s\n", path.c_str());
        // The name first: a long folder is what a short notice cuts.
        SdlShowNotice("Screenshot " + path.substr(folder.size() + 1) + " saved in " + ShortPath(folder));
    } else {
        std::fprintf(stderr, "pelkodog: screenshot not saved: cannot write %s\n", path.c_str());
        SdlShowNotice("Screenshot not saved: cannot write " + ShortPath(path));
    }
}
