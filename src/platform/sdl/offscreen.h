// A renderer with no window: draws onto a 720 x 1280 surface and writes screenshots as PNG.
// Needs neither a display nor SDL's video subsystem, so the headless game can use it for
// `screenshot FILE` on any machine that has the fonts.
#pragma once

#include <memory>
#include <string>

#include "engine/draw_list.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {

// The offscreen renderer, or null with the reason (a missing font, no memory).
[[nodiscard]] std::unique_ptr<engine::RenderBackend> CreateOffscreenRenderer(std::string* _error);

// The same with its concrete type; `_fonts` replaces the font lookup when given.
[[nodiscard]] std::unique_ptr<SdlRenderer> CreateOffscreenSdlRenderer(std::string* _error, const FontFiles* _fonts = nullptr);

}  // namespace platform::sdl
