// Key input: the key list copied at window creation, the held flags, the
// press and release latches and the nine queries the screens use.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Positions of the keys in keyList.
enum KeyListEntry { KeyUp = 0, KeyDown, KeyLeft, KeyRight, KeyA, KeyB, KeyC, KeyStart };

extern PlatKeyList keyList;

extern int32_t upHeld;
extern int32_t downHeld;
extern int32_t leftHeld;
extern int32_t rightHeld;
extern int32_t aPressed;
extern int32_t bPressed;
extern int32_t startPressed;
extern int32_t upReleased;
extern int32_t downReleased;

// Applies a key-down message's key code to every matching key list entry.
void OnKeyDown(uintptr_t code);

// Applies a key-up message's key code to every matching key list entry.
void OnKeyUp(uintptr_t code);

// Clears the five latches (window creation).
void ClearKeyLatches();

bool TakeAPress();
bool TakeBPress();
bool TakeStartPress();
bool IsLeftHeld();
bool IsRightHeld();
bool IsUpHeld();
bool IsDownHeld();
bool TakeUpRelease();
bool TakeDownRelease();
