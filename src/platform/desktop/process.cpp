// Facts about the running program on the desktop.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/common/instance_link.h"
#include "platform/desktop/process.h"
#include "platform/platform.h"

namespace {

std::string dataFolder;  // --data; "": the executable's own folder

}  // namespace

void SdlSetDataFolder(const std::string& folder)
{
    dataFolder = folder;
    while (dataFolder.size() > 1 && dataFolder.back() == '/') dataFolder.pop_back();
}

std::string PlatGetExecutablePath()
{
    // The game looks for Graph/ and Sound/ beside its executable: with
    // --data, the executable stands in that folder.
    if (!dataFolder.empty()) return dataFolder + "/pelkodog";
    return ReadWholeLink("/proc/self/exe");
}

int StartChildProgram(const std::vector<std::string>& words, int* out)
{
    std::vector<std::string> copies = words;
    std::vector<char*> argv;
    for (std::string& word : copies) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (out != nullptr && pipe(pipeEnds) != 0) return -1;
    std::fflush(stdout);  // what we wrote so far comes before the child's lines
    const pid_t child = fork();
    if (child < 0) {
        if (out != nullptr) {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        return -1;
    }
    if (child == 0) {
        if (out != nullptr) {
            dup2(pipeEnds[1], 1);
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        }
        signal(SIGPIPE, SIG_DFL);  // the game ignores it; the programs it starts get it back
        execv(argv[0], argv.data());
        _exit(2);
    }
    if (out != nullptr) {
        close(pipeEnds[1]);
        fcntl(pipeEnds[0], F_SETFD, FD_CLOEXEC);
        *out = pipeEnds[0];
    }
    return child;
}

bool PlatIsInstalledCopy()
{
    // The install rules put this file beside the program and its data
    // (packaging/install.cmake); a build folder, or a copy of one, has none.
    // With --data, the folder given decides.
    const std::string program = PlatGetExecutablePath();
    const size_t slash = program.rfind('/');
    if (slash == std::string::npos) return false;
    struct stat info {};
    return stat((program.substr(0, slash + 1) + kSdlInstalledMarker).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
