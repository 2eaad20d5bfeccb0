// Files: open-always reading, and writing that replaces the old file all at
// once, even when the writer is killed at any moment or a write fails; and
// files held in memory in place of the disk.
#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "deadline.h"
#include "hostile_files.h"
#include "platform/common/files_written.h"
#include "platform/common/held_files.h"
#include "platform/headless/headless.h"
#include "platform/plat_files.h"
#include "platform/plat_report.h"

namespace {

// Runs the Plat* file calls against real files in a fresh temporary folder for each test, and
// checks what they return, what they print on stderr and what they leave on disk. Spit, Slurp and
// Entries prepare and inspect that folder with plain streams and POSIX calls, so the checks do not
// rest on the calls being tested. Several tests fork a child to make the call, because it might
// block, needs a process-wide limit or is to be killed, and the parent then judges the exit status
// and the files left. Reports already given and held files are not tied to the folder, so the
// tests that depend on them reset them themselves.
class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/pelko-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        // unlink does not remove folders, and the rmdir below needs an empty one, so a test that
        // makes a subfolder must remove it itself. Entries has copied the names by now, so nothing
        // is deleted while readdir is walking the folder.
        for (const std::string& name : Entries()) unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }

    // Names come in readdir's order, which is unspecified: sort them before comparing more than
    // one.
    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        if (dir == nullptr) return names;
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
        return names;
    }

    // A missing file gives the same empty string as an empty one; use Entries to tell them apart.
    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void Spit(const std::string& path, const std::string& content)
    {
        // The unnamed stream is destroyed at the end of the statement, so the content is flushed
        // and closed before the caller goes on.
        std::ofstream(path, std::ios::binary) << content;
    }

    std::string folder;
};

bool WriteWhole(const std::string& path, const std::string& content)
{
    const PlatFile file = PlatOpenForWrite(path);
    if (file == kInvalidFile) return false;
    const bool written = PlatWriteFile(file, content.data(), content.size()) == content.size();
    // The close stands left of && so that it runs after a short write too; the other way round,
    // the handle would stay open.
    return PlatCloseFile(file) && written;
}

}  // namespace

namespace {

// What is in place of a data file, and what opening it for reading gives.
struct ReadCase {
    const char* name;
    // called with a path where nothing exists yet
    void (*make)(const std::string& path);
    bool opens;           // PlatOpenForRead gives a handle
    const char* message;  // the end of the one line on stderr ("" for none)
};

void MakeNothing(const std::string&) {}
void MakeEmpty(const std::string& path)
{
    std::ofstream(path, std::ios::binary);
}
void MakeFull(const std::string& path)
{
    std::ofstream(path, std::ios::binary) << "abc";
}
void MakeFifo(const std::string& path)
{
    // A plain blocking open of a FIFO for reading waits until a writer comes, and here none does.
    mkfifo(path.c_str(), 0644);
}
void MakeFolder(const std::string& path)
{
    mkdir(path.c_str(), 0755);
}
void MakeDanglingLink(const std::string& path)
{
    // The target is relative, so it is resolved beside the link, where no nowhere.tga exists.
    if (symlink("nowhere.tga", path.c_str()) != 0) std::abort();
}

// The empty file is the one case that opens and is still reported, which is why opens and message
// are separate fields.
const ReadCase kReadCases[] = {
    {"missing", MakeNothing, false, ": No such file or directory"},
    {"empty", MakeEmpty, true, ": the file is empty"},
    {"full", MakeFull, true, ""},
    {"fifo", MakeFifo, false, ": not a regular file"},
    {"folder", MakeFolder, false, ": not a regular file"},
    {"dangling link", MakeDanglingLink, false, ": No such file or directory"},
};

}  // namespace

TEST_F(PlatformFiles, ReadingADataFileNeverCreatesNorBlocksAndNamesWhatIsWrong)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/font.tga";
        c.make(path);
        // Reports are given once, so earlier ones are forgotten before the child inherits that
        // memory at the fork.
        PlatForgetReports();
        // In a child with an alarm: before, a FIFO held the open for ever.
        testing::internal::CaptureStderr();
        // The capture redirects the stderr descriptor itself and the child inherits it, so the
        // child's lines reach the parent's capture.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // An open that blocks is ended by SIGALRM after 5 seconds; WIFEXITED is then false in
            // the parent.
            alarm(5);
            const PlatFile file = PlatOpenForRead(path);
            const PlatFile again = PlatOpenForRead(path);  // named once, not at every open
            // Exit 0 means the first open was refused, 1 that both opened, 3 that only the first
            // did. _exit keeps the child from running the test program's own exit work.
            _exit(file == kInvalidFile ? 0 : again == kInvalidFile ? 3 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string output = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(WIFEXITED(status)) << "the open did not return";
        EXPECT_EQ(WEXITSTATUS(status), c.opens ? 1 : 0);
        // For the empty file this gives "pelkodog: cannot use FOLDER/font.tga: the file is empty";
        // a refused open says "cannot read" instead. Two opens were made, so a repeated line would
        // fail the comparison.
        const std::string expected =
            c.message[0] == '\0'
                ? std::string()
                : "pelkodog: " + std::string(c.opens ? "cannot use " : "cannot read ") + path + c.message + "\n";
        EXPECT_EQ(output, expected);
        // Nothing was made in the file's place.
        std::vector<std::string> names = Entries();
        const std::vector<std::string> none;
        const std::vector<std::string> one{"font.tga"};
        EXPECT_EQ(names, std::string(c.name) == "missing" ? none : one);
        // remove_all also takes the folder case and removes a link rather than its target, which
        // frees the path for the next case.
        std::filesystem::remove_all(path);
    }
}

TEST_F(PlatformFiles, AnOutsideFileIsReadWholeUpToItsLimitAndNothingElseIsRead)
{
    std::string text;
    std::string reason;
    std::ofstream(folder + "/exact") << std::string(1000, 'x');
    EXPECT_EQ(PlatReadWholeFile(folder + "/exact", 1000, &text, &reason), kWholeReadDone) << reason;
    EXPECT_EQ(text, std::string(1000, 'x'));
    // The limit is inclusive: 1000 bytes pass at 1000 and are refused at 999. The refusal must
    // also clear text, which still holds the 1000 bytes of the read before.
    EXPECT_EQ(PlatReadWholeFile(folder + "/exact", 999, &text, &reason), kWholeReadRefused);
    EXPECT_EQ(reason, "larger than the limit of 999 bytes");
    EXPECT_TRUE(text.empty());
    // A file whose size says nothing of what it holds is held to the limit too.
    EXPECT_EQ(PlatReadWholeFile("/proc/self/status", 16, &text, &reason), kWholeReadRefused);
    EXPECT_EQ(reason, "larger than the limit of 16 bytes");
    std::ofstream(folder + "/empty");
    EXPECT_EQ(PlatReadWholeFile(folder + "/empty", 1000, &text, &reason), kWholeReadDone);
    EXPECT_EQ(PlatReadWholeFile(folder + "/none", 1000, &text, &reason), kWholeReadMissing);
    EXPECT_EQ(PlatReadWholeFile("", 1000, &text, &reason), kWholeReadMissing);

    // Each hostile stand-in is refused with its reason, at once (in a child
    // that must answer within seconds, as user nobody when run as root).
    hostile::MakeEntries(folder);
    for (const hostile::Entry& entry : hostile::Entries()) {
        const std::string path = folder + "/" + entry.name;
        // The answer is the result, the number of bytes handed back and the reason. The expected 0
        // in the middle means that even the huge file yields no partial content, and RunInChild's
        // "TIMEOUT" or "CRASHED" can never match.
        const std::string answer = hostile::RunInChild([&path] {
            std::string got;
            std::string why;
            const PlatWholeRead read = PlatReadWholeFile(path, kOutsideFileLimit, &got, &why);
            return std::to_string(read) + " " + std::to_string(got.size()) + " " + why;
        });
        EXPECT_EQ(answer, std::to_string(kWholeReadRefused) + " 0 " + entry.reason) << entry.name;
    }
    // Needed before TearDown, whose unlink cannot remove the entry that is a folder.
    hostile::RemoveEntries(folder);
}

// The score file's open: a missing file is made empty, silently.
static PlatFile OpenOrCreateForRead(const std::string& path)
{
    return PlatOpenOwnFileForRead(path, true);
}

TEST_F(PlatformFiles, ReadingTheScoreFileCreatesAMissingOneEmptyAndSilently)
{
    const std::string path = folder + "/highscore.dat";
    testing::internal::CaptureStderr();
    const PlatFile file = OpenOrCreateForRead(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(file, kInvalidFile);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(PlatReadFile(file, buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_TRUE(PlatCloseFile(file));
    EXPECT_EQ(PlatRegularFileSize(path), 0);
    mkfifo((folder + "/fifo").c_str(), 0644);
    testsupport::Deadline deadline(5, "the score file's open of a FIFO");
    EXPECT_EQ(OpenOrCreateForRead(folder + "/fifo"), kInvalidFile);
    EXPECT_EQ(PlatRegularFileSize(folder + "/fifo"), -1);
}

// The page looks at the table file only when this count moved: a read
// leaves it, every file opened for writing moves it once it is closed.
TEST_F(PlatformFiles, TheWriteCountMovesOnlyWhenAFileWasWritten)
{
    const std::string path = folder + "/highscore.dat";
    const uint64_t before = FilesWrittenCount();
    PlatFile file = OpenOrCreateForRead(path);
    ASSERT_NE(file, kInvalidFile);
    EXPECT_TRUE(PlatCloseFile(file));
    EXPECT_EQ(FilesWrittenCount(), before) << "a read";
    file = PlatOpenForWrite(path);
    ASSERT_NE(file, kInvalidFile);
    EXPECT_EQ(PlatWriteFile(file, "table", 5), 5u);
    EXPECT_EQ(FilesWrittenCount(), before) << "not closed yet";
    EXPECT_TRUE(PlatCloseFile(file));
    EXPECT_EQ(FilesWrittenCount(), before + 1);
    file = PlatOpenForRead(path);
    ASSERT_NE(file, kInvalidFile);
    char buffer[8];
    EXPECT_EQ(PlatReadFile(file, buffer, sizeof buffer), 5u);
    EXPECT_TRUE(PlatCloseFile(file));
    EXPECT_EQ(FilesWrittenCount(), before + 1) << "a read";
}

TEST_F(PlatformFiles, AMissingFolderIsNamedOnceWithWhereItWasLookedFor)
{
    PlatForgetReports();
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatOpenForRead(folder + "/Graph/font.tga"), kInvalidFile);
    // A second file in the same missing folder adds no line: the report names the folder, not the
    // files.
    EXPECT_EQ(PlatOpenForRead(folder + "/Graph/back1.tga"), kInvalidFile);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(output, "pelkodog: data folder " + folder + "/Graph/ not found (looked for beside the program, in " +
                          folder + "/)\n");
}

TEST_F(PlatformFiles, OpenInAMissingFolderFailsAndCreatesNothing)
{
    EXPECT_EQ(PlatOpenForRead(folder + "/Graph/back.tga"), kInvalidFile);
    EXPECT_EQ(PlatOpenForWrite(folder + "/Graph/back.tga"), kInvalidFile);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(PlatformFiles, ReadFillsFromTheStartAndStopsAtTheEnd)
{
    const std::string path = folder + "/font.fnt";
    Spit(path, "abcdef");
    const PlatFile file = PlatOpenForRead(path);
    ASSERT_NE(file, kInvalidFile);
    char buffer[10];
    std::fill(std::begin(buffer), std::end(buffer), '.');
    // Ten bytes are asked of a six-byte file, and the count returned is what was read.
    EXPECT_EQ(PlatReadFile(file, buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, 10), "abcdef....");  // the bytes beyond stay as they were
    EXPECT_TRUE(PlatCloseFile(file));
    EXPECT_EQ(Slurp(path), "abcdef");
}

TEST_F(PlatformFiles, WriteReplacesTheOldFileOnlyAtClose)
{
    const std::string path = folder + "/highscore.dat";
    Spit(path, "old content");
    const PlatFile file = PlatOpenForWrite(path);
    ASSERT_NE(file, kInvalidFile);
    EXPECT_EQ(PlatWriteFile(file, "new", 3), 3u);
    // The bytes were accepted, but a reader going by the path still sees the old file until the
    // close.
    EXPECT_EQ(Slurp(path), "old content");
    EXPECT_TRUE(PlatCloseFile(file));
    EXPECT_EQ(Slurp(path), "new");
    EXPECT_EQ(Entries(), std::vector<std::string>{"highscore.dat"});  // no temporary left
}

TEST_F(PlatformFiles, HandlesAreCheckedForTheirDirection)
{
    const std::string path = folder + "/a";
    Spit(path, "abc");
    const PlatFile reader = PlatOpenForRead(path);
    const PlatFile writer = PlatOpenForWrite(folder + "/b");
    ASSERT_NE(reader, kInvalidFile);
    ASSERT_NE(writer, kInvalidFile);
    char buffer[3];
    // A handle used in the wrong direction moves 0 bytes and stays valid, as the closes below
    // show.
    EXPECT_EQ(PlatWriteFile(reader, "x", 1), 0u);
    EXPECT_EQ(PlatReadFile(writer, buffer, sizeof buffer), 0u);
    EXPECT_TRUE(PlatCloseFile(reader));
    EXPECT_TRUE(PlatCloseFile(writer));
    EXPECT_FALSE(PlatCloseFile(reader));  // a second close
    EXPECT_FALSE(PlatCloseFile(kInvalidFile));
    EXPECT_EQ(PlatReadFile(reader, buffer, sizeof buffer), 0u);
    EXPECT_EQ(Slurp(path), "abc");
}

TEST_F(PlatformFiles, TheHandleTableIsBoundedAndReusable)
{
    const std::string path = folder + "/a";
    Spit(path, "abc");
    std::vector<PlatFile> open;
    // The 1000 only bounds the loop, so that a table without a limit fails the check below instead
    // of opening files without end.
    for (int i = 0; i < 1000; ++i) {
        const PlatFile file = PlatOpenForRead(path);
        if (file == kInvalidFile) break;
        open.push_back(file);
    }
    EXPECT_GE(open.size(), 2u);
    EXPECT_LT(open.size(), 1000u);
    for (PlatFile file : open) EXPECT_TRUE(PlatCloseFile(file));
    const PlatFile again = PlatOpenForRead(path);
    EXPECT_NE(again, kInvalidFile);
    PlatCloseFile(again);
}

TEST_F(PlatformFiles, AFailedWriteKeepsTheOldFileAndRemovesTheTemporary)
{
    const std::string path = folder + "/highscore.dat";
    Spit(path, std::string(200, 'A'));
    // In a child, so that the file size limit touches nothing else.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default SIGXFSZ would kill the child at the limit; ignored, it lets the write fail
        // with an error that the file code has to handle.
        signal(SIGXFSZ, SIG_IGN);
        // Half of the 200 bytes to be written, so the write must come up short.
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        const PlatFile file = PlatOpenForWrite(path);
        if (file == kInvalidFile) _exit(2);
        const std::string content(200, 'B');
        const size_t written = PlatWriteFile(file, content.data(), content.size());
        const bool closed = PlatCloseFile(file);
        // Both must hold for exit 0: a short count from the write and a refusal from the close,
        // since a close that succeeded would have replaced the old scores.
        _exit(written < content.size() && !closed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Slurp(path), std::string(200, 'A'));
    EXPECT_EQ(Entries(), std::vector<std::string>{"highscore.dat"});
}

TEST_F(PlatformFiles, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewContent)
{
    const std::string path = folder + "/highscore.dat";
    const std::string contentA(200, 'A');
    const std::string contentB(200, 'B');
    ASSERT_TRUE(WriteWhole(path, contentA));
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on scheduling.
    std::mt19937 random(20240229);
    std::uniform_int_distribution<int> delayUs(0, 3000);
    int midWrite = 0;  // kills that left a temporary behind: inside a write
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // One whole write, then word to the parent, then writes without end.
            WriteWhole(path, contentB);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            // Starts with A because B was just written, so the content changes with each write.
            // Both are 200 bytes of a single letter, so a mixture or a cut file equals neither.
            for (unsigned i = 0;; ++i) WriteWhole(path, i % 2 == 0 ? contentA : contentB);
        }
        // With the parent's copy of the write end closed, a child that dies early makes the read
        // return 0 instead of blocking.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the writer never wrote";
        close(ready[0]);
        usleep(static_cast<useconds_t>(delayUs(random)));
        kill(child, SIGKILL);
        int status = 0;
        // The child must be gone before the folder is inspected, or it could still be changing it.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::string content = Slurp(path);
        ASSERT_TRUE(content == contentA || content == contentB)
            << "round " << round << ": " << content.size() << " bytes";
        // A killed writer leaves its temporary behind, never the target torn.
        bool leftTemporary = false;
        for (const std::string& name : Entries()) {
            if (name == "highscore.dat") continue;
            ASSERT_EQ(name.rfind("highscore.dat.new-", 0), 0u) << name;
            // Removed so that the next round counts only a temporary of its own.
            unlink((folder + "/" + name).c_str());
            leftTemporary = true;
        }
        midWrite += leftTemporary;
    }
    // Without one such kill the rounds would have shown nothing about an interrupted write.
    EXPECT_GT(midWrite, 0) << "no kill landed inside a write";
    std::printf("kills inside a write: %d of 60\n", midWrite);
}

// A replay's high-score table: whatever folder the game looks in, a held file
// is read from memory and saved to memory, and the disk is never touched.
TEST_F(PlatformFiles, AHeldFileNeverReachesTheDisk)
{
    Spit(folder + "/highscore.dat", "on disk");
    HoldFileInMemory("highscore.dat", std::vector<uint8_t>{'h', 'e', 'l', 'd'});
    // The hold goes by the bare file name, so both paths reach it, even the one in a Graph folder
    // that does not exist.
    for (const std::string& path : {folder + "/highscore.dat", folder + "/Graph/highscore.dat"}) {
        const PlatFile reader = PlatOpenForRead(path);
        ASSERT_NE(reader, kInvalidFile) << path;
        // Zeroed and longer than the four bytes read, so it ends as a C string. The reads give
        // "hel" and then "d".
        char buffer[8] = {};
        EXPECT_EQ(PlatReadFile(reader, buffer, 3), 3u);
        EXPECT_EQ(PlatReadFile(reader, buffer + 3, 5), 1u);  // the rest, then the end
        EXPECT_EQ(std::string(buffer), "held");
        EXPECT_TRUE(PlatCloseFile(reader));
    }
    // On disk this would fail for want of the Graph folder; it succeeds because the save goes to
    // memory.
    EXPECT_TRUE(WriteWhole(folder + "/Graph/highscore.dat", "saved"));
    const std::vector<uint8_t> held = HeldFileContent("highscore.dat");
    EXPECT_EQ(std::string(held.begin(), held.end()), "saved");
    // Other files are untouched by the hold.
    EXPECT_TRUE(WriteWhole(folder + "/other.dat", "plain"));
    // Lets go of the held content before the disk is checked, and keeps it from reaching later
    // tests.
    ReleaseHeldFiles();
    EXPECT_EQ(Slurp(folder + "/highscore.dat"), "on disk");
    EXPECT_EQ(Slurp(folder + "/other.dat"), "plain");
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"highscore.dat", "other.dat"}));
    EXPECT_TRUE(HeldFileContent("highscore.dat").empty());
}

TEST_F(PlatformFiles, AHeldFileMissingOnDiskIsNotCreated)
{
    // Held with no bytes, the file still opens and reads as empty, although nothing is on disk.
    HoldFileInMemory("highscore.dat", std::vector<uint8_t>());
    const PlatFile reader = PlatOpenForRead(folder + "/highscore.dat");
    ASSERT_NE(reader, kInvalidFile);
    char byte = 'x';
    EXPECT_EQ(PlatReadFile(reader, &byte, 1), 0u);
    EXPECT_TRUE(PlatCloseFile(reader));
    ReleaseHeldFiles();
    EXPECT_TRUE(Entries().empty());
}

namespace {

// A file that must take a new name: whatever appears under that name
// between the open and the close (another copy's file, a link, a folder)
// stays as it is, the new content goes nowhere, no line is printed and the
// caller is told the name was taken; a free name gets the content.
TEST_F(PlatformFiles, ANewFileNeverReplacesWhatTookItsNameMeanwhile)
{
    const std::string path = folder + "/20270104-120000-90.run";
    const struct {
        const char* what;
        void (*make)(const std::string& path);
        bool taken;
    } cases[] = {
        {"nothing", MakeNothing, false},
        {"another copy's file", MakeFull, true},
        {"a dangling link", MakeDanglingLink, true},
        {"a folder", MakeFolder, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PlatFile file = PlatOpenForNewFile(path);
        ASSERT_NE(file, kInvalidFile);
        c.make(path);
        PlatWriteFile(file, "new run", 7);
        testing::internal::CaptureStderr();
        const bool kept = PlatCloseFile(file);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(kept, !c.taken);
        EXPECT_EQ(PlatNameWasTaken(), c.taken);
        EXPECT_EQ(said, "");
        struct stat info {};
        ASSERT_EQ(lstat(path.c_str(), &info), 0);
        if (S_ISREG(info.st_mode)) {
            EXPECT_EQ(Slurp(path), c.taken ? "abc" : "new run");
        }
        EXPECT_EQ(Entries().size(), 1u) << "a temporary was left";
        // Taken before the open: refused there.
        EXPECT_EQ(PlatOpenForNewFile(path), kInvalidFile);
        EXPECT_TRUE(PlatNameWasTaken());
        if (S_ISDIR(info.st_mode))
            rmdir(path.c_str());
        else
            unlink(path.c_str());
    }
}

}  // namespace

namespace {

// A folder named by whoever made it can hold bytes a terminal acts on (a
// title change, a screen wipe): every line naming a path shows them as
// \xNN, as the list of kept runs does, and holds no control byte.
TEST_F(PlatformFiles, APathReachesStderrWithItsControlBytesEscaped)
{
    const std::string hostile = folder + "/x\x1b]0;owned\x07\x1b[2J";
    ASSERT_EQ(mkdir(hostile.c_str(), 0755), 0);
    const std::string shown = folder + "/x\\x1b]0;owned\\x07\\x1b[2J";
    ASSERT_EQ(mkdir((hostile + "/folder.dat").c_str(), 0755), 0);
    const struct {
        const char* what;
        std::function<void()> act;
        std::string said;
    } cases[] = {
        {"a missing data file", [&] { PlatOpenForRead(hostile + "/font.tga"); },
         "pelkodog: cannot read " + shown + "/font.tga: No such file or directory\n"},
        {"a save over a folder", [&] { PlatOpenForWrite(hostile + "/folder.dat"); },
         "pelkodog: cannot save " + shown + "/folder.dat: not a regular file\n"},
        {"a data folder that is missing", [&] { PlatOpenForRead(hostile + "/Graph/font.tga"); },
         "pelkodog: data folder " + shown + "/Graph/ not found (looked for beside the program, in " + shown + "/)\n"},
    };
    for (const auto& c : cases) {
        PlatForgetReports();
        testing::internal::CaptureStderr();
        c.act();
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, c.said) << c.what;
        EXPECT_EQ(said.find_first_of("\x1b\x07"), std::string::npos) << c.what;
    }
    rmdir((hostile + "/folder.dat").c_str());
    rmdir(hostile.c_str());
}

}  // namespace
