// The floors of the desktop figures: a window the size of the game's that
// only pumps its events every 31 ms, as the game's frames come (PELKO_FLOOR unset or "pump"), or
// one that also draws a whole changing picture into it each time ("draw").
// It is titled as the game is and logs each turn as the game logs its
// presentations (PELKODOG_FRAME_LOG), so that pelko_frame_bench and
// frame_pace.sh measure it as they measure the game.
#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long NowMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000LL + now.tv_nsec / 1000;
}

}  // namespace

int main(int, char**)
{
    const char* mode = std::getenv("PELKO_FLOOR");
    const bool draw = mode != nullptr && std::strcmp(mode, "draw") == 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "idle_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("Pelko-Dog", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 528, 660, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        std::fprintf(stderr, "idle_window: %s\n", SDL_GetError());
        return 1;
    }
    std::FILE* log = nullptr;
    if (const char* path = std::getenv("PELKODOG_FRAME_LOG")) log = std::fopen(path, "w");
    const long long periodUs = 31000;  // the game's frame
    long long next = NowMicroseconds();
    uint32_t turn = 0;
    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) running = false;
        if (draw) {
            SDL_Surface* surface = SDL_GetWindowSurface(window);
            if (surface != nullptr && surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
                for (int y = 0; y < surface->h; ++y) {
                    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(surface->pixels) +
                                                                static_cast<size_t>(y) * surface->pitch);
                    for (int x = 0; x < surface->w; ++x) row[x] = (static_cast<uint32_t>(x + y) + turn) * 2654435761u;
                }
                SDL_UnlockSurface(surface);
                SDL_UpdateWindowSurface(window);
            }
        }
        ++turn;
        if (log != nullptr) {
            std::fprintf(log, "%lld\n", NowMicroseconds());
            std::fflush(log);
        }
        next += periodUs;
        const long long wait = next - NowMicroseconds();
        if (wait > 0) SDL_Delay(static_cast<uint32_t>((wait + 999) / 1000));
    }
    if (log != nullptr) std::fclose(log);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
