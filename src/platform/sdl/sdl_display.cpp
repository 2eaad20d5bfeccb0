// The direct display on the desktop: the game's frame goes into memory of
// our own (176 x 220 RGB565, rows one after another) and from there to the
// window at the largest whole-number scale that fits, nearest-neighbour and
// centred on black. Presenting never waits for the screen's refresh: the
// game's own 31 ms clock sets the pace.
//
// Two ways to the window, chosen when the display opens:
// - The window's own image (SDL's window surface: on X11 a shared-memory
//   image). The frame is scaled and converted to the image's format in one
//   pass, and only the frame's rectangle is sent; the black border is drawn
//   and sent again only when the image is new (the window was resized) or
//   the window was uncovered. No renderer and no GL are created at all.
//   This is the way without a GPU device, whatever SDL_RENDER_DRIVER says
//   (every GL there is a software one, costing a good part of a core), and
//   with SDL_RENDER_DRIVER=software.
// - With a GPU: SDL's renderer (SDL_RENDER_DRIVER chooses among them) and a
//   streaming 32-bit texture that the GPU scales. The frame is widened into
//   it by our own table, as for the window's image: SDL's own RGB565
//   conversion only shifts each channel, so white would come out as
//   (248, 252, 248) and no colour as the screenshots have it. Should that
//   renderer turn out to be a software GL after all, the window's image
//   takes over.
// - Where the window has no image of its own (SDL's Wayland driver keeps
//   none: only a renderer can put pixels on a Wayland window), the renderer
//   is taken whatever it is, a software GL included: a window that shows
//   the game slowly beats one that never maps.
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/common/recording.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_program.h"
#include "platform/sdl/sdl_sound.h"
#include "platform/sdl/sdl_startup.h"
#include "platform/sdl/sdl_window.h"

namespace {

constexpr int kDisplayRowBytes = kPictureWidth * 2;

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
bool surfaceOpen = false;  // the window's own image is the way to the screen
std::array<uint16_t, kPictureWidth * kPictureHeight> displayPixels;
std::unique_ptr<std::FILE, FileCloser> frameLog;

// The window's image as last drawn: a new one (or another format) needs its
// border cleared; an uncovered window needs the whole image sent again.
const SDL_Surface* knownSurface = nullptr;
int knownWidth = 0;
int knownHeight = 0;
uint32_t knownFormat = SDL_PIXELFORMAT_UNKNOWN;
bool sendWholeImage = true;
bool watchingEvents = false;
// Each RGB565 channel value in the image's 32-bit format, made when the
// format is new: a pixel is red | green | blue, 512 bytes that stay cached.
struct ColourParts {
    std::array<uint32_t, 32> red;
    std::array<uint32_t, 64> green;
    std::array<uint32_t, 32> blue;
};
ColourParts colourParts;

inline uint32_t Colour32(uint16_t pixel)
{
    return colourParts.red[pixel >> 11] | colourParts.green[(pixel >> 5) & 0x3F] | colourParts.blue[pixel & 0x1F];
}

// True when the machine has a GPU that a GL or Vulkan driver could use: a
// DRM device node (/dev/dri/renderD*, /dev/dri/card*) or NVIDIA's own. Only
// looks at the device files, so that no GL library is loaded to find out.
bool HasGpuDevice()
{
#ifdef __EMSCRIPTEN__
    return true;  // the browser's WebGL
#else
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    DIR* folder = opendir("/dev/dri");
    if (folder == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.compare(0, 7, "renderD") != 0 && name.compare(0, 4, "card") != 0) continue;
        if (access(("/dev/dri/" + name).c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
#endif
}

// A GL renderer is only cheap on a GPU: some machines have a device node but
// no driver for it, and SDL's GL then runs on llvmpipe or the like.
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

bool WantsRenderer()
{
    const char* driver = std::getenv("SDL_RENDER_DRIVER");
    if (driver != nullptr && SDL_strcasecmp(driver, "software") == 0) return false;
    return HasGpuDevice();
}

// Notes what makes the window's image need more than the frame's rectangle.
int WatchWindowEvents(void*, SDL_Event* event)
{
    if (event->type == SDL_WINDOWEVENT &&
        (event->window.event == SDL_WINDOWEVENT_EXPOSED || event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
         event->window.event == SDL_WINDOWEVENT_RESTORED))
        sendWholeImage = true;
    return 1;
}

void BuildColourParts(const SDL_PixelFormat* format);

// The frame widened to the texture's format, one frame's worth.
std::array<uint32_t, kPictureWidth * kPictureHeight> texturePixels;

bool OpenRenderer(SDL_Window* window, bool softwareGlWillDo)
{
    renderer.reset(SDL_CreateRenderer(window, -1, 0));
    if (!renderer) return false;
    if (!softwareGlWillDo && IsSoftwareGl(renderer.get())) {
        renderer.reset();
        return false;
    }
    SDL_RenderSetLogicalSize(renderer.get(), kPictureWidth, kPictureHeight);
    SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE);
    // Every renderer of SDL takes ARGB8888.
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    texture.reset(format == nullptr ? nullptr
                                    : SDL_CreateTexture(renderer.get(), format->format, SDL_TEXTUREACCESS_STREAMING,
                                                        kPictureWidth, kPictureHeight));
    if (!texture) {
        SDL_FreeFormat(format);
        renderer.reset();
        return false;
    }
    BuildColourParts(format);
    SDL_FreeFormat(format);
    return true;
}

bool OpenSurface(SDL_Window* window)
{
    // The window's own image, not a GL texture standing in for it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(window) == nullptr) return false;
    if (!watchingEvents) {
        SDL_AddEventWatch(WatchWindowEvents, nullptr);
        watchingEvents = true;
    }
    knownSurface = nullptr;
    sendWholeImage = true;
    surfaceOpen = true;
    return true;
}

// The colour of an RGB565 pixel with each channel widened to 8 bits by
// repeating its top bits (so that white stays white).
void WidenRgb565(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b)
{
    const unsigned red = (pixel >> 11) & 0x1F;
    const unsigned green = (pixel >> 5) & 0x3F;
    const unsigned blue = pixel & 0x1F;
    *r = static_cast<uint8_t>(red << 3 | red >> 2);
    *g = static_cast<uint8_t>(green << 2 | green >> 4);
    *b = static_cast<uint8_t>(blue << 3 | blue >> 2);
}

void BuildColourParts(const SDL_PixelFormat* format)
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    // SDL_MapRGB of a colour with one channel lit gives that channel's bits
    // (and the alpha bits, fully opaque, in every part).
    for (int red = 0; red < 32; ++red) {
        WidenRgb565(static_cast<uint16_t>(red << 11), &r, &g, &b);
        colourParts.red[red] = SDL_MapRGB(format, r, 0, 0);
    }
    for (int green = 0; green < 64; ++green) {
        WidenRgb565(static_cast<uint16_t>(green << 5), &r, &g, &b);
        colourParts.green[green] = SDL_MapRGB(format, 0, g, 0);
    }
    for (int blue = 0; blue < 32; ++blue) {
        WidenRgb565(static_cast<uint16_t>(blue), &r, &g, &b);
        colourParts.blue[blue] = SDL_MapRGB(format, 0, 0, b);
    }
}

// What the window's image shows now, as the RGB565 picture it was drawn
// from, so that only what changed is drawn again.
std::array<uint16_t, kPictureWidth * kPictureHeight> shownPixels;

// Converts and widens pixels first to last - 1 of a picture row into the
// first of its scale image rows, which the others then copy.
inline void ScaleSpan(const uint16_t* from, int first, int last, uint8_t* rowStart, int pitch, int scale)
{
    uint32_t* to = reinterpret_cast<uint32_t*>(rowStart) + first * scale;
    for (int x = first; x < last; ++x) {
        const uint32_t colour = Colour32(from[x]);
        for (int i = 0; i < scale; ++i) *to++ = colour;
    }
    const size_t bytes = static_cast<size_t>(last - first) * scale * 4;
    uint8_t* const spanStart = rowStart + static_cast<size_t>(first) * scale * 4;
    for (int i = 1; i < scale; ++i) std::memcpy(spanStart + static_cast<size_t>(i) * pitch, spanStart, bytes);
}

// The usual scales as constants, so that the compiler unrolls their loops.
void ScaleAnySpan(const uint16_t* from, int first, int last, uint8_t* rowStart, int pitch, int scale)
{
    switch (scale) {
    case 1: ScaleSpan(from, first, last, rowStart, pitch, 1); break;
    case 2: ScaleSpan(from, first, last, rowStart, pitch, 2); break;
    case 3: ScaleSpan(from, first, last, rowStart, pitch, 3); break;
    case 4: ScaleSpan(from, first, last, rowStart, pitch, 4); break;
    default: ScaleSpan(from, first, last, rowStart, pitch, scale); break;
    }
}

// Scales and converts picture into a 32-bit image in one pass, row by row
// and only the groups of eight pixels that differ from what the image shows
// (everything when whole). Returns the image rectangle that changed, empty
// when nothing did.
SDL_Rect ScaleInto32(const uint16_t* picture, SDL_Surface* surface, const SDL_Rect& place, int scale, bool whole)
{
    constexpr int kGroup = 8;
    static_assert(kPictureWidth % kGroup == 0, "whole groups");
    uint8_t* const pixels = static_cast<uint8_t*>(surface->pixels);
    int top = kPictureHeight;
    int bottom = -1;
    int left = kPictureWidth;
    int right = 0;
    for (int y = 0; y < kPictureHeight; ++y) {
        const uint16_t* from = picture + y * kPictureWidth;
        uint16_t* shown = shownPixels.data() + y * kPictureWidth;
        if (!whole && std::memcmp(from, shown, kDisplayRowBytes) == 0) continue;
        uint8_t* rowStart = pixels + static_cast<size_t>(place.y + y * scale) * surface->pitch + place.x * 4;
        for (int first = 0; first < kPictureWidth; first += kGroup) {
            if (!whole && std::memcmp(from + first, shown + first, kGroup * 2) == 0) continue;
            int last = first + kGroup;
            while (last < kPictureWidth && (whole || std::memcmp(from + last, shown + last, kGroup * 2) != 0))
                last += kGroup;
            ScaleAnySpan(from, first, last, rowStart, surface->pitch, scale);
            left = std::min(left, first);
            right = std::max(right, last);
            first = last;
        }
        std::memcpy(shown, from, kDisplayRowBytes);
        top = std::min(top, y);
        bottom = y;
    }
    if (bottom < 0) return SDL_Rect{0, 0, 0, 0};
    return SDL_Rect{place.x + left * scale, place.y + top * scale, (right - left) * scale, (bottom - top + 1) * scale};
}

// Any other image (a window smaller than the frame, or an image that is not
// 32-bit): SDL's own stretch from an RGB565 surface over the picture.
void ScaleWithSdl(const uint16_t* picture, SDL_Surface* surface, SDL_Rect place)
{
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint16_t*>(picture), kPictureWidth, kPictureHeight, 16, kDisplayRowBytes, SDL_PIXELFORMAT_RGB565);
    if (source == nullptr) return;
    SDL_BlitScaled(source, nullptr, surface, &place);
    SDL_FreeSurface(source);
}

// Puts a 176 x 220 RGB565 picture into the window's own image.
bool ShowOnSurface(const uint16_t* picture)
{
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return false;
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // a new one after a resize
    if (surface == nullptr) return false;
    const bool newImage = surface != knownSurface || surface->w != knownWidth || surface->h != knownHeight ||
                          surface->format->format != knownFormat;
    if (newImage) {
        knownSurface = surface;
        knownWidth = surface->w;
        knownHeight = surface->h;
        knownFormat = surface->format->format;
        if (surface->format->BytesPerPixel == 4) BuildColourParts(surface->format);
        sendWholeImage = true;
    }
    const int scale = std::max(1, std::min(surface->w / kPictureWidth, surface->h / kPictureHeight));
    SDL_Rect place{(surface->w - kPictureWidth * scale) / 2, (surface->h - kPictureHeight * scale) / 2,
                   kPictureWidth * scale, kPictureHeight * scale};
    const bool fits = place.x >= 0 && place.y >= 0;
    if (newImage || !fits) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_Rect changed = place;
    if (fits && surface->format->BytesPerPixel == 4) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
        changed = ScaleInto32(picture, surface, place, scale, newImage);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        ScaleWithSdl(picture, surface, place);
        knownSurface = nullptr;  // drawn by SDL: the next picture is drawn whole
        sendWholeImage = true;
    }
    if (sendWholeImage) {
        sendWholeImage = false;
        return SDL_UpdateWindowSurface(window) == 0;
    }
    if (changed.w == 0) return true;  // the window shows this picture already
    return SDL_UpdateWindowSurfaceRects(window, &changed, 1) == 0;
}

// A desktop scale that is not a whole number (a Wayland output at 1.5, say):
// SDL 2.26 cannot draw such a window at the screen's own pixels (it has no
// fractional scaling), so the compositor resamples what it draws and the
// picture cannot be sharp. Said once, with what keeps it sharp. While the
// window changes size (full screen and back) its size and the renderer's
// disagree for a frame or two, so only sizes that stayed for a while and
// give one scale across and down count.
void NoteFractionalScale()
{
    constexpr int kSettledPresentations = 8;
    static bool said = false;
    static int seen[4] = {0, 0, 0, 0};
    static int settled = 0;
    if (said) return;
    int sizes[4] = {0, 0, 0, 0};  // the window's width and height, the renderer's
    SDL_GetWindowSize(SdlWindow(), &sizes[0], &sizes[1]);
    if (SDL_GetRendererOutputSize(renderer.get(), &sizes[2], &sizes[3]) != 0 || sizes[0] <= 0 || sizes[1] <= 0) return;
    settled = std::equal(sizes, sizes + 4, seen) ? settled + 1 : 0;
    std::copy(sizes, sizes + 4, seen);
    if (settled < kSettledPresentations) return;
    if (sizes[2] % sizes[0] == 0 && sizes[3] % sizes[1] == 0) return;
    const double across = static_cast<double>(sizes[2]) / sizes[0];
    const double down = static_cast<double>(sizes[3]) / sizes[1];
    if (across <= 1.0 || across - down > 0.01 || down - across > 0.01) return;
    said = true;
    char scale[16];
    std::snprintf(scale, sizeof scale, "%.2g", across);
    PlatReport(std::string("the desktop scales the window by ") + scale +
               ", not a whole number: the compositor resamples the picture, which cannot be sharp; a desktop "
               "scale of 1 or 2 keeps it sharp");
}

// Puts a 176 x 220 RGB565 picture on the screen through the renderer.
bool ShowWithRenderer(const uint16_t* picture)
{
    NoteFractionalScale();
    for (size_t i = 0; i < texturePixels.size(); ++i) texturePixels[i] = Colour32(picture[i]);
    if (SDL_UpdateTexture(texture.get(), nullptr, texturePixels.data(), kPictureWidth * 4) != 0) return false;
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());  // the GPU's buffers hold nothing once presented
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer.get());
    return true;
}

// Puts a 176 x 220 RGB565 picture on the screen the way the display opened.
bool ShowPicture(const uint16_t* picture)
{
    if (renderer && texture) return ShowWithRenderer(picture);
    if (surfaceOpen) return ShowOnSurface(picture);
    return false;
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
    surfaceOpen = false;
    knownSurface = nullptr;
    if (watchingEvents) {
        SDL_DelEventWatch(WatchWindowEvents, nullptr);
        watchingEvents = false;
    }
}

int PlatOpenDisplay(PlatWindow, uint32_t)
{
    // Always in the window: full screen is the player's choice (F11).
    SDL_Window* window = SdlWindow();
    if (window == nullptr) return 0;
    SdlReleaseDisplay();
    if (!(WantsRenderer() && OpenRenderer(window, false)) && !OpenSurface(window) && !OpenRenderer(window, true)) {
        // A window that never shows a picture must not pass for a game running.
        PlatReport(std::string("cannot draw in the window: ") + SDL_GetError());
        return 0;
    }
    displayPixels.fill(0);
    return 1;
}

int PlatCloseDisplay()
{
    const bool wasOpen = static_cast<bool>(renderer) || surfaceOpen;
    SdlReleaseDisplay();
    return wasOpen ? 1 : 0;
}

bool PlatPictureWanted()
{
    return true;  // the window shows every frame
}

PlatDisplayProperties PlatGetDisplayProperties()
{
    return PlatDisplayProperties{kPictureWidth, kPictureHeight, 2, kDisplayRowBytes, 16, 0};
}

void* PlatBeginDraw()
{
    return displayPixels.data();
}

// Shows picture, counted and logged as a presentation (the pause picture's
// count too, for the diagnostics). 1 when it reached the window.
static int ShowCounted(const uint16_t* picture)
{
    SdlNotePresentation();
    if (!ShowPicture(picture)) return 0;
    LogPresentation();
    return 1;
}

int PlatEndDraw()
{
    // The game's own frame, before anything is drawn over it: a recording
    // counts and hashes these presentations only.
    // The program records it, and may show a copy with a notice over it,
    // never drawn into the frame itself.
    SdlProgramEvent event{kProgramPresenting};
    event.picture = displayPixels.data();
    SdlTellProgram(&event);
    const int shown = ShowCounted(event.picture);
    // The sound device opens once the first menu frame is on the screen, not
    // before it: probing the devices (PulseAudio, ALSA) takes a while, and
    // nothing sounds before the player's first key.
    static long gamePresentations = 0;
    if (gamePresentations++ == kFirstFramePresentation) SdlOpenAudio();
    return shown;
}

// --- The backend's own pictures ---------------------------------------------
// The pause picture takes the game's way to the screen, but leaves the
// game's frame in place, for screenshots and for the next pause, and is no
// frame of a recording.

const uint16_t* SdlGameFramePixels()
{
    return displayPixels.data();
}

void SdlPresentPicture(const uint16_t* picture)
{
    ShowCounted(picture);
}

bool SdlWindowPointToPicture(int x, int y, int* pictureX, int* pictureY)
{
    // A renderer with a logical size hands out mouse points of the picture
    // already; the window's own image is the frame enlarged and centred.
    if (renderer) {
        *pictureX = x;
        *pictureY = y;
    } else {
        SDL_Window* window = SdlWindow();
        if (window == nullptr) return false;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window, &width, &height);
        const int scale = std::max(1, std::min(width / kPictureWidth, height / kPictureHeight));
        const int left = (width - kPictureWidth * scale) / 2;
        const int top = (height - kPictureHeight * scale) / 2;
        if (x < left || y < top) return false;
        *pictureX = (x - left) / scale;
        *pictureY = (y - top) / scale;
    }
    return *pictureX >= 0 && *pictureY >= 0 && *pictureX < kPictureWidth && *pictureY < kPictureHeight;
}
