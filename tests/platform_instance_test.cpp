// The desktop's single-instance pieces: the private runtime folder, the lock
// that only one open file can hold, and the request socket beside it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "deadline.h"
#include "platform/common/instance_link.h"

namespace {

class PlatformInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        parent = pattern;
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + parent + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string parent;
};

}  // namespace

TEST_F(PlatformInstance, UsesAnAbsoluteRuntimeDirOwnedByTheUserAndClosedToOthers)
{
    std::string why;
    EXPECT_EQ(ChooseRuntimeFolder(parent.c_str(), nullptr, nullptr, 20, &why), parent);
    // A link to such a folder is the folder.
    const std::string link = parent + "-link";
    ASSERT_EQ(symlink(parent.c_str(), link.c_str()), 0);
    EXPECT_EQ(ChooseRuntimeFolder(link.c_str(), nullptr, nullptr, 20, &why), link);
    unlink(link.c_str());
}

TEST_F(PlatformInstance, FallsBackToAPrivateStateFolderItCreates)
{
    const std::string missing = parent + "/missing";
    const std::string stateHome = parent + "/state";
    const std::string home = parent + "/home";
    const char* unusable[] = {nullptr, "", "relative/run", missing.c_str()};
    for (const char* xdg : unusable) {
        SCOPED_TRACE(xdg ? xdg : "(unset)");
        std::string why;
        EXPECT_EQ(ChooseRuntimeFolder(xdg, stateHome.c_str(), home.c_str(), 20, &why), stateHome + "/pelkodog");
        EXPECT_EQ(ChooseRuntimeFolder(xdg, "relative", home.c_str(), 20, &why), home + "/.local/state/pelkodog");
        for (const std::string& folder : {stateHome, stateHome + "/pelkodog", home, home + "/.local/state/pelkodog"}) {
            struct stat info {};
            ASSERT_EQ(lstat(folder.c_str(), &info), 0) << folder;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
        }
    }
}

// Every way the lock's folder may be unusable, and what is chosen then.
TEST_F(PlatformInstance, RefusesFoldersOthersCouldWriteInOrThatAreTooLongForASocket)
{
    const std::string stateHome = parent + "/state";
    const std::string state = stateHome + "/pelkodog";
    const std::string runtime = parent + "/run";
    const std::string longRuntime = parent + "/" + std::string(100, 'r');
    struct Case {
        const char* name;
        void (*prepare)(const std::string& runtime, const std::string& longRuntime, const std::string& state);
        bool useLongRuntime;
        bool givesState;  // else nothing at all
        const char* why;  // part of the reason given when nothing is
    };
    const Case cases[] = {
        {"runtime writable by all",
         [](const std::string& r, const std::string&, const std::string&) {
             mkdir(r.c_str(), 0700);
             chmod(r.c_str(), 0777);
         },
         false, true, ""},
        {"runtime writable by the group",
         [](const std::string& r, const std::string&, const std::string&) {
             mkdir(r.c_str(), 0700);
             chmod(r.c_str(), 0770);
         },
         false, true, ""},
        {"runtime too long for a socket",
         [](const std::string&, const std::string& l, const std::string&) { mkdir(l.c_str(), 0700); }, true, true, ""},
        {"our state folder with mode 0755",
         [](const std::string& r, const std::string&, const std::string& s) {
             mkdir(r.c_str(), 0700);
             chmod(r.c_str(), 0777);
             mkdir(s.c_str(), 0755);
             chmod(s.c_str(), 0755);
         },
         false, true, ""},
        {"state folder writable by the group",
         [](const std::string& r, const std::string&, const std::string& s) {
             mkdir(r.c_str(), 0700);
             chmod(r.c_str(), 0777);
             mkdir(s.c_str(), 0700);
             chmod(s.c_str(), 0775);
         },
         false, false, "is writable by others, and "},
        {"state folder a link",
         [](const std::string& r, const std::string&, const std::string& s) {
             mkdir(r.c_str(), 0700);
             chmod(r.c_str(), 0777);
             if (symlink(r.c_str(), s.c_str()) != 0) std::abort();
         },
         false, false, "is not a folder of this user closed to others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mkdir(stateHome.c_str(), 0700);
        c.prepare(runtime, longRuntime, state);
        std::string why;
        const std::string chosen = ChooseRuntimeFolder((c.useLongRuntime ? longRuntime : runtime).c_str(),
                                                       stateHome.c_str(), nullptr, 20, &why);
        EXPECT_EQ(chosen, c.givesState ? state : "");
        if (!c.givesState) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
        std::string command = "rm -rf '" + runtime + "' '" + longRuntime + "' '" + stateHome + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    if (geteuid() == 0) {
        // Another user's runtime folder is passed over too.
        ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
        ASSERT_EQ(chown(runtime.c_str(), 65534, 65534), 0);
        std::string why;
        EXPECT_EQ(ChooseRuntimeFolder(runtime.c_str(), stateHome.c_str(), nullptr, 20, &why), state);
    }
    // No absolute folder at all, or one too long even for the fallback.
    std::string why;
    EXPECT_EQ(ChooseRuntimeFolder(nullptr, nullptr, nullptr, 20, &why), "");
    EXPECT_NE(why.find("neither XDG_STATE_HOME nor HOME"), std::string::npos) << why;
    EXPECT_EQ(ChooseRuntimeFolder(nullptr, stateHome.c_str(), nullptr, 200, &why), "");
    EXPECT_NE(why.find("too long a path for a socket"), std::string::npos) << why;
}

TEST_F(PlatformInstance, OnlyOneHolderOfTheLockAtATime)
{
    const std::string path = parent + "/HelloApp.lock";
    bool heldElsewhere = true;
    const int first = TakeInstanceLock(path, &heldElsewhere);
    ASSERT_GE(first, 0);
    EXPECT_FALSE(heldElsewhere);

    // The lock belongs to the open file, so a second open conflicts even here.
    const int second = TakeInstanceLock(path, &heldElsewhere);
    ASSERT_GE(second, 0);
    EXPECT_TRUE(heldElsewhere);
    close(second);

    // Once the holder is gone (as when its process dies), the lock is free.
    close(first);
    const int third = TakeInstanceLock(path, &heldElsewhere);
    ASSERT_GE(third, 0);
    EXPECT_FALSE(heldElsewhere);
    close(third);
}

TEST_F(PlatformInstance, TheLockFileIsNeverOpenedThroughALink)
{
    const std::string target = parent + "/target";
    const std::string path = parent + "/HelloApp.lock";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    bool heldElsewhere = false;
    EXPECT_EQ(TakeInstanceLock(path, &heldElsewhere), -1);
    struct stat info {};
    EXPECT_NE(stat(target.c_str(), &info), 0);  // nothing created at the link's target
}

TEST_F(PlatformInstance, ARequestReachesTheListenerAndItsAnswerComesBack)
{
    testsupport::Deadline deadline(15, "a request and its answer");
    const std::string path = parent + "/HelloApp.sock";
    const int listener = ListenForRequests(path);
    ASSERT_GE(listener, 0);
    char request[64];
    EXPECT_EQ(TakeRequest(listener, request, sizeof request), -1);  // nobody yet

    bool answered = false;
    char answer[64] = "";
    std::thread client([&] { answered = SendRequest(path, "raise", answer, sizeof answer, 5000); });
    int connection = -1;
    for (int i = 0; i < 500 && connection < 0; ++i) {
        connection = TakeRequest(listener, request, sizeof request);
        if (connection < 0) usleep(10000);
    }
    ASSERT_GE(connection, 0);
    EXPECT_STREQ(request, "raise");
    AnswerRequest(connection, "ok");
    client.join();
    EXPECT_TRUE(answered);
    EXPECT_STREQ(answer, "ok");
    close(listener);
}

// The pump never waits for a peer: a line that comes in pieces is kept
// across pumps and answered once whole; a peer that sends nothing costs
// nothing and is dropped after a while.
TEST_F(PlatformInstance, ThePumpTakesRequestsAsTheyArriveWithoutWaiting)
{
    testsupport::Deadline deadline(10, "the pump to pass over a silent peer");
    const std::string path = parent + "/HelloApp.sock";
    const int listener = ListenForRequests(path);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int silentPeer = socket(AF_UNIX, SOCK_STREAM, 0);
    const int slowPeer = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(connect(silentPeer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(connect(slowPeer, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(slowPeer, "rai", 3, 0), 3);
    char request[64];
    EXPECT_EQ(TakeRequest(listener, request, sizeof request), -1);
    ASSERT_EQ(send(slowPeer, "se\n", 3, 0), 3);
    const int connection = TakeRequest(listener, request, sizeof request);
    ASSERT_GE(connection, 0);
    EXPECT_STREQ(request, "raise");
    AnswerRequest(connection, "ok");
    char reply[8] = {};
    EXPECT_EQ(recv(slowPeer, reply, sizeof reply - 1, 0), 3);
    EXPECT_STREQ(reply, "ok\n");
    EXPECT_EQ(TakeRequest(listener, request, sizeof request), -1);  // the silent one is still nothing
    DropPendingRequests();
    EXPECT_EQ(recv(silentPeer, reply, sizeof reply, 0), 0) << "dropped connections are closed";
    close(silentPeer);
    close(slowPeer);
    close(listener);
}

// The pump looks at the socket only after a knock: nothing waits until a
// second copy connects, its request is served, and then nothing waits again
// (a second knock is seen as well).
TEST_F(PlatformInstance, TheKnockWatchTellsThePumpWhenACopyKnocks)
{
    testsupport::Deadline deadline(15, "the knock watch");
    const std::string path = parent + "/HelloApp.sock";
    const int listener = ListenForRequests(path);
    ASSERT_GE(listener, 0);
    ASSERT_TRUE(StartKnockWatch(listener));
    usleep(20000);
    EXPECT_FALSE(RequestsMayWait()) << "nobody knocked";
    for (const char* word : {"raise", "find"}) {
        bool answered = false;
        char answer[64] = "";
        std::thread client([&] { answered = SendRequest(path, word, answer, sizeof answer, 5000); });
        while (!RequestsMayWait()) usleep(1000);
        char request[64];
        int connection = -1;
        while (connection < 0) {
            connection = TakeRequest(listener, request, sizeof request);
            if (connection < 0) usleep(1000);
        }
        EXPECT_STREQ(request, word);
        AnswerRequest(connection, "ok");
        RearmKnockWatch();
        client.join();
        EXPECT_TRUE(answered);
        // The thread goes back to sleep: nothing waits any more.
        while (RequestsMayWait()) {
            EXPECT_EQ(TakeRequest(listener, request, sizeof request), -1);
            RearmKnockWatch();
            usleep(1000);
        }
    }
    StopKnockWatch();
    EXPECT_TRUE(RequestsMayWait()) << "without the watch the pump looks every time";
    close(listener);
}

TEST_F(PlatformInstance, NoListenerMeansNoAnswer)
{
    char answer[16];
    bool silent = true;
    EXPECT_FALSE(SendRequest(parent + "/HelloApp.sock", "find", answer, sizeof answer, 100, &silent));
    EXPECT_FALSE(silent);

    // A listener that never takes the request (a copy stopped or hung) is
    // silent; once its queue is full, connecting is refused at once instead
    // of blocking. In a child with an alarm: before, the connect never returned.
    const std::string path = parent + "/busy.sock";
    const int listener = ListenForRequests(path);
    ASSERT_GE(listener, 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(5);
        for (int i = 0; i < 20; ++i) {
            bool wasSilent = false;
            if (SendRequest(path, "find", answer, sizeof answer, 50, &wasSilent) || !wasSilent) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "a request blocked";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(listener);

    // A path too long for a socket address is refused, not cut.
    EXPECT_EQ(ListenForRequests(parent + "/" + std::string(200, 's')), -1);
}

TEST_F(PlatformInstance, ReadsLongLinkTargetsWhole)
{
    const std::string target = "/" + std::string(300, 'd') + "/" + std::string(700, 'e') + "/pelkodog";
    const std::string link = parent + "/exe";
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(ReadWholeLink(link.c_str()), target);
    EXPECT_EQ(ReadWholeLink((parent + "/none").c_str()), "");
}
