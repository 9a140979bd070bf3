// Draws the engine's DrawList with SDL2's 2D renderer and SDL2_ttf.
//
// One SdlRenderer draws either into the window of an SdlPlatform (letterboxed, bars in the
// sleep-background navy) or, made by `CreateOffscreenSdlRenderer`, onto a 720 x 1280 surface
// with no window and no video subsystem. Screenshots are always drawn offscreen at the logical
// size, so they look the same whatever the window's size and need no display.
//
// What each command becomes:
// - RECT: a filled rectangle, alpha-blended; round corners when `cornerRadius` > 0; a vertical
//   gradient from `color` to `colorBottom` when `gradient`; turned by `rotation` degrees.
// - IMAGE with a `spriteRef`: the sprite's rectangle of its texture, stretched over the rect,
//   tinted by `color` (red, green, blue and opacity multiply the picture's) and turned by
//   `rotation`. A sprite with a `border` is nine-sliced: its corners keep their pixel size (in
//   logical pixels; shrunk together only when the rect is too small for them), its edges
//   stretch along one side and its centre both ways. When `filled`, only the part given by
//   `fillAmount` shows: from the left (HORIZONTAL), from the bottom (VERTICAL) or clockwise
//   from the top (RADIAL360), cutting the picture rather than squeezing it. A texture's PNG is
//   decoded once, on its first draw, and kept per renderer while the texture lives (at most
//   SPRITE_TEXTURE_CAPACITY at once, least recently drawn go first); one that cannot be decoded
//   is logged once and drawn as the placeholder below.
// - IMAGE without a sprite: a rounded rectangle in its colour, filled the same way.
// - TEXT: DejaVu Sans (or Bold) at `fontSize` logical pixels, wrapped at the rect's width and
//   at '\n', aligned left / centre / right by `align`, centred vertically in the rect. Rendered
//   lines are kept (least recently used go first) so a still screen does not lay out text again.
// - LAYER_BEGIN .. LAYER_END: the commands between are drawn into an offscreen texture the size
//   of the layer's rect (SDL_SetRenderTarget), which is then composited where the rect is,
//   tinted and faded by the LAYER_END colour as one picture. Layers nest.
//
// The software renderer (screenshots, and windows without a GPU) draws at the output's own
// size; round corners are smoothed over about a pixel, straight edges fall on whole pixels, and
// screenshots are opaque.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/draw_list.h"

namespace platform::sdl {

// The two font files the renderer uses.
struct FontFiles {
  std::string regular;  // DejaVu Sans
  std::string bold;     // DejaVu Sans Bold
};

// Where the DejaVu faces are looked for.
struct FontSources {
  // The file fontconfig matches to a pattern ("" when it cannot say).
  std::function<std::string(const std::string& _pattern)> fontconfig;
  // Searched in order when fontconfig names no DejaVu file.
  std::vector<std::string> folders;
};

// This machine's: fontconfig, then Debian's folder (fonts-dejavu-core) and other distributions'.
[[nodiscard]] FontSources SystemFontSources();

// Finds DejaVu Sans and DejaVu Sans Bold: what fontconfig names (only the DejaVu files
// themselves, never a substitute; the bold face is looked for beside the regular one before
// fontconfig is asked again), else the folders. False with a message naming the missing face,
// where it was looked for and the package that has it.
[[nodiscard]] bool LocateFontFilesIn(const FontSources& _sources, FontFiles& _out, std::string* _error);
// The same with this machine's sources, looked up once per process (fontconfig reads its whole
// configuration, far too slow to repeat); waits for a lookup StartFontLookup began.
[[nodiscard]] bool LocateFontFiles(FontFiles& _out, std::string* _error);
// Begins that lookup on a thread of its own, so that it runs while the program does its other
// start-up work; LocateFontFiles takes its answer.
void StartFontLookup();

// What the renderer's caches did, for checks and tuning.
struct RendererStats {
  uint64_t textRendered = 0;    // text images laid out and rasterised
  uint64_t textReused = 0;      // draws served from the cache
  size_t textCached = 0;        // text images held now
  uint64_t spritesDecoded = 0;  // sprite textures decoded from their PNG
  size_t spritesCached = 0;     // decoded sprite textures held now
  uint64_t layersDrawn = 0;     // layers composited from an offscreen texture
  uint64_t shapesBaked = 0;     // flat shapes drawn into a texture of their own (software renderer)
  size_t shapesCached = 0;      // such textures held now
  uint64_t textTinted = 0;      // text images copied into a colour (software renderer)
};

class SdlRenderer final : public engine::RenderBackend {
 public:
  // How many text images are kept, and how many bytes of pixels a window's may take together,
  // before the least recently used one goes (for the bytes, only one drawn in neither this frame
  // nor the last).
  static constexpr size_t TEXT_CACHE_CAPACITY = 256;
  static constexpr size_t TEXT_CACHE_BYTES = size_t{2} << 20;
  // How many decoded sprite textures are kept before the least recently drawn one goes.
  static constexpr size_t SPRITE_TEXTURE_CAPACITY = 64;
  // How many baked shape textures the software renderer keeps, and how many bytes of pixels
  // they may take together, before the least recently drawn go.
  static constexpr size_t SHAPE_CACHE_CAPACITY = 128;
  // A shape larger than the largest kept is drawn as triangles instead. The budget may be below
  // the largest: such a shape is then kept alone, drawn the same way as when it fitted beside
  // others. The software window's budget is the larger of this and SHAPE_CACHE_SCREENS output
  // screens of pixels, so a screen's own shapes stay kept at any window size (a large shape's
  // texture keeps only a band of its middle, so a screen's shapes take a fraction of a screen).
  static constexpr size_t SHAPE_CACHE_BYTES = size_t{8} << 20;
  static constexpr size_t SHAPE_CACHE_SCREENS = 1;
  static constexpr size_t SHAPE_CACHE_LARGEST_BYTES = size_t{12} << 20;
  // Software renderer: sprites drawn scaled, kept at their size in the output.
  static constexpr size_t SCALED_SPRITE_BYTES = size_t{24} << 20;
  // Software renderer: a picture of more than this many bytes decoded is kept in the parts its
  // drawn sprites show (a screen shows one or two of the atlas of habitat panels).
  static constexpr size_t PIECED_TEXTURE_BYTES = size_t{4} << 20;

  // Built only by the platform and the offscreen factory; `Impl` is private to this folder.
  struct Impl;
  explicit SdlRenderer(std::unique_ptr<Impl> _impl) noexcept;
  ~SdlRenderer() override;
  SdlRenderer(const SdlRenderer&) = delete;
  SdlRenderer& operator=(const SdlRenderer&) = delete;

  // Draws a frame: into the window and shows it, or onto the offscreen surface.
  void Draw(const engine::DrawList& _list) override;
  // Draws a frame into the window and shows it, redrawing only `_parts` of the logical screen
  // (engine::ShownFrame::ChangedParts) over the last frame when the window keeps its picture
  // (the software renderer); the whole frame otherwise and when `_parts` is null.
  void DrawChanged(const engine::DrawList& _list, const std::vector<engine::Rect>* _parts);
  // Where the window draws an upright text command's picture, for a part that holds a changed
  // text (engine::ShownFrame::ChangedPart); empty when it cannot say.
  [[nodiscard]] std::optional<engine::Rect> TextBox(const engine::DrawCommand& _c);
  // Where a camera command may draw, for a part that holds a changed camera
  // (engine::ShownFrame::ChangedPart); empty when it cannot say.
  [[nodiscard]] std::optional<engine::Rect> CameraBox(const engine::DrawCommand& _c, const engine::CameraPass& _pass) const;
  // Draws the frame offscreen at 720 x 1280 and writes it as PNG.
  bool SaveScreenshot(const engine::DrawList& _list, const std::string& _path, std::string* _error) override;
  bool ReadPixels(const engine::DrawList& _list, engine::Pixels& _out, std::string* _error) override;

  [[nodiscard]] bool isOffscreen() const noexcept;
  [[nodiscard]] RendererStats stats() const noexcept;
  // Forgets every cached text image and sprite texture (the graphics device lost its textures).
  void DropCachedTextures() noexcept;

 private:
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::sdl
