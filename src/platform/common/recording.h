// Recorded games and key scripts: one text format read by the headless runner
// (--keys) and by the desktop's --replay, written by the desktop's --record.
//
//   # pelkodog recording, version 1.0.0        (informational)
//   # start-tick 123456                        tick count when the game started
//   # high-scores 50656c6b...                  the 200-byte table, 400 hex digits
//   # format 2                                 which frame hash (frame_hash.h); none: 1
//   # behaviour 1                              the game's rules it was played by; none: 1
//   # game-start menu-tick M seed S draws N spider-anim A keyboard K1..K6 keys F1..F9
//                                              format 3 only: where the game started
//   0 down start                               FRAME down|up KEY, or FRAME close
//   0 tick 218757                              the clock reads T all through frame F
//   +4 up start                                +D: D frames after the previous event line
//   # frame 0 hash 2166136261                  the hash of frame N as presented
//   ...
//   # frames-run 1034                          how many frames the game ran
//   # result name Rex score 1234 rank 1 ...    a kept run's claim (run_file.h)
//
// Without a tick line a frame's clock reads the previous frame's + 31 (frame
// 0: the start tick), as the headless runner's clock moves; a tick line
// says where the desktop's real clock read otherwise (a late frame, a
// pause).
//
// A recording of format 1 or 2 starts at the program's start (frame 0 the
// first after loading). A run of format 3 starts at a game's first frame:
// its start tick is that frame's tick, its table the one the game started
// from, and its game-start line the rest (plat_runs.h): the menu frame's
// tick, the random numbers' seed and draws since, the spiders' animation
// count, the name keyboard and the key flags. Its replay loads as usual and
// then plays on from there.
//
// Events of frame F reach the key state just before frame F's screen routine
// runs. '#' starts a comment; the comment lines above carry the recording's
// facts and must be well formed (a "# frame N hash H" is one when its third
// word is "hash"); any other comment is free text. The desktop, the web page
// and the runner all read recordings here, and all hand a recording's events
// to their window with the one feeder below.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/frame_hash.h"
#include "platform/plat_runs.h"
#include "platform/plat_window.h"

// A byte, so that an event takes 16 bytes: a long recording's events hold
// about as much memory as its text.
enum ScriptEventKind : uint8_t { ScriptKeyDown, ScriptKeyUp, ScriptClose, ScriptTick };

struct ScriptEvent {
    long frame;
    ScriptEventKind kind;
    int16_t keyCode;    // for key events
    uint32_t tick = 0;  // for a tick line
};
static_assert(sizeof(ScriptEvent) <= 16, "a script event stays small");

struct RecordedHash {
    long frame;
    uint32_t hash;
};

constexpr size_t kRecordedTableBytes = 200;

// The number of the game's rules. A deliberate change that alters any frame
// of a game raises it; a recording of other rules is then refused by name
// instead of at the first frame that differs. Recordings without a
// behaviour line were all made under rules 1.
constexpr int kGameBehaviour = 1;

// Presentation 0 is the black frame of start-up, 1 the loading screen and
// kFirstFramePresentation + k frame k, in every backend.
constexpr long kFirstFramePresentation = 2;
// The frame a presentation shows: -1 for the loading screen, -2 for the black frame.
constexpr long FrameOfPresentation(long presentation)
{
    return presentation - kFirstFramePresentation;
}
constexpr long kRecordingHashPeriod = 256;  // a hash line every this many frames
// No line may name a frame more than this past the line before it in frame
// order (from frame 0): about 17 minutes of play, when a recording has a
// line every 256 frames. So a file of n lines covers at most n times this.
constexpr long kMaxFrameGap = 32768;

struct Recording {
    int format = kRecordingFormatFnv;  // of its hash lines (and of the runner's trace of it)
    bool hasFormat = false;
    int behaviour = 1;  // the rules it was played by (its "# behaviour N" line)
    bool hasBehaviour = false;
    std::vector<ScriptEvent> events;   // in frame order, file order within a frame
    std::vector<RecordedHash> hashes;  // in frame order
    bool hasStartTick = false;
    uint32_t startTick = 0;
    bool hasHighScores = false;
    std::array<uint8_t, kRecordedTableBytes> highScores{};
    // Format 3: where its game started.
    bool hasGameStart = false;
    PlatGameStart gameStart;
    uint32_t randomSeed = 0;
    uint64_t randomDraws = 0;
    long framesRun = -1;       // -1: not recorded (the game did not end cleanly)
    bool isRecording = false;  // it has a recording's header lines
    // A recording whose last line was cut short (a kill, a full disk): that
    // line's number; the line is left out. 0: none.
    int cutLine = 0;
    // A kept run's "# result ..." line: its words after "result", its line
    // number, and whether nothing but blank lines came after it.
    std::vector<std::string> resultWords;
    int resultLine = 0;
    bool resultIsLast = false;
};

// Parses a key script or recording. On a malformed line, or one that names
// a frame more than kMaxFrameGap past the line before it, returns false with
// error naming its line ("line N: ...", quoting at most a short escaped
// excerpt) and recording emptied. A recording of rules other than
// kGameBehaviour is refused too, by name, without a line number: then
// recording holds nothing but its behaviour. A recording's last line without
// its newline is left out and noted in cutLine.
bool ParseRecording(const std::string& text, Recording& recording, std::string& error);

// The note a replay gives about a recording that was cut short (its last
// line torn, or no frames-run line); "" for a whole one or a key script.
std::string RecordingCutNote(const Recording& recording);

// The refusal of a recording played by other rules than this game's ("" when
// its rules are this game's).
std::string RecordingBehaviourRefusal(int behaviour);

// The number of frames a run of the recording covers: its frames-run line, or
// else one past the last frame its events and hash lines name (0 when none).
long RecordingExtent(const Recording& recording);

// The handset key code of a key name (up down left right a b c start); -1 if none.
int KeyCodeForName(const std::string& name);
// The key name of a handset key code; nullptr when it is none of the eight.
const char* KeyNameForCode(int16_t code);

// The lines of a recording, each ending in '\n'. The header names the format
// whose hashes the hash lines that follow must hold, and this game's rules.
std::string RecordingHeaderLines(const std::string& version, uint32_t startTick, const uint8_t* table,
                                 int format = kRecordingFormatNewest);
// The game-start line of a run of format 3.
std::string RecordingGameStartLine(const PlatGameStart& start, uint32_t seed, uint64_t draws);
std::string RecordingEventLine(const ScriptEvent& event);
std::string RecordingHashLine(long frame, uint32_t hash);
std::string RecordingFramesRunLine(long framesRun);

// Makes the next PlatTakeGameStart hand over the recording's game start
// (and put the random numbers where they stood); a recording without one
// takes back any start offered before.
void OfferRecordedGameStart(const Recording& recording);

// Hands a recording's events to the window frame by frame: after the
// presentation before frame F, the pump that follows posts the events of
// frame F, so that they reach the key state just before F's screen routine.
struct RecordingFeed {
    const Recording* recording = nullptr;
    size_t nextEvent = 0;
    size_t nextStartKey = 0;  // of GameStartKeyEvents, handed out before frame 0's own
};

// A run that starts at a game begins with the keys as they stood: the key
// messages that bring them there from none held and no latch set (a key
// held: its down; a press not yet taken: its down; a release not yet taken:
// down and up), all in frame 0 before the run's own events of that frame,
// which reach the game in the same pump.
std::vector<ScriptEvent> GameStartKeyEvents(const PlatGameStart& start);

// A tick line as the feeder hands it over: no window message, but the tick
// (in wParam) the replay's clock must read from this frame on.
constexpr uint32_t kMsgRecordedTick = 0x8F01;

// The next event of this frame as the window message it becomes (frame 0
// of a run that starts at a game: GameStartKeyEvents first) (kMsgKeyDown
// or kMsgKeyUp with the key code in wParam, or kMsgClose; window 0: the
// game's own; or kMsgRecordedTick, for the backend's clock, never posted);
// false when the frame has no more. Frames are asked about in
// order; events of frames already passed are skipped (a run that began later).
bool TakeRecordedMessage(RecordingFeed& feed, long frame, PlatMessage& message);

// Follows a run against a recording's hash lines.
struct RecordingCheck {
    const Recording* recording = nullptr;
    size_t nextHash = 0;
};

// True when a hash line names this frame: the frame's hash is only worth
// computing then. Frames are asked about in order; hash lines of frames
// already passed are skipped.
bool RecordedHashDue(RecordingCheck& check, long frame);

// Called with every presented frame, in order (or only with those for which
// RecordedHashDue is true): false when a hash line names this frame with
// another hash, problem then saying which frame differs.
bool CheckRecordedFrame(RecordingCheck& check, long frame, uint32_t hash, std::string& problem);

// Called once the game has ended by itself after framesRun frames: false when
// the recording goes on further (or ran another number of frames).
bool CheckRecordedEnd(const RecordingCheck& check, long framesRun, std::string& problem);
