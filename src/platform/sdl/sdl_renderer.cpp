/*
 * Carries a draw list either to the window's canvas or, when there is none, to an offscreen
 * surface, all through one shared Impl. Screenshots and pixel reads take the offscreen path even
 * while a window is open, so they leave the window's picture alone. The factory functions at the
 * end build the Impl in stages, fonts first, and hand back null at the first stage that fails.
 */
#include "platform/sdl/sdl_renderer.h"

#include "engine/log.h"
#include "platform/sdl/sdl_renderer_impl.h"

namespace platform::sdl {

SdlRenderer::Impl::~Impl() {
  // The window's textures go before the renderer that made them.
  windowCanvas.reset();
  if (windowRenderer) SDL_DestroyRenderer(windowRenderer);
}

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> _impl) noexcept : m_impl(std::move(_impl)) {}

// Defaulted here rather than in the header because unique_ptr can delete Impl only where its full
// definition is visible.
SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::Draw(const engine::DrawList& _list) {
  if (m_impl->windowCanvas) {
    m_impl->windowCanvas->Render(_list);
    SDL_RenderPresent(m_impl->windowRenderer);
    return;
  }
  std::string error;
  if (!m_impl->offscreen.Create(m_impl->fonts, &error)) {
    // A failed Create is tried again on each Draw, but the flag lets only the first failure reach
    // the log, not one line per frame.
    if (!m_impl->offscreenFailed) engine::Log::Error("the offscreen frame cannot be drawn: {}", error);
    m_impl->offscreenFailed = true;
    return;
  }
  m_impl->offscreen.Render(_list);
}

void SdlRenderer::DrawChanged(const engine::DrawList& _list, const std::vector<engine::Rect>* _parts) {
  if (!m_impl->windowCanvas || !_parts) {
    Draw(_list);
    return;
  }
  std::vector<SDL_Rect>& drawn = m_impl->drawnParts;
  // When RenderParts returns false the whole frame is drawn and presented instead, so the caller
  // need not retry.
  if (!m_impl->windowCanvas->RenderParts(_list, *_parts, &drawn)) {
    m_impl->windowCanvas->Render(_list);
    SDL_RenderPresent(m_impl->windowRenderer);
    return;
  }
  // The software renderer draws into the window's own surface: only the parts redrawn are sent
  // to the screen, not the whole surface.
  SDL_RenderFlush(m_impl->windowRenderer);
  SDL_Window* window = SDL_RenderGetWindow(m_impl->windowRenderer);
  if (drawn.empty()) return;
  // Without a window, or when SDL reports an error (non-zero), the full present takes over so the
  // redrawn parts still reach the screen.
  if (!window || SDL_UpdateWindowSurfaceRects(window, drawn.data(), static_cast<int>(drawn.size())) != 0)
    SDL_RenderPresent(m_impl->windowRenderer);
}

std::optional<engine::Rect> SdlRenderer::TextBox(const engine::DrawCommand& _c) {
  return m_impl->windowCanvas ? m_impl->windowCanvas->TextBox(_c) : std::nullopt;
}

std::optional<engine::Rect> SdlRenderer::CameraBox(const engine::DrawCommand& _c, const engine::CameraPass& _pass) const {
  return m_impl->windowCanvas ? m_impl->windowCanvas->CameraBox(_c, _pass) : std::nullopt;
}

bool SdlRenderer::SaveScreenshot(const engine::DrawList& _list, const std::string& _path, std::string* _error) {
  if (!m_impl->offscreen.Create(m_impl->fonts, _error)) return false;
  m_impl->offscreen.Render(_list);
  return m_impl->offscreen.SavePng(_path, _error);
}

bool SdlRenderer::ReadPixels(const engine::DrawList& _list, engine::Pixels& _out, std::string* _error) {
  if (!m_impl->offscreen.Create(m_impl->fonts, _error)) return false;
  m_impl->offscreen.Render(_list);
  return m_impl->offscreen.ReadPixels(_out, _error);
}

bool SdlRenderer::isOffscreen() const noexcept { return m_impl->windowCanvas == nullptr; }

RendererStats SdlRenderer::stats() const noexcept {
  RendererStats s;
  const Impl& impl = *m_impl;
  // The cast gives both list elements the same pointer type, which the braced list needs. Either
  // canvas may be null and is then skipped; the counters of the others are summed.
  for (const Canvas* c : {static_cast<const Canvas*>(impl.windowCanvas.get()), impl.offscreen.canvas()}) {
    if (!c) continue;
    s.textRendered += c->textRendered();
    s.textReused += c->textReused();
    s.textCached += c->textCached();
    s.spritesDecoded += c->spritesDecoded();
    s.spritesCached += c->spritesCached();
    s.layersDrawn += c->layersDrawn();
    s.shapesBaked += c->shapesBaked();
    s.shapesCached += c->shapesCached();
    s.textTinted += c->textTinted();
  }
  return s;
}

// Touches the window's canvas only; the offscreen one keeps its textures.
void SdlRenderer::DropCachedTextures() noexcept {
  if (m_impl->windowCanvas) m_impl->windowCanvas->DropTextures();
}

// Null `_fonts` means this machine's fonts are looked up. The font library is checked before the
// fonts.
std::unique_ptr<SdlRenderer::Impl> MakeRendererImpl(const FontFiles* _fonts, std::string* _error) {
  FontFiles files;
  if (_fonts)
    files = *_fonts;
  else if (!LocateFontFiles(files, _error))
    return nullptr;
  auto impl = std::make_unique<SdlRenderer::Impl>(std::move(files));
  if (!impl->ttf.ok()) {
    if (_error) *_error = impl->ttf.error();
    return nullptr;
  }
  if (!impl->fonts.Check(_error)) return nullptr;
  return impl;
}

// Takes ownership of `_renderer` at the call: it is destroyed here when the Impl cannot be made,
// otherwise by ~Impl, so the caller must not destroy it in either case.
std::unique_ptr<SdlRenderer> CreateWindowRenderer(SDL_Renderer* _renderer, std::string* _error) {
  auto impl = MakeRendererImpl(nullptr, _error);
  if (!impl) {
    SDL_DestroyRenderer(_renderer);
    return nullptr;
  }
  impl->windowRenderer = _renderer;
  impl->windowCanvas = std::make_unique<Canvas>(_renderer, impl->fonts);
  // The byte limit, 2 << 20 = 2,097,152, is set on the window's canvas here.
  impl->windowCanvas->SetTextBytes(SdlRenderer::TEXT_CACHE_BYTES);
  return std::make_unique<SdlRenderer>(std::move(impl));
}

}  // namespace platform::sdl
