#include "platform/sdl/image_library.h"

#include <SDL_image.h>

#ifndef __EMSCRIPTEN__
#include "engine/shared_library.h"
#endif

namespace platform::sdl {
namespace {

struct ImageLibrary {
  decltype(&::IMG_Load_RW) Load_RW = nullptr;
  decltype(&::IMG_Load) Load = nullptr;
  decltype(&::IMG_SavePNG_RW) SavePNG_RW = nullptr;
  decltype(&::IMG_Linked_Version) Linked_Version = nullptr;
  std::string error;  // empty when every function was found
};

const ImageLibrary& Image() {
  static const ImageLibrary s_library = [] {
    ImageLibrary i;
#ifdef __EMSCRIPTEN__
    // One module: the library is linked in.
    i.Load_RW = &::IMG_Load_RW;
    i.Load = &::IMG_Load;
    i.SavePNG_RW = &::IMG_SavePNG_RW;
    i.Linked_Version = &::IMG_Linked_Version;
#else
    // Kept open for the process, as the pictures' codecs may be in use until the end.
    engine::SharedLibrary library("libSDL2_image-2.0.so.0");
    library.KeepOpen();
    library.Bind(i.Load_RW, "IMG_Load_RW");
    library.Bind(i.Load, "IMG_Load");
    library.Bind(i.SavePNG_RW, "IMG_SavePNG_RW");
    library.Bind(i.Linked_Version, "IMG_Linked_Version");
    if (!library.ok()) i.error = "the image library cannot be used: " + library.error();
#endif
    return i;
  }();
  return s_library;
}

// Null with SDL's error set to the reason when the library is missing.
const ImageLibrary* Usable() {
  const ImageLibrary& image = Image();
  if (image.error.empty()) return &image;
  SDL_SetError("%s", image.error.c_str());
  return nullptr;
}

}  // namespace

SDL_Surface* ImageLoad(SDL_RWops* _rw) {
  const ImageLibrary* image = Usable();
  if (!image) {
    if (_rw) SDL_RWclose(_rw);
    return nullptr;
  }
  return image->Load_RW(_rw, 1);
}

SDL_Surface* ImageLoadFile(const char* _path) {
  const ImageLibrary* image = Usable();
  return image ? image->Load(_path) : nullptr;
}

int ImageSavePng(SDL_Surface* _surface, SDL_RWops* _rw) {
  const ImageLibrary* image = Usable();
  if (!image) {
    if (_rw) SDL_RWclose(_rw);
    return -1;
  }
  return image->SavePNG_RW(_surface, _rw, 1);
}

const SDL_version* ImageLinkedVersion(std::string* _error) {
  const ImageLibrary& image = Image();
  if (!image.error.empty()) {
    if (_error) *_error = image.error;
    return nullptr;
  }
  return image.Linked_Version();
}

}  // namespace platform::sdl
