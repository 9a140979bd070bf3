// Inside the SDL layer only: what an SdlRenderer holds, and how the platform builds one.
#pragma once

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/canvas.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {

struct SdlRenderer::Impl {
  // Declared first so that it ends last, after every font is closed.
  TtfSession ttf;
  FontLibrary fonts;
  // The window's renderer (owned) and its canvas; both null for an offscreen renderer.
  SDL_Renderer* windowRenderer = nullptr;
  std::unique_ptr<Canvas> windowCanvas;
  // Screenshots, and every frame of an offscreen renderer; made on first use.
  OffscreenTarget offscreen;
  bool offscreenFailed = false;  // the target could not be made; said once
  std::vector<SDL_Rect> drawnParts;  // a frame's parts redrawn in the window, kept for its storage

  explicit Impl(FontFiles _files) : fonts(std::move(_files)) {}
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
};

// The fonts and their library, checked: without them no renderer is worth having. `_fonts`
// replaces the font lookup when given.
[[nodiscard]] std::unique_ptr<SdlRenderer::Impl> MakeRendererImpl(const FontFiles* _fonts, std::string* _error);

// A renderer drawing into a window through `_renderer`, which it takes over (and destroys).
// On failure the SDL renderer is destroyed too and null comes back with the reason.
[[nodiscard]] std::unique_ptr<SdlRenderer> CreateWindowRenderer(SDL_Renderer* _renderer, std::string* _error);

}  // namespace platform::sdl
