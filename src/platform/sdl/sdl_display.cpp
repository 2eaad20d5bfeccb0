// The direct display on the desktop: the game's frame goes into memory of
// our own (176 x 220 RGB565, rows one after another) and from there into a
// streaming texture, drawn at a whole-number scale, nearest-neighbour and
// centred on black. Presenting never waits for the screen's refresh: the
// game's own 31 ms clock sets the pace.
#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"

namespace {

constexpr int kDisplayWidth = 176;
constexpr int kDisplayHeight = 220;
constexpr int kDisplayRowBytes = kDisplayWidth * 2;

struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::unique_ptr<SDL_Renderer, RendererDeleter> renderer;
std::unique_ptr<SDL_Texture, TextureDeleter> texture;
std::array<uint16_t, kDisplayWidth * kDisplayHeight> displayPixels;
std::unique_ptr<std::FILE, FileCloser> frameLog;

void LogPresentation()
{
    if (!frameLog) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long us = static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
    std::fprintf(frameLog.get(), "%lld\n", us);
    std::fflush(frameLog.get());  // a watcher counts the lines while the game runs
}

}  // namespace

void SdlStartFrameLog()
{
    const char* path = std::getenv("PELKODOG_FRAME_LOG");
    if (path != nullptr && path[0] != '\0') frameLog.reset(std::fopen(path, "w"));
}

void SdlStopFrameLog()
{
    frameLog.reset();
}

void SdlReleaseDisplay()
{
    texture.reset();
    renderer.reset();
}

int PlatOpenDisplay(PlatWindow, uint32_t)
{
    // Always in the window: full screen is the player's choice (F11).
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return 0;
    SdlReleaseDisplay();
    renderer.reset(SDL_CreateRenderer(window, -1, 0));
    if (!renderer) return 0;
    SDL_RenderSetLogicalSize(renderer.get(), kDisplayWidth, kDisplayHeight);
    SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE);
    texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                    kDisplayWidth, kDisplayHeight));
    if (!texture) {
        renderer.reset();
        return 0;
    }
    displayPixels.fill(0);
    return 1;
}

int PlatCloseDisplay()
{
    const bool wasOpen = static_cast<bool>(renderer);
    SdlReleaseDisplay();
    return wasOpen ? 1 : 0;
}

PlatDisplayProperties PlatGetDisplayProperties()
{
    return PlatDisplayProperties{kDisplayWidth, kDisplayHeight, 2, kDisplayRowBytes, 16, 0};
}

void* PlatBeginDraw()
{
    return displayPixels.data();
}

int PlatEndDraw()
{
    SdlNotePresentation();
    if (!renderer || !texture) return 0;
    SDL_UpdateTexture(texture.get(), nullptr, displayPixels.data(), kDisplayRowBytes);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
    LogPresentation();
    return 1;
}
