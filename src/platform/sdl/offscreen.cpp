#include "platform/sdl/offscreen.h"

#include "platform/sdl/sdl_renderer_impl.h"

namespace platform::sdl {

std::unique_ptr<SdlRenderer> CreateOffscreenSdlRenderer(std::string* _error, const FontFiles* _fonts) {
  // No SDL_Init: a surface, a software renderer, the font library and the PNG writer need
  // none of SDL's subsystems, so this works on a machine with no display at all. The fonts are
  // checked now; the surface and its canvas are made by the first draw, screenshot or read of
  // the pixels, as a headless run that takes none never needs them.
  auto impl = MakeRendererImpl(_fonts, _error);
  if (!impl) return nullptr;
  return std::make_unique<SdlRenderer>(std::move(impl));
}

std::unique_ptr<engine::RenderBackend> CreateOffscreenRenderer(std::string* _error) { return CreateOffscreenSdlRenderer(_error); }

}  // namespace platform::sdl
