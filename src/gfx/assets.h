// The asset catalogue: every picture and clip buffer, their loading at
// start-up and their release at shutdown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t kBarkClipSize = 4000;
constexpr size_t kClickClipSize = 10000;
constexpr size_t kDieClipSize = 22000;

extern uint16_t* backgroundImage;               // 176 x 197
extern uint16_t* backdropImage;                 // 176 x 220
extern uint16_t* panelImage;                    // 176 x 23
extern uint16_t* stepImage;                     // 176 x 13
extern uint16_t* titleImage;                    // 156 x 77
extern uint16_t* speakerImage;                  // 12 x 12
extern uint16_t* exitImage;                     // 12 x 12
extern std::array<uint16_t*, 4> dogSprites;     // 12 x 12 each
extern std::array<uint16_t*, 5> spiderSprites;  // 13 x 13 each
extern uint8_t* barkClip;
extern uint8_t* clickClip;
extern uint8_t* dieClip;

// Seeds the random numbers, takes every buffer, loads the fonts, shows
// "LOADING..", reads the clips and pictures and prepares the sprites: the
// first part of the game's LoadAssets (shell/mainloop.h).
void LoadAssetFiles();
void FreeAssets();

// Starts one of the three clips (barkClip, clickClip or dieClip).
void PlayClip(const uint8_t* clip);
