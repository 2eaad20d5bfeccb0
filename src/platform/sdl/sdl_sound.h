// Sound on the desktop: the clips through SDL's audio device.
#pragma once

#include <SDL.h>

void SdlOpenAudio();  // once, after the first menu frame: a second copy never opens the device
void SdlCloseAudio();
void SdlHandleAudioEvent(const SDL_Event& event);

// Sound off (M, --mute): no clip plays, and one sounding stops.
void SdlSetMuted(bool muted);
bool SdlMuted();
