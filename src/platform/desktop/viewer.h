// --replay FILE: a viewer of a recorded game or a kept run. The game itself
// runs in the headless runner beside the program (pelkodog-headless
// --stream-from), which hands over every frame; the window only shows them
// at the pace chosen, so no key of the player ever reaches the game:
//
//   Start          pause, play on              B       one frame on (paused)
//   Up, Down       faster, slower (1/2 x to 8 x)
//   Right, Left    5 seconds on, 5 seconds back (the game replayed from its
//                  start at full speed up to there); held, on and on
//   PgDn, PgUp     a minute on, a minute back
//   Home, End      the first frame, the last frame
//   A              end the replay
//
// At the end of the run the last frame stays, "END OF RUN" at its foot,
// until A (or a seek back); a replay the game does not follow ends at once.
//
// The replay and its speed show in the title ("Pelko-Dog replay (2x)") and
// in an overlay over the last frame while paused; notices tell of a change.
#pragma once

#include <string>

// Plays path in the window; the program's exit code: 0 when it ran to its
// end or the player ended it, 3 when the game did not follow it (the
// runner says where), 2 when it cannot be read or watched.
int SdlRunViewer(const std::string& path, const std::string& dataFolder);

// The viewer's speeds in halves: 1, 2, 4, 8, 16 (1/2 x to 8 x); and the
// text of one ("1/2x", "2x").
constexpr int kViewerSpeeds[] = {1, 2, 4, 8, 16};
std::string ViewerSpeedText(int halves);

// The overlay over a paused replay (176 x 220 RGB565): frame dimmed, a band
// saying which frame of how many and at what speed, and the keys.
void DrawViewerOverlay(const uint16_t* frame, uint16_t* overlay, long shown, long total, int halves);

// The band over the foot of the last frame once the replay is over: "END
// OF RUN, 2108 of 2108" (or that the game left the recording) and the keys.
void DrawViewerEndOverlay(const uint16_t* frame, uint16_t* overlay, long shown, long total, bool differed);
