// The hash of a presented frame, as a recording's hash lines and the
// runner's trace give it. Which hash depends on the recording's format:
//   format 1  FNV-1a 32 over the frame's 77,440 bytes, a byte at a time
//             (every recording written before format lines existed)
//   format 2  XXH3-64 over the same bytes, its low 32 bits (a few frame
//             copies' time, where FNV-1a takes some forty)
//   format 3  as format 2; the recording is a run that starts at a game's
//             first frame, with a "# game-start" line (recording.h)
// A file with no "# format N" line is format 1. The bytes are the frame's
// 176 x 220 RGB565 pixels as they lie in memory.
#pragma once

#include <cstdint>
#include <vector>

constexpr int kRecordingFormatFnv = 1;
constexpr int kRecordingFormatXxh3 = 2;
constexpr int kRecordingFormatGame = 3;
constexpr int kRecordingFormatNewest = kRecordingFormatXxh3;  // what the desktop's --record writes

// True for a format this program reads.
bool IsKnownRecordingFormat(long format);

// The hash of a 176 x 220 RGB565 frame in the given format (one of the known
// ones; any other is taken as the newest).
uint32_t HashFrameFor(int format, const uint16_t* frame);

// The format 1 hash: FNV-1a 32 over the frame's bytes.
uint32_t HashFrame(const uint16_t* frame);

// Hashing the frames of a run one after another, as the runner's trace
// does: the result is HashFrameFor's, but in format 1 the rows a frame
// shares from the top with the frame hashed before it are not hashed again
// (FNV-1a resumes from its state at the first row that changed); format 2
// is hashed whole, as fast as the comparison would be. Each user keeps a
// memo of its own.
struct FrameHashMemo {
    int format = 0;                  // of the frame remembered (1); 0: none yet
    std::vector<uint16_t> previous;  // its pixels
    std::vector<uint32_t> rowState;  // FNV-1a's state before each row, and after the last
};
uint32_t HashFrameAfter(FrameHashMemo& memo, int format, const uint16_t* frame);
