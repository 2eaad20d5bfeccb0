// The direct display on the desktop: the game's frame goes into memory of
// our own (176 x 220 RGB565, rows one after another) and from there into a
// streaming texture, drawn at a whole-number scale, nearest-neighbour and
// centred on black. The texture is 32-bit, the format of the desktop's
// windows: the software renderer then only stretches, never converts. Presenting never waits for the screen's refresh:
// the game's own 31 ms clock sets the pace.
#include <time.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/platform.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_record.h"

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

// A GL renderer is only cheap on a GPU. On a software GL (llvmpipe and the
// like: virtual machines, Xvfb) drawing one textured quad costs a good part
// of a core, while SDL's own software renderer blitting into the window's
// shared-memory image costs almost nothing.
bool IsSoftwareGl(SDL_Renderer* candidate)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(candidate, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    typedef const unsigned char* (*GetStringFunction)(unsigned int);
    const GetStringFunction getString = reinterpret_cast<GetStringFunction>(SDL_GL_GetProcAddress("glGetString"));
    if (getString == nullptr) return false;
    constexpr unsigned kGlRenderer = 0x1F01;
    const char* name = reinterpret_cast<const char*>(getString(kGlRenderer));
    if (name == nullptr) return false;
    for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, software) != nullptr) return true;
    return false;
}

// The renderer for the window: SDL's choice (or the user's, through
// SDL_RENDER_DRIVER), unless that is a GL without a GPU behind it.
SDL_Renderer* CreateRenderer(SDL_Window* window)
{
    SDL_Renderer* chosen = SDL_CreateRenderer(window, -1, 0);
    if (chosen == nullptr || std::getenv("SDL_RENDER_DRIVER") != nullptr || !IsSoftwareGl(chosen)) return chosen;
    SDL_DestroyRenderer(chosen);
    // The window's own image, not a GL texture standing in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    chosen = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    return chosen != nullptr ? chosen : SDL_CreateRenderer(window, -1, 0);
}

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
    renderer.reset(CreateRenderer(window));
    if (!renderer) return 0;
    SDL_RenderSetLogicalSize(renderer.get(), kDisplayWidth, kDisplayHeight);
    SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE);
    texture.reset(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kDisplayWidth,
                                    kDisplayHeight));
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
    SdlRecordPresented(displayPixels.data());  // the game's own frame, before anything is drawn over it
    if (!renderer || !texture) return 0;
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture.get(), nullptr, &texels, &pitch) != 0) return 0;
    const uint16_t* from = displayPixels.data();
    for (int y = 0; y < kDisplayHeight; ++y) {
        uint32_t* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + y * pitch);
        for (int x = 0; x < kDisplayWidth; ++x) {
            const uint32_t p = *from++;
            const uint32_t r = (p >> 11) & 0x1F;
            const uint32_t g = (p >> 5) & 0x3F;
            const uint32_t b = p & 0x1F;
            to[x] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
        }
    }
    SDL_UnlockTexture(texture.get());
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
    LogPresentation();
    return 1;
}

// --- The backend's own pictures ---------------------------------------------
// The pause picture takes the game's way to the screen; the game's frame is
// put back at once, for screenshots and for the next pause.

const uint16_t* SdlGameFramePixels()
{
    return displayPixels.data();
}

void SdlPresentPicture(const uint16_t* picture)
{
    const std::array<uint16_t, kDisplayWidth * kDisplayHeight> gameFrame = displayPixels;
    std::memcpy(displayPixels.data(), picture, sizeof displayPixels);
    PlatEndDraw();
    displayPixels = gameFrame;
}
