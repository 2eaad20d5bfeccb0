// Hostile stand-ins for a file the program reads from outside (a FIFO, the
// endless devices, a folder, links that lead nowhere or in a loop, a file
// nobody may read, one over the size limit), and a way to try a reader on
// them in a child process that must answer within a few seconds, so that a
// reader that blocks fails the test at once instead of hanging it.
#pragma once

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace hostile {

struct Entry {
    const char* name;    // the file's name in the folder
    const char* reason;  // what a refusal must say
};

// Every entry MakeEntries makes, with the reason the shared reader gives.
inline const std::vector<Entry>& Entries()
{
    static const std::vector<Entry> entries = {
        {"fifo", "a FIFO, not a regular file"},      {"zero", "a device, not a regular file"},
        {"urandom", "a device, not a regular file"}, {"folder", "a folder, not a file"},
        {"loop", "a loop of symbolic links"},        {"dangling", "a link to a missing file"},
        {"unreadable", "Permission denied"},         {"huge", "larger than the limit of 4 MB"},
    };
    return entries;
}

// Makes the entries in folder (which becomes reachable by everyone, for
// the unreadable case tried as another user).
inline void MakeEntries(const std::string& folder, size_t hugeBytes = 4 * 1024 * 1024 + 1)
{
    chmod(folder.c_str(), 0755);
    const std::string base = folder + "/";
    if (mkfifo((base + "fifo").c_str(), 0644) != 0) return;
    if (symlink("/dev/zero", (base + "zero").c_str()) != 0) return;
    if (symlink("/dev/urandom", (base + "urandom").c_str()) != 0) return;
    mkdir((base + "folder").c_str(), 0755);
    if (symlink((base + "loop-b").c_str(), (base + "loop").c_str()) != 0) return;
    if (symlink((base + "loop").c_str(), (base + "loop-b").c_str()) != 0) return;
    if (symlink((base + "nothing-here").c_str(), (base + "dangling").c_str()) != 0) return;
    std::ofstream(base + "unreadable") << "[window]\nscale = 2\n";
    chmod((base + "unreadable").c_str(), 0);
    std::ofstream huge(base + "huge", std::ios::binary);
    const std::string line(1023, ';');
    for (size_t done = 0; done < hugeBytes; done += 1024) huge << line << '\n';
}

// Removes what MakeEntries made.
inline void RemoveEntries(const std::string& folder)
{
    for (const char* name : {"fifo", "zero", "urandom", "loop", "loop-b", "dangling", "unreadable", "huge"})
        unlink((folder + "/" + name).c_str());
    rmdir((folder + "/folder").c_str());
}

// Runs job in a child process and returns what it returned; "TIMEOUT" when
// the child did not end within seconds (it is killed), "CRASHED" when it
// ended otherwise. Run as root, the child first becomes user and group
// nobody, so that file modes bind it as they bind a player.
inline std::string RunInChild(const std::function<std::string()>& job, int seconds = 5)
{
    int channel[2];
    if (pipe(channel) != 0) return "NO PIPE";
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        const std::string answer = job();
        size_t done = 0;
        while (done < answer.size()) {
            const ssize_t put = write(channel[1], answer.data() + done, answer.size() - done);
            if (put <= 0) _exit(4);
            done += static_cast<size_t>(put);
        }
        _exit(0);
    }
    close(channel[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        close(channel[0]);
        return "TIMEOUT";
    }
    std::string answer;
    char buffer[4096];
    ssize_t got;
    while ((got = read(channel[0], buffer, sizeof buffer)) > 0) answer.append(buffer, static_cast<size_t>(got));
    close(channel[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "CRASHED";
    return answer;
}

}  // namespace hostile
