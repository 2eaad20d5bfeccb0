// A bound on a test that could block: while a Deadline lives, the test's
// process ends with a line naming what it waited for once the seconds have
// passed. A fault that makes an open or a read wait for ever (a FIFO, a peer
// that never answers) then fails its own test within seconds instead of
// holding it until ctest's limit. ctest runs each test in a process of its
// own, so no other test is cut short.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace testsupport {

inline const char* deadlineWhat = "";

inline void EndAtTheDeadline(int)
{
    const char head[] = "\nFAILED: the deadline passed while waiting for ";
    ssize_t ignored = write(STDERR_FILENO, head, sizeof head - 1);
    ignored = write(STDERR_FILENO, deadlineWhat, std::strlen(deadlineWhat));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    _exit(1);
}

struct Deadline {
    Deadline(unsigned seconds, const char* what)
    {
        deadlineWhat = what;
        signal(SIGALRM, EndAtTheDeadline);
        alarm(seconds);
    }
    ~Deadline()
    {
        alarm(0);
        signal(SIGALRM, SIG_DFL);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

}  // namespace testsupport
