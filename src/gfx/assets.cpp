// The asset catalogue: taking every picture and clip buffer, loading them at
// start-up behind the "LOADING.." screen, and releasing them at shutdown.
// What loading goes on to do (the fixed layers, the high-score table, a new
// game and the menu) is the loop's: see LoadAssets in shell/mainloop.cpp.
#include "gfx/assets.h"

#include "gfx/data_dirs.h"
#include "gfx/draw_target.h"
#include "gfx/prepared_art.h"
#include "gfx/text.h"
#include "gfx/tga.h"
#include "handset/frame.h"
#include "handset/loop_state.h"
#include "platform/platform.h"

uint16_t* backgroundImage = nullptr;
uint16_t* backdropImage = nullptr;
uint16_t* panelImage = nullptr;
uint16_t* stepImage = nullptr;
uint16_t* titleImage = nullptr;
uint16_t* speakerImage = nullptr;
uint16_t* exitImage = nullptr;
std::array<uint16_t*, 4> dogSprites{};
std::array<uint16_t*, 5> spiderSprites{};
uint8_t* barkClip = nullptr;
uint8_t* clickClip = nullptr;
uint8_t* dieClip = nullptr;

namespace {

// How many bytes of each clip came from its file: the platform is never
// handed the zero fill past them as sound.
size_t barkClipBytes = 0;
size_t clickClipBytes = 0;
size_t dieClipBytes = 0;

// Zero-filled, so that a missing or short file always leaves the same bytes.
uint16_t* TakePicture(int width, int height)
{
    return new uint16_t[static_cast<size_t>(width) * height]();
}
uint8_t* TakeClip(size_t size)
{
    return new uint8_t[size]();
}

template <typename T>
void Release(T*& buffer)
{
    delete[] buffer;
    buffer = nullptr;
}

// Reads the first size bytes of a WAV file, header and all; a longer file is
// cut at size. The buffer is left as it was when the file cannot be opened.
// Returns the number of bytes read.
size_t ReadClip(const std::string& path, uint8_t* clip, size_t size)
{
    const PlatFile file = PlatOpenForRead(path);
    if (file == kInvalidFile) {
        return 0;
    }
    const size_t got = PlatReadFile(file, clip, size);
    PlatCloseFile(file);
    return got;
}

void LoadPicture(const char* name, int width, int height, uint16_t* destination)
{
    JoinPath(graphDir, name, scratchPath);
    LoadTga(scratchPath, width, height, destination);
}

}  // namespace

void LoadAssetFiles()
{
    PlatSeedRandom(ReadTickCount());
    drawTarget = GetFrameBuffer();

    backdropImage = TakePicture(176, 220);
    backgroundImage = TakePicture(176, 197);
    panelImage = TakePicture(176, 23);
    speakerImage = TakePicture(12, 12);
    exitImage = TakePicture(12, 12);
    for (uint16_t*& sprite : dogSprites) {
        sprite = TakePicture(12, 12);
    }
    for (uint16_t*& sprite : spiderSprites) {
        sprite = TakePicture(13, 13);
    }
    stepImage = TakePicture(176, 13);
    titleImage = TakePicture(156, 77);
    barkClip = TakeClip(kBarkClipSize);
    clickClip = TakeClip(kClickClipSize);
    dieClip = TakeClip(kDieClipSize);

    ClearFrame(0);

    JoinPath(graphDir, "font.tga", scratchPath);
    JoinPath(graphDir, "Antique.fnt", fontFilePath);
    LoadFonts(scratchPath, fontFilePath);

    // Stays on the display while the rest loads.
    DrawImageText("LOADING..", 16, 100);
    PresentAndPump();

    JoinPath(soundDir, "Dogdie.wav", diePath);
    JoinPath(soundDir, "Bark.wav", barkPath);
    JoinPath(soundDir, "Click.wav", clickPath);
    barkClipBytes = ReadClip(barkPath, barkClip, kBarkClipSize);
    clickClipBytes = ReadClip(clickPath, clickClip, kClickClipSize);
    dieClipBytes = ReadClip(diePath, dieClip, kDieClipSize);

    LoadPicture("dogLeft1.tga", 12, 12, dogSprites[0]);
    LoadPicture("dogLeft2.tga", 12, 12, dogSprites[1]);
    LoadPicture("dogUp1.tga", 12, 12, dogSprites[2]);
    LoadPicture("dogUp2.tga", 12, 12, dogSprites[3]);
    LoadPicture("pelko1.tga", 13, 13, spiderSprites[0]);
    LoadPicture("pelko2.tga", 13, 13, spiderSprites[1]);
    LoadPicture("pelko3.tga", 13, 13, spiderSprites[2]);
    LoadPicture("pelko4.tga", 13, 13, spiderSprites[3]);
    LoadPicture("pelko5.tga", 13, 13, spiderSprites[4]);
    LoadPicture("back1.tga", 176, 197, backgroundImage);
    LoadPicture("backdrop1.tga", 176, 220, backdropImage);
    LoadPicture("PANEL1.TGA", 176, 23, panelImage);
    LoadPicture("step.tga", 176, 13, stepImage);
    LoadPicture("titel.tga", 156, 77, titleImage);
    LoadPicture("speaker.tga", 12, 12, speakerImage);
    LoadPicture("exit.tga", 12, 12, exitImage);
    PrepareArt();
}

void FreeAssets()
{
    ForgetPreparedArt();
    Release(backgroundImage);
    for (uint16_t*& sprite : dogSprites) {
        Release(sprite);
    }
    for (uint16_t*& sprite : spiderSprites) {
        Release(sprite);
    }
    Release(panelImage);
    Release(stepImage);
    Release(backdropImage);
    Release(titleImage);
    Release(speakerImage);
    Release(exitImage);
    // EXIT barks in the very last frame: the clip may still be sounding.
    PlatStopSound();
    Release(barkClip);
    Release(clickClip);
    Release(dieClip);
    barkClipBytes = clickClipBytes = dieClipBytes = 0;
    FreeFonts();
}

void PlayClip(const uint8_t* clip)
{
    if (clip == nullptr) {
        return;
    }
    // Mend (noise): only the bytes read from the file, not the whole
    // buffer, so that a short clip never plays the zero fill after it.
    if (clip == barkClip) {
        PlatPlaySound(clip, barkClipBytes);
    } else if (clip == clickClip) {
        PlatPlaySound(clip, clickClipBytes);
    } else if (clip == dieClip) {
        PlatPlaySound(clip, dieClipBytes);
    }
}
