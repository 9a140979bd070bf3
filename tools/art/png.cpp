#include "art/png.h"

#include <SDL.h>
#include <SDL_image.h>

#include <memory>
#include <mutex>
#include <vector>

namespace artgen {
namespace {

// An SDL stream that appends everything written to a string.
size_t AppendWrite(SDL_RWops* _rw, const void* _data, size_t _size, size_t _count) {
  auto* out = static_cast<std::string*>(_rw->hidden.unknown.data1);
  out->append(static_cast<const char*>(_data), _size * _count);
  return _count;
}

Sint64 NoSize(SDL_RWops*) { return -1; }
Sint64 NoSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
int CloseStream(SDL_RWops* _rw) {
  SDL_FreeRW(_rw);
  return 0;
}

}  // namespace

bool InitPng(std::string& _error) {
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0) {
    _error = std::string("SDL2_image has no PNG support: ") + IMG_GetError();
    return false;
  }
  return true;
}

std::string EncodePng(const Canvas& _canvas, std::string& _error) {
  std::vector<uint8_t> pixels = _canvas.ToRgba8();
  std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), _canvas.width(), _canvas.height(), 32, _canvas.width() * 4,
                                         SDL_PIXELFORMAT_RGBA32),
      &SDL_FreeSurface);
  if (!surface) {
    _error = std::string("cannot make an image surface: ") + SDL_GetError();
    return {};
  }
  std::string out;
  SDL_RWops* rw = SDL_AllocRW();
  if (rw == nullptr) {
    _error = std::string("cannot make a memory stream: ") + SDL_GetError();
    return {};
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = NoSize;
  rw->seek = NoSeek;
  rw->read = NoRead;
  rw->write = AppendWrite;
  rw->close = CloseStream;
  rw->hidden.unknown.data1 = &out;
  // SDL2_image promises nothing about calls from several threads at once, so the encoder runs
  // one image at a time; the drawing, by far the larger part, stays spread over the threads.
  static std::mutex encoding;
  const std::lock_guard<std::mutex> lock(encoding);
  if (IMG_SavePNG_RW(surface.get(), rw, 1) != 0) {
    _error = std::string("cannot encode a PNG: ") + IMG_GetError();
    return {};
  }
  return out;
}

}  // namespace artgen
