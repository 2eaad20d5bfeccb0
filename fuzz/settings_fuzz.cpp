// Fuzzes the desktop's settings file as the game reads it: the input is put
// in a file (in memory, reached by its /proc path) and read by LoadSettings
// through the shared outside-file reader and inih. Whatever the bytes, the
// warnings are at most 20 and a count, each one line of printable text
// naming the file, and every setting stays in its range: no key list longer
// than a handset key takes, no desktop key bound to the game.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/options.h"

namespace {

int memoryFile = -1;
std::string memoryPath;

void Check(bool good)
{
    if (!good) std::abort();
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (memoryFile < 0) {
        memoryFile = memfd_create("pelkodog.conf", MFD_CLOEXEC);
        Check(memoryFile >= 0);
        memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    }
    Check(ftruncate(memoryFile, 0) == 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t put = pwrite(memoryFile, data + done, size - done, static_cast<off_t>(done));
        Check(put > 0);
        done += static_cast<size_t>(put);
    }

    DesktopOptions options;
    std::vector<std::string> warnings;
    LoadSettings(memoryPath, &options, &warnings);

    Check(warnings.size() <= 21);
    const std::string prefix = "pelkodog: " + memoryPath + ":";
    for (size_t i = 0; i < warnings.size(); ++i) {
        const std::string& warning = warnings[i];
        Check(warning.compare(0, prefix.size(), prefix) == 0);
        for (char c : warning) Check(c >= 0x20 && c < 0x7F);
        Check(EndsWith(warning, " more bad lines ignored") ? i == 20 : EndsWith(warning, "; line ignored"));
    }
    Check(options.scale >= 0 && options.scale <= kMaxScale);
    Check(options.stickDeadZone >= 0 && options.stickDeadZone <= 32767);
    for (int handsetKey = 0; handsetKey < kHandsetKeyCount; ++handsetKey) {
        bool ended = false;
        for (SDL_Keycode key : options.keys.keys[handsetKey]) {
            if (key == SDLK_UNKNOWN) {
                ended = true;
                continue;
            }
            Check(!ended);  // a list has no gaps
            Check(!IsCommandKey(key));
        }
    }
    return 0;
}
