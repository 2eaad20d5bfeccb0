// The player's folders after the XDG base-directory rule, making and taking
// away private folders, and the monotonic clock.
#include "platform/common/folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "platform/common/instance_link.h"
#include "platform/plat_folders.h"

std::string XdgFolder(const char* variable, const char* homeRelative)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') return value;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/" + homeRelative;
    return std::string();
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint64_t MonotonicMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

std::string PlatUserDataFolder()
{
    const std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : data + "/pelkodog";
}

bool PlatMakePrivateFolders(const std::string& folder, std::vector<std::string>* made)
{
    if (folder.empty()) return false;
    if (IsFolder(folder)) return true;
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !PlatMakePrivateFolders(folder.substr(0, slash), made)) return false;
    // Another process may make it first: then it is a folder all the same.
    if (mkdir(folder.c_str(), 0700) != 0) return errno == EEXIST && IsFolder(folder);
    made->push_back(folder);
    chmod(folder.c_str(), 0700);  // whatever the umask let through
    return true;
}

void PlatRemoveEmptyFolders(const std::vector<std::string>& made)
{
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) rmdir(folder->c_str());  // only if empty
}

std::string ProgramFolder()
{
    const std::string self = ReadWholeLink("/proc/self/exe");
    const size_t slash = self.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : self.substr(0, slash);
}
