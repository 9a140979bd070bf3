// SDL2_image, taken from the library on the first picture decoded or written (see
// engine/shared_library.h): a headless run that takes no screenshot never loads it, nor the image
// formats below it (TIFF, JPEG, WebP and theirs).
#pragma once

#include <SDL.h>

#include <string>

namespace platform::sdl {

// As IMG_Load_RW(_rw, 1): the stream is closed in every case. Null with SDL's error set when the
// picture or the library cannot be read.
[[nodiscard]] SDL_Surface* ImageLoad(SDL_RWops* _rw);
// As IMG_Load.
[[nodiscard]] SDL_Surface* ImageLoadFile(const char* _path);
// As IMG_SavePNG_RW(_surface, _rw, 1): 0 when written, otherwise -1 with SDL's error set.
[[nodiscard]] int ImageSavePng(SDL_Surface* _surface, SDL_RWops* _rw);
// The library's version; null with the reason in `_error` when it cannot be loaded.
[[nodiscard]] const SDL_version* ImageLinkedVersion(std::string* _error);

}  // namespace platform::sdl
