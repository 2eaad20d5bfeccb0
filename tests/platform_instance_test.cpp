// The desktop's single-instance pieces: the private runtime folder, the lock
// that only one open file can hold, and the request socket beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/common/instance_link.h"

namespace {

class PlatformInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/pelko-instance-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        parent = pattern;
        ownFolder = parent + "/pelkodog-" + std::to_string(geteuid());
    }

    void TearDown() override
    {
        std::string command = "rm -rf '" + parent + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string parent;
    std::string ownFolder;
};

}  // namespace

TEST_F(PlatformInstance, UsesAnAbsoluteRuntimeDirOwnedByTheUser)
{
    EXPECT_EQ(ChooseRuntimeFolder(parent.c_str(), "/nonexistent"), parent);
}

TEST_F(PlatformInstance, FallsBackToAPrivateFolderItCreates)
{
    const std::string missing = parent + "/missing";
    const char* unusable[] = {nullptr, "", "relative/run", missing.c_str()};
    for (const char* xdg : unusable) {
        EXPECT_EQ(ChooseRuntimeFolder(xdg, parent), ownFolder) << (xdg ? xdg : "(unset)");
        struct stat info {};
        ASSERT_EQ(lstat(ownFolder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
    }
}

TEST_F(PlatformInstance, RefusesAFallbackFolderThatIsNotPrivate)
{
    ASSERT_EQ(mkdir(ownFolder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(ownFolder.c_str(), 0755), 0);  // whatever the umask made of it
    EXPECT_EQ(ChooseRuntimeFolder(nullptr, parent), "");
    EXPECT_FALSE(IsPrivateFolder(ownFolder));
}

TEST_F(PlatformInstance, RefusesAFallbackFolderThatIsALink)
{
    // Someone else's folder planted under our name, even a private one.
    const std::string elsewhere = parent + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), ownFolder.c_str()), 0);
    EXPECT_EQ(ChooseRuntimeFolder(nullptr, parent), "");
    EXPECT_TRUE(IsPrivateFolder(elsewhere));
    EXPECT_FALSE(IsPrivateFolder(ownFolder));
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
    const std::string path = parent + "/HelloApp.sock";
    const int listener = ListenForRequests(path);
    ASSERT_GE(listener, 0);
    char request[64];
    EXPECT_EQ(TakeRequest(listener, request, sizeof request, 10), -1);  // nobody yet, and no waiting

    bool answered = false;
    char answer[64] = "";
    std::thread client([&] { answered = SendRequest(path, "raise", answer, sizeof answer, 5000); });
    int connection = -1;
    for (int i = 0; i < 500 && connection < 0; ++i) {
        connection = TakeRequest(listener, request, sizeof request, 1000);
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

TEST_F(PlatformInstance, NoListenerMeansNoAnswer)
{
    char answer[16];
    EXPECT_FALSE(SendRequest(parent + "/HelloApp.sock", "find", answer, sizeof answer, 100));

    // A listener that never takes the request (a copy still loading) times out.
    const std::string path = parent + "/busy.sock";
    const int listener = ListenForRequests(path);
    ASSERT_GE(listener, 0);
    EXPECT_FALSE(SendRequest(path, "find", answer, sizeof answer, 100));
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
