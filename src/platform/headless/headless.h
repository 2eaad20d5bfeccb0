// Controls of the headless backend: a virtual clock, scripted messages and
// the presented frames kept in memory. Used by the headless runner and the
// tests; the game never includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Bytes of fake display memory; PlatBeginDraw points into its middle so that
// negative pitches stay inside it.
constexpr size_t kHeadlessDisplayBytes = 4 * 1024 * 1024;
constexpr size_t kHeadlessDisplayOrigin = 2 * 1024 * 1024;

// Called at every PlatEndDraw with the number of the presentation (0 for the
// first) and the frame as the default pitches laid it out (176 x 220 RGB565).
typedef void (*HeadlessPresentHook)(int presentation, const uint16_t* frame);

// Puts the backend back in its starting state (clock, queue, window, hooks,
// pitches, sound log, frame limit).
void HeadlessReset();

// Sets the virtual tick count.
void HeadlessSetTick(uint32_t tick);

// Makes the clock's readings go through the game's recording
// (run_record.h), as the desktop's do.
void HeadlessSetRecordedClock(bool recorded);

// The executable's path that PlatGetExecutablePath reports.
void HeadlessSetExecutablePath(const std::string& path);
// What PlatIsInstalledCopy answers (false until set; the runner never sets it).
void HeadlessSetInstalledCopy(bool installed);

// The pitches that PlatGetDisplayProperties reports.
void HeadlessSetPitches(int32_t xPitch, int32_t yPitch);

// The fake display memory (kHeadlessDisplayBytes bytes).
uint8_t* HeadlessDisplayMemory();

// Appends a message to the queue, as if the desktop had sent it.
void HeadlessPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Marks the window as needing paint, as an exposure does.
void HeadlessInvalidate();

// Number of messages waiting (the pending paint not counted).
size_t HeadlessQueueLength();

// Number of messages that did not fit in the window's queue (256 messages,
// of which key messages may fill all but 8) and were dropped.
long HeadlessLostMessages();

// What PlatPictureWanted answers from now on (true after a reset): false
// plays the frames that follow undrawn, their presentations unchanged.
void HeadlessSetPictureWanted(bool wanted);

// Sets the hook called at every presentation.
void HeadlessSetPresentHook(HeadlessPresentHook hook);

// Makes PlatQuitPending report true (or false again).
void HeadlessSetQuitPending(bool pending);

// A clip started: its buffer and the size PlatPlaySound was given.
struct HeadlessSound {
    const void* wav;
    size_t size;
    bool operator==(const HeadlessSound& other) const { return wav == other.wav && size == other.size; }
};

// The clips started since the last call, oldest first (their buffers).
std::vector<const void*> HeadlessTakeSoundLog();

// Forgets the clips started so far, as HeadlessTakeSoundLog does without
// handing them over.
void HeadlessClearSoundLog();

// As HeadlessTakeSoundLog, with each clip's size; both empty the same log.
std::vector<HeadlessSound> HeadlessTakeSounds();

// Number of PlatStopSound calls so far.
int HeadlessStopSoundCount();

// Pretends another copy of the game holds the lock. Its window is found by
// PlatFindWindow after findsBeforeFound unsuccessful searches (-1: never).
void HeadlessSetOtherCopy(bool running, int findsBeforeFound);

// Makes every lock attempt fail (PlatCreateMutex returns kNoMutex), as when
// the lock file cannot be opened.
void HeadlessSetLockFails(bool fails);

// What the single-instance rule did: lock attempts, window searches, sleeps
// (their total in ms) and the handle given to PlatSetForegroundWindow.
struct HeadlessInstanceLog {
    int mutexCreates;
    int mutexCloses;
    int windowSearches;
    uint32_t sleptMs;
    PlatWindow foregroundRequest;
};
const HeadlessInstanceLog& HeadlessInstance();

// Handle of the other copy's window.
constexpr PlatWindow kHeadlessOtherWindow = 0x2000;

// The window the game created (0 before creation and after destruction).
PlatWindow HeadlessWindow();

// What PlatCreateWindow and PlatRegisterClass were given.
struct HeadlessWindowRecord {
    PlatWindowClass windowClass;
    std::string className;
    std::string title;
    uint32_t exStyle;
    uint32_t style;
    int x, y, width, height;
    int showCommand;
    int displayOpens;
    int displayCloses;
    int inputOpens;
    uint32_t displayFlags;
    int keyListOption;
};
const HeadlessWindowRecord& HeadlessRecord();
