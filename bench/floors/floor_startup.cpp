// The floor of the headless start: what no start can skip on this machine, as a process of its
// own. SDL's video subsystem comes up, the font library opens the two DejaVu faces, and every
// file of the data folder is read whole; then one line on standard error marks the moment, as
// the game's home scene marks its first frame that takes input.
//
//   nappet_floor_startup DATA_DIR [REGULAR_FACE BOLD_FACE]
//
// The faces default to Debian's files; the benchmark passes the files the game itself finds, so
// both open the same ones.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: nappet_floor_startup DATA_DIR [REGULAR_FACE BOLD_FACE]\n");
    return 2;
  }
  const char* regular = argc == 4 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  const char* bold = argc == 4 ? argv[3] : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "floor: SDL video: %s\n", SDL_GetError());
    return 1;
  }
  if (TTF_Init() != 0) {
    std::fprintf(stderr, "floor: fonts: %s\n", TTF_GetError());
    return 1;
  }
  for (const char* face : {regular, bold}) {
    TTF_Font* font = TTF_OpenFont(face, 26);
    if (!font) {
      std::fprintf(stderr, "floor: %s: %s\n", face, TTF_GetError());
      return 1;
    }
    TTF_CloseFont(font);
  }
  size_t bytes = 0;
  size_t files = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1], ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes += content.size();
    ++files;
  }
  std::fprintf(stderr, "floor: ready (%zu files, %zu bytes)\n", files, bytes);
  TTF_Quit();
  SDL_Quit();
  return 0;
}
