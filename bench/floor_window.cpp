// The floor of the windowed figures: the least an SDL program with a window pays for the same
// job. It opens a window of the given size with SDL's software renderer, draws and presents one
// frame (again whenever the window is exposed or resized), and then wakes 60 times a second in
// SDL's event wait, as a game clock does, until it is told to quit (SIGTERM or the window's close).
//
//   nappet_floor_window WIDTH HEIGHT
//
// Writes "floor window: presented" to standard error once the first frame is shown.
#include <SDL.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t s_quit = 0;
void OnSignal(int) { s_quit = 1; }

void DrawFrame(SDL_Renderer* _renderer) {
  SDL_SetRenderDrawColor(_renderer, 0xFF, 0xE8, 0xF0, 0xFF);
  SDL_RenderClear(_renderer);
  SDL_RenderPresent(_renderer);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: nappet_floor_window WIDTH HEIGHT\n");
    return 2;
  }
  const int width = std::atoi(argv[1]);
  const int height = std::atoi(argv[2]);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "floor window: %s\n", SDL_GetError());
    return 1;
  }
  DrawFrame(renderer);
  std::fprintf(stderr, "floor window: presented\n");
  std::fflush(stderr);
  bool running = true;
  while (running && !s_quit) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 1000 / 60) == 0) continue;
    do {
      if (e.type == SDL_QUIT) running = false;
      if (e.type == SDL_WINDOWEVENT &&
          (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        DrawFrame(renderer);
      }
    } while (SDL_PollEvent(&e));
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
