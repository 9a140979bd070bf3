// The offscreen target: the canvas drawing onto a surface of its own, for screenshots and for
// reading the frame's pixels.
#include "platform/sdl/canvas.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "platform/sdl/image_library.h"

namespace platform::sdl {

// ---------------------------------------------------------------------------------------------
// OffscreenTarget

OffscreenTarget::~OffscreenTarget() {
  m_canvas.reset();
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  if (m_surface) SDL_FreeSurface(m_surface);
}

bool OffscreenTarget::Create(FontLibrary& _fonts, std::string* _error) {
  if (m_canvas) return true;
  const int w = static_cast<int>(engine::LOGICAL_SCREEN_WIDTH);
  const int h = static_cast<int>(engine::LOGICAL_SCREEN_HEIGHT);
  // No opacity of its own: a screen is opaque, and blending cannot wear it down. The channel
  // order is the one the baked textures are made for.
  m_surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  if (!m_surface) {
    if (_error) *_error = std::string("the offscreen surface cannot be made: ") + SDL_GetError();
    return false;
  }
  m_renderer = SDL_CreateSoftwareRenderer(m_surface);
  if (!m_renderer) {
    if (_error) *_error = std::string("the offscreen renderer cannot be made: ") + SDL_GetError();
    return false;
  }
  m_canvas = std::make_unique<Canvas>(m_renderer, _fonts);
  return true;
}

void OffscreenTarget::Render(const engine::DrawList& _list) {
  if (!m_canvas) return;
  m_canvas->Render(_list);
  // The software renderer queues its work; the surface holds the frame only after a flush.
  SDL_RenderFlush(m_renderer);
}

namespace {

// An SDL stream that appends what is written to a text in memory, so that the PNG is whole
// before any of it goes to the file, and the file's own write errors are seen.
SDL_RWops* MemoryWriter(std::string& _out) {
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) return nullptr;
  rw->hidden.unknown.data1 = &_out;
  rw->size = [](SDL_RWops* _rw) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(_rw->hidden.unknown.data1)->size());
  };
  rw->seek = [](SDL_RWops* _rw, Sint64, int) -> Sint64 {
    return static_cast<Sint64>(static_cast<std::string*>(_rw->hidden.unknown.data1)->size());
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* _rw, const void* _data, size_t _size, size_t _count) -> size_t {
    static_cast<std::string*>(_rw->hidden.unknown.data1)->append(static_cast<const char*>(_data), _size * _count);
    return _count;
  };
  rw->close = [](SDL_RWops* _rw) -> int {
    SDL_FreeRW(_rw);
    return 0;
  };
  return rw;
}

}  // namespace

bool OffscreenTarget::SavePng(const std::string& _path, std::string* _error) {
  if (!m_surface) {
    if (_error) *_error = "nothing to save: the offscreen surface was not made";
    return false;
  }
  std::string png;
  SDL_RWops* rw = MemoryWriter(png);
  if (!rw || ImageSavePng(m_surface, rw) != 0 || png.empty()) {
    if (_error) *_error = "the screenshot '" + _path + "' cannot be encoded: " + SDL_GetError();
    return false;
  }
  std::string error;
  if (!engine::WriteWholeFile(_path, png, &error)) {
    if (_error) *_error = "the screenshot cannot be written: " + error;
    return false;
  }
  return true;
}

bool OffscreenTarget::ReadPixels(engine::Pixels& _out, std::string* _error) const {
  if (!m_surface) {
    if (_error) *_error = "nothing to read: the offscreen surface was not made";
    return false;
  }
  // The surface's own format has no alpha of its own; the frame is opaque, handed out as RGBA.
  _out.width = m_surface->w;
  _out.height = m_surface->h;
  _out.rgba.resize(static_cast<size_t>(m_surface->w) * static_cast<size_t>(m_surface->h) * 4);
  if (SDL_ConvertPixels(m_surface->w, m_surface->h, m_surface->format->format, m_surface->pixels, m_surface->pitch,
                        SDL_PIXELFORMAT_RGBA32, _out.rgba.data(), m_surface->w * 4) != 0) {
    if (_error) *_error = std::string("the frame's pixels cannot be converted: ") + SDL_GetError();
    return false;
  }
  return true;
}

}  // namespace platform::sdl
