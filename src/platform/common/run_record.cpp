// The always-on recording of the game, in memory, and the runs cut from it
// whenever a frame saves the table with a new entry.
#include "platform/common/run_record.h"

#include <ctime>

#include "platform/common/frame_hash.h"
#include "platform/common/recording.h"
#include "platform/plat_random.h"
#include "platform/plat_runs.h"

namespace {

std::string version = "unknown";
const uint8_t* tableSource = nullptr;

// The clock as the game sees it.
bool sampleValid = false;
uint32_t sample = 0;
bool haveStart = false;
uint32_t startTick = kDefaultStartTick;
uint32_t previousFrameTick = 0;

long presentations = 0;
long lastFrame = -1;
// The last frame presented, as its backend keeps it (unchanged until the
// next presentation), hashed only when a line needs its hash: most frames
// have none.
const uint16_t* lastPixels = nullptr;
std::string header;
std::string body;
bool stopped = false;

// The game in progress, recorded from its first frame for its run:
// chosen at the presentation of menuPresentation, its first frame the next.
bool gameChosen = false;
long menuPresentation = -1;
PlatGameStart chosenStart;
uint32_t chosenSeed = 0;
uint64_t chosenDraws = 0;
uint8_t chosenTable[kRecordedTableBytes] = {};
bool gameOn = false;       // gameFirstFrame has been presented
long gameFirstFrame = -1;  // in the program's frames; -1: no game recorded
std::string gameHeader;
std::string gameBody;
bool gameStopped = false;

// The last table entry saved, and the run it makes.
bool saveFresh = false;
bool runDue = false;
long savePresentation = -1;
RunClaim saveFacts;
bool runReady = false;
std::string runText;
RunClaim runClaim;
std::string runTablePath;

bool keepSession = true;

void Append(const std::string& line)
{
    if (stopped || !keepSession) return;
    // Room is left for a run's ending (its last hash, frames-run and result
    // lines), so that every run made stays within what the reader takes.
    constexpr size_t kEndingRoom = 512;
    if (header.size() + body.size() + line.size() + kEndingRoom > kRunRecordLimit) {
        stopped = true;
        return;
    }
    body += line;
}

// A line of the game in progress, its frames counted from its first.
void AppendGame(const std::string& line)
{
    if (gameFirstFrame < 0 || gameStopped) return;
    constexpr size_t kEndingRoom = 512;
    if (gameHeader.size() + gameBody.size() + line.size() + kEndingRoom > kRunRecordLimit) {
        gameStopped = true;
        return;
    }
    gameBody += line;
}

long GameFrame(long frame)
{
    return frame - gameFirstFrame;
}

std::string UtcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    char text[32] = "1970-01-01T00:00:00Z";
    if (gmtime_r(&now, &parts) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

uint32_t LastHash()
{
    return lastPixels != nullptr ? HashFrameFor(kRecordingFormatNewest, lastPixels) : 0;
}

// The run of the game in progress, which saved the table in frame.
void MakeRun(long frame)
{
    if (!gameOn || gameStopped) return;
    const long last = GameFrame(frame);
    RunClaim claim = saveFacts;
    claim.frames = last + 1;
    claim.date = UtcNow();
    runText = gameHeader + gameBody;
    if (last % kRecordingHashPeriod != 0) runText += RecordingHashLine(last, LastHash());
    runText += RecordingFramesRunLine(last + 1) + RunResultLine(claim);
    runClaim = claim;
    runReady = true;
}

}  // namespace

void RunRecordReset()
{
    version = "unknown";
    tableSource = nullptr;
    keepSession = true;
    sampleValid = false;
    sample = 0;
    haveStart = false;
    startTick = kDefaultStartTick;
    previousFrameTick = 0;
    presentations = 0;
    lastFrame = -1;
    lastPixels = nullptr;
    header.clear();
    body.clear();
    stopped = false;
    saveFresh = false;
    runDue = false;
    savePresentation = -1;
    saveFacts = RunClaim();
    runReady = false;
    runText.clear();
    gameChosen = false;
    menuPresentation = -1;
    gameOn = false;
    gameFirstFrame = -1;
    gameHeader.clear();
    gameBody.clear();
    gameStopped = false;
}

void RunRecordKeepSession(bool keep)
{
    keepSession = keep;
}

void RunRecordSetup(const std::string& programVersion, const uint8_t* table)
{
    version = programVersion;
    tableSource = table;
}

uint32_t RunClockRead(uint32_t realTick)
{
    if (!sampleValid) {
        sample = realTick;
        sampleValid = true;
        if (!haveStart) {
            // The first reading of all seeds the random numbers.
            haveStart = true;
            startTick = sample;
        }
    }
    return sample;
}

void RunClockWaited(uint32_t realTick)
{
    sample = realTick;
    sampleValid = true;
    if (!haveStart) {
        haveStart = true;
        startTick = sample;
    }
}

void RunRecordKey(bool down, int16_t code)
{
    if (KeyNameForCode(code) == nullptr) return;  // no handset key: the game ignores it too
    const long frame = FrameOfPresentation(presentations);
    Append(RecordingEventLine(ScriptEvent{frame, down ? ScriptKeyDown : ScriptKeyUp, code}));
    AppendGame(RecordingEventLine(ScriptEvent{GameFrame(frame), down ? ScriptKeyDown : ScriptKeyUp, code}));
}

void RunRecordClose()
{
    const long frame = FrameOfPresentation(presentations);
    Append(RecordingEventLine(ScriptEvent{frame, ScriptClose, 0}));
    AppendGame(RecordingEventLine(ScriptEvent{GameFrame(frame), ScriptClose, 0}));
}

void RunRecordPresented(const uint16_t* frame)
{
    const long presentation = presentations++;
    const long frameNumber = FrameOfPresentation(presentation);
    if (frameNumber >= 0) {
        // The tick every reading of this frame gave (none: as expected).
        const uint32_t expected = frameNumber == 0 ? startTick : previousFrameTick + 31;
        const uint32_t tick = sampleValid ? sample : expected;
        if (frameNumber == 0) RunRecordEnsureHeader();
        if (tick != expected) Append(RecordingEventLine(ScriptEvent{frameNumber, ScriptTick, 0, tick}));
        lastFrame = frameNumber;
        lastPixels = frame;
        if (frameNumber % kRecordingHashPeriod == 0) Append(RecordingHashLine(frameNumber, LastHash()));
        if (gameFirstFrame == frameNumber) {
            // The game's first frame: its tick is the run's start tick.
            gameOn = true;
            gameHeader = RecordingHeaderLines(version, tick, chosenTable, kRecordingFormatGame) +
                         RecordingGameStartLine(chosenStart, chosenSeed, chosenDraws);
        } else if (gameOn && tick != previousFrameTick + 31) {
            AppendGame(RecordingEventLine(ScriptEvent{GameFrame(frameNumber), ScriptTick, 0, tick}));
        }
        if (gameOn && GameFrame(frameNumber) % kRecordingHashPeriod == 0)
            AppendGame(RecordingHashLine(GameFrame(frameNumber), LastHash()));
        previousFrameTick = tick;
        if (runDue && savePresentation == presentation) MakeRun(frameNumber);
        runDue = false;
        if (gameChosen && menuPresentation == presentation) {
            // The keys that reach the game from here on are its first frame's.
            gameChosen = false;
            gameOn = false;
            gameFirstFrame = frameNumber + 1;
            gameHeader.clear();
            gameBody.clear();
            gameStopped = false;
        }
    }
    // The next frame's readings come from the real clock again.
    sampleValid = false;
}

void RunRecordEnsureHeader()
{
    if (!header.empty()) return;
    uint8_t table[kRecordedTableBytes] = {};
    if (tableSource != nullptr)
        for (size_t i = 0; i < kRecordedTableBytes; ++i) table[i] = tableSource[i];
    header = RecordingHeaderLines(version, startTick, table, kRecordingFormatNewest);
}

long RunRecordLastFrame()
{
    return lastFrame;
}

bool RunRecordStopped()
{
    return stopped;
}

const std::string& RunRecordHeader()
{
    return header;
}

const std::string& RunRecordBody()
{
    return body;
}

std::string RunRecordEnding()
{
    std::string ending;
    if (lastFrame >= 0 && lastFrame % kRecordingHashPeriod != 0) ending += RecordingHashLine(lastFrame, LastHash());
    return ending + RecordingFramesRunLine(lastFrame + 1);
}

bool RunRecordTakeRun(std::string& text, RunClaim& claim)
{
    if (!runReady) return false;
    runReady = false;
    text.swap(runText);
    runText.clear();
    claim = runClaim;
    return true;
}

const uint8_t* RunRecordTable()
{
    return tableSource;
}

const std::string& RunRecordTablePath()
{
    return runTablePath;
}

bool TakeTableEntrySaved(RunClaim& facts, long& beforePresentation)
{
    if (!saveFresh) return false;
    saveFresh = false;
    facts = saveFacts;
    beforePresentation = savePresentation;
    return true;
}

void PlatGameStarting(const PlatGameStart& start)
{
    chosenStart = start;
    PlatRandomPosition(chosenSeed, chosenDraws);
    for (size_t i = 0; i < kRecordedTableBytes; ++i) chosenTable[i] = tableSource != nullptr ? tableSource[i] : 0;
    gameChosen = true;
    menuPresentation = presentations;
}

bool RunRecordGameStopped()
{
    return gameStopped;
}

size_t RunRecordGameSize()
{
    return gameHeader.size() + gameBody.size();
}

void PlatTableEntrySaved(int rank, const char* nameField, int32_t score, int32_t webs, const char* tablePath)
{
    runTablePath = tablePath != nullptr ? tablePath : "";
    RunClaim facts;
    for (int i = 0; i < 12 && nameField[i] != '\0'; ++i) facts.name += nameField[i];
    facts.rank = rank;
    facts.score = score;
    facts.webs = webs;
    saveFacts = facts;
    saveFresh = true;
    runDue = true;
    savePresentation = presentations;
}
