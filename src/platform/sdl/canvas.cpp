// Index:
//   [canvas]           the text cache's keys, the textures kept per frame, drawing a whole list
//   [layers]           layer textures, opening and closing layers, shapes through the shape cache
//   [meshes and text]  batched triangles, text rendered once and tinted per colour
//   [sprites]          decoded textures, sprite copies, nine-slice interiors
// The software renderer's fast paths are in canvas_software.cpp, the offscreen target in
// offscreen_target.cpp.
#include "platform/sdl/canvas.h"


#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/files.h"
#include "engine/log.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/outline.h"
#include "platform/sdl/png_rows.h"

namespace platform::sdl {
namespace {

using engine::Color;
using engine::DrawCommand;
using engine::Vec2;

Color Lerp(const Color& _a, const Color& _b, float _t) noexcept {
  return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, _a.a + (_b.a - _a.a) * _t};
}

// One cell of a sprite drawn on screen: where it goes (logical pixels) and the part of the
// texture it shows (texture pixels).
struct SpriteCell {
  engine::Rect dst;
  engine::Rect src;
};

// The sprite's cells over `_dst`: one, or nine when it has a border. Corners keep their size
// unless the rect is too small for two of them, when each pair shrinks in proportion.
int SpriteCells(const engine::Sprite& _sprite, const engine::Rect& _dst, SpriteCell (&_out)[9]) {
  const engine::Rect& s = _sprite.rect();
  const engine::Rect& b = _sprite.border();
  if (b.x <= 0.0f && b.y <= 0.0f && b.w <= 0.0f && b.h <= 0.0f) {
    _out[0] = {_dst, s};
    return 1;
  }
  const auto fit = [](float _first, float _second, float _room) {
    const float total = _first + _second;
    const float k = total > _room && total > 0.0f ? _room / total : 1.0f;
    return std::pair{_first * k, _second * k};
  };
  const auto [left, right] = fit(b.x, b.w, _dst.w);
  const auto [top, bottom] = fit(b.y, b.h, _dst.h);
  const float dx[4] = {_dst.x, _dst.x + left, _dst.x + _dst.w - right, _dst.x + _dst.w};
  const float dy[4] = {_dst.y, _dst.y + top, _dst.y + _dst.h - bottom, _dst.y + _dst.h};
  const float sx[4] = {s.x, s.x + b.x, s.x + s.w - b.w, s.x + s.w};
  const float sy[4] = {s.y, s.y + b.y, s.y + s.h - b.h, s.y + s.h};
  int n = 0;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const engine::Rect d{dx[col], dy[row], dx[col + 1] - dx[col], dy[row + 1] - dy[row]};
      const engine::Rect t{sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]};
      if (d.w > 0.0f && d.h > 0.0f && t.w > 0.0f && t.h > 0.0f) _out[n++] = {d, t};
    }
  }
  return n;
}

// A texture coordinate across a whole picture of `_size` texels turned into one across its piece
// that starts at texel `_at` and is `_length` long. SDL's software renderer takes the texel at
// (int)(u * size): the piece's coordinate leads it to the same texel of the picture, in the
// middle of it, whatever the rounding.
float PieceCoordinate(float _u, int _size, int _at, int _length) noexcept {
  const float texel = _u * static_cast<float>(_size);
  const int inPiece = static_cast<int>(texel) - _at;
  if (inPiece >= _length) return 1.0f;
  return (static_cast<float>(std::max(0, inPiece)) + 0.5f) / static_cast<float>(_length);
}

// Where a text's image of `_w` x `_h` output pixels goes in its logical rect `_r`: the rect's
// corner and size in output pixels, and the image's top left by its alignment (0 left, 1 centre,
// 2 right), centred upright.
struct TextPlace {
  Vec2 topLeft;
  float width = 0.0f;
  float height = 0.0f;
  float x = 0.0f;
  float y = 0.0f;
};
TextPlace PlaceText(const LetterboxMapping& _map, const engine::Rect& _r, int _w, int _h, int _align) {
  TextPlace p;
  p.topLeft = _map.ToWindow({_r.x, _r.y});
  p.width = _r.w * _map.scale;
  p.height = _r.h * _map.scale;
  const float w = static_cast<float>(_w);
  const float h = static_cast<float>(_h);
  p.x = p.topLeft.x + (p.width - w) * 0.5f;
  if (_align == 0) p.x = p.topLeft.x;
  if (_align == 2) p.x = p.topLeft.x + p.width - w;
  p.y = p.topLeft.y + (p.height - h) * 0.5f;
  return p;
}

}  // namespace

// ---- [canvas]

size_t Canvas::TextKeyHash::operator()(const TextKey& _k) const noexcept {
  size_t h = std::hash<std::string>{}(_k.text);
  const auto mix = [&h](size_t _v) { h ^= _v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(static_cast<size_t>(_k.pixelSize));
  mix(static_cast<size_t>(_k.wrapWidth));
  mix(static_cast<size_t>(_k.align));
  mix(_k.bold ? 1u : 0u);
  return h;
}

Canvas::Canvas(SDL_Renderer* _renderer, FontLibrary& _fonts) : m_renderer(_renderer), m_fonts(_fonts) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0) {
    m_fringe = 0.0f;
    m_snapBias = 0.5f;
    m_software = true;
  }
#ifdef __EMSCRIPTEN__
  // WebGL draws the outline itself when it has the maximum blend: a read-back of the camera's
  // picture stalls the page's main thread until the GPU has drawn everything before it.
  m_gpuOutline = info.name && std::string_view(info.name) == "opengles2" &&
                 emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(), "EXT_blend_minmax");
#endif
}

Canvas::~Canvas() { DropTextures(); }

void Canvas::DestroyText(TextEntry& _entry) noexcept {
  if (_entry.texture) SDL_DestroyTexture(_entry.texture);
  for (TextTint& t : _entry.tints) SDL_DestroyTexture(t.texture);
  _entry.texture = nullptr;
  _entry.tints.clear();
}

void Canvas::DropTextures() noexcept {
  for (TextEntry& e : m_textLru) DestroyText(e);
  m_textLru.clear();
  m_textBytes = 0;
  m_shapes.Clear();
  m_textIndex.clear();
  for (auto& [id, e] : m_spriteTextures) DestroySprite(e);
  m_spriteTextures.clear();
  DropScaledSprites();
  for (LayerTexture& t : m_layerTextures) {
    if (t.target) SDL_DestroyTexture(t.target);
    if (t.copy) SDL_DestroyTexture(t.copy);
  }
  m_layerTextures.clear();
  DropKeptCameras();
  DropUnderCamera();
  if (m_upload) SDL_DestroyTexture(m_upload);
  m_upload = nullptr;
  if (m_grownAcross) SDL_DestroyTexture(m_grownAcross);
  if (m_grownDown) SDL_DestroyTexture(m_grownDown);
  m_grownAcross = m_grownDown = nullptr;
  m_grownWidth = m_grownHeight = 0;
  m_uploadWidth = 0;
  m_uploadHeight = 0;
}

void Canvas::Render(const engine::DrawList& _list) {
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) return;
  m_map = LetterboxMapping::ForWindow(outputWidth, outputHeight);
  // Pictures scaled for another output size will not be drawn again; the shapes kept follow
  // the output's size.
  if (outputWidth != m_scaledOutputWidth || outputHeight != m_scaledOutputHeight) {
    DropScaledSprites();
    m_scaledOutputWidth = outputWidth;
    m_scaledOutputHeight = outputHeight;
    const size_t screenBytes = static_cast<size_t>(outputWidth) * static_cast<size_t>(outputHeight) * 4;
    m_shapes.SetBudget(std::max(SdlRenderer::SHAPE_CACHE_BYTES, SdlRenderer::SHAPE_CACHE_SCREENS * screenBytes));
  }
  DrawBars(outputWidth, outputHeight);
  if (m_map.IsEmpty()) return;
  NextFrame();
  DrawCommands(_list, ScreenRect());
}

SDL_Rect Canvas::ScreenRect() const noexcept {
  return SDL_Rect{static_cast<int>(m_map.offsetX), static_cast<int>(m_map.offsetY), static_cast<int>(std::lround(m_map.width)),
                  static_cast<int>(std::lround(m_map.height))};
}

bool Canvas::RenderPart(const engine::DrawList& _list, const engine::Rect& _logicalPart, SDL_Rect* _drawn) {
  if (_drawn) *_drawn = SDL_Rect{};
  std::vector<SDL_Rect> drawn;
  if (!RenderParts(_list, std::span<const engine::Rect>(&_logicalPart, 1), &drawn)) return false;
  if (_drawn && !drawn.empty()) *_drawn = drawn.front();
  return true;
}

bool Canvas::RenderParts(const engine::DrawList& _list, std::span<const engine::Rect> _logicalParts,
                         std::vector<SDL_Rect>* _drawn) {
  if (_drawn) _drawn->clear();
  if (!m_software) return false;
  int outputWidth = 0;
  int outputHeight = 0;
  if (SDL_GetRendererOutputSize(m_renderer, &outputWidth, &outputHeight) != 0) return false;
  const LetterboxMapping map = LetterboxMapping::ForWindow(outputWidth, outputHeight);
  // Another size than the last frame's: the output's picture does not fit any more.
  if (map.IsEmpty() || map.scale != m_map.scale || map.offsetX != m_map.offsetX || map.offsetY != m_map.offsetY) return false;
  // The part may cut pictures drawn scaled, which are copied whole from their kept picture only
  // where they lie inside the screen by a whole output pixel or more (ChangedPart leaves them
  // four logical pixels of room).
  if (m_map.scale < 0.5f) return false;
  const SDL_Rect screen = ScreenRect();
  m_outputMap = m_map;
  // One frame, however many parts: the caches count it once.
  NextFrame();
  const size_t camera = FirstTopCamera(_list);
  for (const engine::Rect& logical : _logicalParts) {
    // Whole output pixels around the part, and a margin for smoothed edges.
    constexpr int MARGIN = 2;
    const int x0 = static_cast<int>(std::floor(m_map.offsetX + logical.x * m_map.scale)) - MARGIN;
    const int y0 = static_cast<int>(std::floor(m_map.offsetY + logical.y * m_map.scale)) - MARGIN;
    const int x1 = static_cast<int>(std::ceil(m_map.offsetX + (logical.x + logical.w) * m_map.scale)) + MARGIN;
    const int y1 = static_cast<int>(std::ceil(m_map.offsetY + (logical.y + logical.h) * m_map.scale)) + MARGIN;
    const SDL_Rect wanted{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect part{};
    if (!SDL_IntersectRect(&wanted, &screen, &part)) continue;  // nothing of it on screen
    // A part through the first camera at the top that the kept picture under it does not hold
    // is drawn out to the picture's area, which is then kept for the frames after it. Each part
    // draws every pixel of its own anew, so parts that overlap agree where they do.
    SDL_Rect keep{};
    if (camera < _list.commands.size() && !UnderCameraFits(_list, camera, part)) {
      keep = UnderCameraArea(_list, camera, part);
      if (keep.w > 0) part = keep;
    }
    DrawCommands(_list, part, keep);
    if (_drawn) _drawn->push_back(part);
  }
  return true;
}

void Canvas::NextFrame() {
  ++m_frame;
  m_scaledSeenLast.swap(m_scaledSeen);
  m_scaledSeen.clear();
  SweepSpriteTextures();
}

void Canvas::DrawBars(int _outputWidth, int _outputHeight) {
  const int outputWidth = _outputWidth;
  const int outputHeight = _outputHeight;
  SDL_RenderSetClipRect(m_renderer, nullptr);
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m_renderer, BAR_COLOR.r, BAR_COLOR.g, BAR_COLOR.b, BAR_COLOR.a);
  const SDL_Rect screen{static_cast<int>(m_map.offsetX), static_cast<int>(m_map.offsetY),
                        static_cast<int>(std::lround(m_map.width)), static_cast<int>(std::lround(m_map.height))};
  if (m_software && !m_map.IsEmpty()) {
    // Every pixel is filled each frame anyway: clearing the screen's part too would be a
    // second pass over the whole output for nothing.
    const int right = screen.x + screen.w;
    const int bottom = screen.y + screen.h;
    const SDL_Rect bars[4] = {{0, 0, outputWidth, screen.y},
                              {0, bottom, outputWidth, outputHeight - bottom},
                              {0, screen.y, screen.x, screen.h},
                              {right, screen.y, outputWidth - right, screen.h}};
    for (const SDL_Rect& bar : bars) {
      if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(m_renderer, &bar);
    }
  } else {
    SDL_RenderClear(m_renderer);
  }
}

void Canvas::DrawCommands(const engine::DrawList& _list, const SDL_Rect& _area, const SDL_Rect& _keepUnder) {
  const SDL_Rect screen = _area;
  m_mesh.Clear();
  m_openLayers.clear();
  m_cameraOpen = false;
  m_list = &_list;
  m_recording = -1;
  m_occluders.clear();
  if (m_software) FindOccluders(_list);

  m_outputMap = m_map;
  // The commands before the first camera at the top are not drawn when the picture they left
  // under it is kept for all of the area.
  const size_t underCamera = m_software ? FirstTopCamera(_list) : _list.commands.size();
  const bool fromKept = underCamera < _list.commands.size() && UnderCameraFits(_list, underCamera, screen);
  if (fromKept) {
    const SDL_Rect from{screen.x - m_underCamera.area.x, screen.y - m_underCamera.area.y, screen.w, screen.h};
    SDL_RenderCopy(m_renderer, m_underCamera.texture, &from, &screen);
    ++m_underCameraUsed;
  } else {
    // The screen in its clear colour, where no opaque command will cover it anyway.
    const SDL_Color clear = ToSdl(_list.clearColor);
    SDL_SetRenderDrawColor(m_renderer, clear.r, clear.g, clear.b, clear.a);
    VisibleParts(screen, 0, m_visible);
    for (const SDL_Rect& piece : m_visible) SDL_RenderFillRect(m_renderer, &piece);
  }
  // Nothing spills into the bars, whatever the layout does near the edges.
  SDL_RenderSetClipRect(m_renderer, &screen);
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
  m_baseTarget = SDL_GetRenderTarget(m_renderer);
  m_screenClip = screen;

  size_t skipped = 0;          // depth inside a layer that shows nothing
  bool cameraSkipped = false;  // inside a camera that shows nothing
  for (m_command = fromKept ? underCamera : 0; m_command < _list.commands.size(); ++m_command) {
    const DrawCommand& c = _list.commands[m_command];
    if (m_command == underCamera && !fromKept && _keepUnder.w > 0) KeepUnderCamera(_list, underCamera, _keepUnder);
    if (cameraSkipped) {
      if (c.kind == DrawCommand::Kind::CAMERA_END) cameraSkipped = false;
      continue;
    }
    if (c.kind == DrawCommand::Kind::CAMERA_BEGIN) {
      if (skipped == 0)
        cameraSkipped = CompositeKeptCamera(_list, m_command) || !BeginCamera(c);
      else
        cameraSkipped = true;
      continue;
    }
    if (c.kind == DrawCommand::Kind::CAMERA_END) {
      if (skipped == 0) EndCamera();
      continue;
    }
    if (skipped > 0) {
      if (c.kind == DrawCommand::Kind::LAYER_BEGIN) ++skipped;
      if (c.kind == DrawCommand::Kind::LAYER_END) --skipped;
      if (skipped == 0) EndLayer(c);
      continue;
    }
    if (c.kind == DrawCommand::Kind::LAYER_BEGIN) {
      BeginLayer(c);
      if (m_openLayers.back().mode == OpenLayer::Mode::SKIPPED) skipped = 1;
    } else if (c.kind == DrawCommand::Kind::LAYER_END) {
      EndLayer(c);
    } else if (c.kind == DrawCommand::Kind::TEXT) {
      // Shapes gathered so far go first so the drawing order holds.
      SubmitMesh();
      DrawText(c);
    } else if (c.kind == DrawCommand::Kind::IMAGE && c.spriteRef && c.spriteRef->texture()) {
      SubmitMesh();
      if (!DrawSprite(c)) DrawShape(c);
    } else {
      DrawShape(c);
    }
  }
  SubmitMesh();
  // A list that left layers open still shows them.
  DrawCommand close;
  close.kind = DrawCommand::Kind::LAYER_END;
  if (m_cameraOpen) EndCamera();
  while (!m_openLayers.empty()) EndLayer(close);
  SDL_RenderSetClipRect(m_renderer, nullptr);
  m_list = nullptr;
}

// ---- [layers]

Canvas::LayerTexture* Canvas::LayerTextureFor(size_t _depth, int _width, int _height) {
  if (m_layerTextures.size() <= _depth) m_layerTextures.resize(_depth + 1);
  LayerTexture& t = m_layerTextures[_depth];
  if (t.target && t.width >= _width && t.height >= _height) return &t;
  // Grown to the largest layer seen at this depth, so a frame that moves a layer does not make
  // a texture per frame.
  const int w = std::max(t.width, _width);
  const int h = std::max(t.height, _height);
  if (t.target) SDL_DestroyTexture(t.target);
  if (t.copy) SDL_DestroyTexture(t.copy);
  t = LayerTexture{};
  t.target = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!t.target) {
    if (!m_warnedLayers) {
      m_warnedLayers = true;
      engine::Log::Error("a layer cannot be drawn offscreen ({}); its content is drawn directly", SDL_GetError());
    }
    return nullptr;
  }
  t.width = w;
  t.height = h;
  // Copied pixel for pixel: no smoothing.
  SDL_SetTextureScaleMode(t.target, SDL_ScaleModeNearest);
  if (!m_premultipliedKnown) {
    m_premultipliedKnown = true;
    const SDL_BlendMode mode =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (SDL_SetTextureBlendMode(t.target, mode) == 0) m_premultiplied = mode;
  }
  if (m_premultiplied != SDL_BLENDMODE_INVALID) {
    SDL_SetTextureBlendMode(t.target, m_premultiplied);
  } else {
    t.copy = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!t.copy) {
      SDL_DestroyTexture(t.target);
      t = LayerTexture{};
      if (!m_warnedLayers) {
        m_warnedLayers = true;
        engine::Log::Error("a layer cannot be composited ({}); its content is drawn directly", SDL_GetError());
      }
      return nullptr;
    }
    SDL_SetTextureBlendMode(t.copy, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.copy, SDL_ScaleModeNearest);
  }
  return &t;
}

void Canvas::BeginLayer(const DrawCommand& _c) {
  SubmitMesh();
  OpenLayer layer;
  // The layer's rect in output pixels, with room for the soft edges of its shapes, inside what
  // the enclosing target shows.
  const engine::Rect& r = _c.rect;
  const Vec2 tl = m_outputMap.ToWindow({r.x, r.y});
  const Vec2 br = m_outputMap.ToWindow({r.x + r.w, r.y + r.h});
  const int margin = 2;
  SDL_Rect area{static_cast<int>(std::floor(tl.x)) - margin, static_cast<int>(std::floor(tl.y)) - margin, 0, 0};
  area.w = static_cast<int>(std::ceil(br.x)) + margin - area.x;
  area.h = static_cast<int>(std::ceil(br.y)) + margin - area.y;
  const OpenLayer* outer = InnermostTextureLayer();
  const SDL_Rect visible = outer ? outer->area : m_screenClip;
  SDL_Rect inside{};
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || !SDL_IntersectRect(&area, &visible, &inside)) {
    layer.mode = OpenLayer::Mode::SKIPPED;
    m_openLayers.push_back(layer);
    return;
  }
  layer.area = inside;
  layer.texture = outer ? outer->texture + 1 : 0;
  LayerTexture* texture = LayerTextureFor(layer.texture, inside.w, inside.h);
  if (!texture || SDL_SetRenderTarget(m_renderer, texture->target) != 0) {
    if (texture && !m_warnedLayers) {
      m_warnedLayers = true;
      engine::Log::Error("a layer cannot be drawn offscreen ({}); its content is drawn directly", SDL_GetError());
    }
    layer.mode = OpenLayer::Mode::DIRECT;
    m_openLayers.push_back(layer);
    return;
  }
  m_openLayers.push_back(layer);
  UseInnermostTarget();
  const SDL_Rect used{0, 0, inside.w, inside.h};
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
  SDL_RenderFillRect(m_renderer, &used);
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

const Canvas::OpenLayer* Canvas::InnermostTextureLayer() const noexcept {
  for (auto it = m_openLayers.rbegin(); it != m_openLayers.rend(); ++it) {
    if (it->mode == OpenLayer::Mode::TEXTURE) return &*it;
  }
  return nullptr;
}

void Canvas::UseInnermostTarget() {
  m_map = m_outputMap;
  if (const OpenLayer* layer = InnermostTextureLayer()) {
    SDL_SetRenderTarget(m_renderer, m_layerTextures[layer->texture].target);
    // SDL keeps no clip across targets; the layer's own part of the texture is its whole view.
    const SDL_Rect used{0, 0, layer->area.w, layer->area.h};
    SDL_RenderSetClipRect(m_renderer, &used);
    m_map.offsetX -= static_cast<float>(layer->area.x);
    m_map.offsetY -= static_cast<float>(layer->area.y);
  } else {
    SDL_SetRenderTarget(m_renderer, m_baseTarget);
    SDL_RenderSetClipRect(m_renderer, &m_screenClip);
  }
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

void Canvas::EndLayer(const DrawCommand& _c) {
  if (m_openLayers.empty()) return;  // an end without a beginning
  SubmitMesh();
  const OpenLayer layer = m_openLayers.back();
  m_openLayers.pop_back();
  if (layer.mode != OpenLayer::Mode::TEXTURE) return;
  LayerTexture& texture = m_layerTextures[layer.texture];
  const SDL_Rect src{0, 0, layer.area.w, layer.area.h};
  const bool readBack = m_premultiplied == SDL_BLENDMODE_INVALID;
  // Read while the layer is still the target.
  if (readBack) m_readBack.resize(static_cast<size_t>(src.w) * static_cast<size_t>(src.h) * 4);
  const bool read =
      readBack && SDL_RenderReadPixels(m_renderer, &src, SDL_PIXELFORMAT_ABGR8888, m_readBack.data(), src.w * 4) == 0;
  UseInnermostTarget();
  ++m_layersDrawn;

  // Where the layer lands in the target below: the output, or the enclosing layer's texture.
  const OpenLayer* outer = InnermostTextureLayer();
  const SDL_Rect dst{layer.area.x - (outer ? outer->area.x : 0), layer.area.y - (outer ? outer->area.y : 0), src.w, src.h};
  const float a = std::clamp(_c.color.a, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  if (!readBack) {
    // Premultiplied: the fade scales colour and opacity alike.
    const SDL_Color faded = ToSdl({_c.color.r * a, _c.color.g * a, _c.color.b * a, a});
    SDL_SetTextureColorMod(texture.target, faded.r, faded.g, faded.b);
    SDL_SetTextureAlphaMod(texture.target, faded.a);
    SDL_RenderCopy(m_renderer, texture.target, &src, &dst);
    return;
  }
  if (!read) {
    if (!m_warnedLayers) {
      m_warnedLayers = true;
      engine::Log::Error("a layer cannot be read back ({}); it is not shown", SDL_GetError());
    }
    return;
  }
  // Straight colours again: divided by their opacity.
  for (size_t i = 0; i < m_readBack.size(); i += 4) {
    const unsigned alpha = m_readBack[i + 3];
    if (alpha == 0 || alpha == 255) continue;
    for (size_t k = 0; k < 3; ++k) {
      m_readBack[i + k] = StraightChannel(m_readBack[i + k], alpha);
    }
  }
  if (SDL_UpdateTexture(texture.copy, &src, m_readBack.data(), src.w * 4) != 0) return;
  const SDL_Color tint = ToSdl(_c.color);
  SDL_SetTextureColorMod(texture.copy, tint.r, tint.g, tint.b);
  SDL_SetTextureAlphaMod(texture.copy, tint.a);
  SDL_RenderCopy(m_renderer, texture.copy, &src, &dst);
}

void Canvas::DrawShape(const DrawCommand& _c) {
  const engine::Rect& r = _c.rect;
  if (!(r.w > 0.0f) || !(r.h > 0.0f)) return;
  if (_c.color.a <= 0.0f && (!_c.gradient || _c.colorBottom.a <= 0.0f)) return;
  const float radius = ShapeRadius(_c);
  if (m_software && DrawFlatShape(_c, radius)) return;
  shapes::RoundedRectOutline(r, radius, shapes::ArcSegments(radius * m_map.scale), m_outline);
  const Vec2 centre = r.Center();

  if (_c.filled) {
    const float amount = std::clamp(_c.fillAmount, 0.0f, 1.0f);
    if (amount <= 0.0f) return;
    switch (_c.fillMethod) {
      case 0:  // HORIZONTAL: fills from the left edge
        if (amount < 1.0f) shapes::ClipConvex(m_outline, {1.0f, 0.0f}, r.x + r.w * amount);
        m_points = m_outline;
        break;
      case 1:  // VERTICAL: fills from the bottom edge
        if (amount < 1.0f) shapes::ClipConvex(m_outline, {0.0f, -1.0f}, -(r.y + r.h * (1.0f - amount)));
        m_points = m_outline;
        break;
      case 2:  // RADIAL360: clockwise from the top
        shapes::PieOfConvex(m_outline, centre, amount, m_points);
        break;
      default:
        m_points = m_outline;
        break;
    }
  } else {
    m_points = m_outline;
  }
  if (m_points.size() < 3) return;

  m_colors.resize(m_points.size());
  for (size_t i = 0; i < m_points.size(); ++i) {
    if (_c.gradient) {
      const float t = std::clamp((m_points[i].y - r.y) / r.h, 0.0f, 1.0f);
      m_colors[i] = Lerp(_c.color, _c.colorBottom, t);
    } else {
      m_colors[i] = _c.color;
    }
  }
  shapes::Rotate(m_points, centre, _c.rotation);
  for (Vec2& p : m_points) p = m_map.ToWindow(p);
  shapes::FillPolygon(m_points, m_colors, m_fringe, m_mesh);
}

// ---- [meshes and text]

void Canvas::SubmitMesh() {
  if (m_mesh.indices.empty()) {
    m_mesh.Clear();
    return;
  }
  m_vertices.resize(m_mesh.positions.size());
  for (size_t i = 0; i < m_vertices.size(); ++i) {
    m_vertices[i].position = {m_mesh.positions[i].x + m_snapBias, m_mesh.positions[i].y + m_snapBias};
    m_vertices[i].color = ToSdl(m_mesh.colors[i]);
    m_vertices[i].tex_coord = {0.0f, 0.0f};
  }
  if (SDL_RenderGeometry(m_renderer, nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()), m_mesh.indices.data(),
                         static_cast<int>(m_mesh.indices.size())) != 0 &&
      !m_warnedShapes) {
    m_warnedShapes = true;
    engine::Log::Error("shapes cannot be drawn: {}", SDL_GetError());
  }
  m_mesh.Clear();
}

void Canvas::DrawText(const DrawCommand& _c) {
  if (_c.text.empty() || _c.color.a <= 0.0f) return;
  const int pixelSize = static_cast<int>(std::lround(_c.fontSize * m_map.scale));
  if (pixelSize < 1) return;
  const engine::Rect& r = _c.rect;
  const int wrapWidth = r.w > 0.0f ? std::max(0, static_cast<int>(std::floor(r.w * m_map.scale))) : 0;
  const int align = std::clamp(_c.align, 0, 2);
  TextEntry* e =
      FindOrRenderText(TextKey{.text = _c.text, .pixelSize = pixelSize, .wrapWidth = wrapWidth, .align = align, .bold = _c.bold});
  if (!e || !e->drawable) return;

  const SDL_Color color = ToSdl(_c.color);
  SDL_Texture* texture = e->texture;
  if (m_software) {
    const size_t before = e->bytes();
    texture = TintedText(*e, color);
    if (e->bytes() != before) {
      m_textBytes = m_textBytes + e->bytes() - before;
      TrimTexts();
    }
    if (!texture) return;
  } else {
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
  }
  const TextPlace place = PlaceText(m_map, r, e->width, e->height, align);
  const Vec2 topLeft = place.topLeft;
  const float width = place.width;
  const float height = place.height;
  const float x = place.x;
  const float y = place.y;
  const float w = static_cast<float>(e->width);
  const float h = static_cast<float>(e->height);
  if (_c.rotation == 0.0f) {
    // Whole pixels keep the glyphs as sharp as they were rasterised.
    const SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e->width, e->height};
    SDL_RenderCopy(m_renderer, texture, nullptr, &dst);
  } else {
    const SDL_FRect dst{x, y, w, h};
    const SDL_FPoint pivot{topLeft.x + width * 0.5f - x, topLeft.y + height * 0.5f - y};
    SDL_RenderCopyExF(m_renderer, texture, nullptr, &dst, _c.rotation, &pivot, SDL_FLIP_NONE);
  }
}

std::optional<engine::Rect> Canvas::TextBox(const DrawCommand& _c) {
  if (_c.kind != DrawCommand::Kind::TEXT || _c.rotation != 0.0f || m_scaledOutputWidth <= 0) return std::nullopt;
  // As DrawText places it, at the top level's mapping of the last frame's output.
  const LetterboxMapping map = LetterboxMapping::ForWindow(m_scaledOutputWidth, m_scaledOutputHeight);
  if (map.IsEmpty()) return std::nullopt;
  const engine::Rect nothing{_c.rect.x, _c.rect.y, 0.0f, 0.0f};
  if (_c.text.empty() || _c.color.a <= 0.0f) return nothing;
  const int pixelSize = static_cast<int>(std::lround(_c.fontSize * map.scale));
  if (pixelSize < 1) return nothing;
  const engine::Rect& r = _c.rect;
  const int wrapWidth = r.w > 0.0f ? std::max(0, static_cast<int>(std::floor(r.w * map.scale))) : 0;
  const int align = std::clamp(_c.align, 0, 2);
  TextEntry* e =
      FindOrRenderText(TextKey{.text = _c.text, .pixelSize = pixelSize, .wrapWidth = wrapWidth, .align = align, .bold = _c.bold});
  if (!e) return std::nullopt;
  if (!e->drawable) return nothing;
  const TextPlace place = PlaceText(map, r, e->width, e->height, align);
  const float x = place.x;
  const float y = place.y;
  const float w = static_cast<float>(e->width);
  const float h = static_cast<float>(e->height);
  // The whole output pixels it is copied to, and one more around them for the rounding.
  const float left = std::floor(x) - 1.0f;
  const float top = std::floor(y) - 1.0f;
  const float right = std::ceil(x + w) + 1.0f;
  const float bottom = std::ceil(y + h) + 1.0f;
  return engine::Rect{(left - map.offsetX) / map.scale, (top - map.offsetY) / map.scale, (right - left) / map.scale,
                      (bottom - top) / map.scale};
}

std::optional<engine::Rect> Canvas::CameraBox(const DrawCommand& _c, const engine::CameraPass& _pass) const {
  if (_c.kind != DrawCommand::Kind::CAMERA_BEGIN || m_scaledOutputWidth <= 0) return std::nullopt;
  // At the top level's mapping of the last frame's output, as TextBox.
  const LetterboxMapping map = LetterboxMapping::ForWindow(m_scaledOutputWidth, m_scaledOutputHeight);
  if (map.IsEmpty()) return std::nullopt;
  const SDL_Rect area = CameraAreaOn(map, _c, _pass);
  // One output pixel more around it for the rounding back and forth.
  const float left = static_cast<float>(area.x - 1);
  const float top = static_cast<float>(area.y - 1);
  const float right = static_cast<float>(area.x + area.w + 1);
  const float bottom = static_cast<float>(area.y + area.h + 1);
  return engine::Rect{(left - map.offsetX) / map.scale, (top - map.offsetY) / map.scale, (right - left) / map.scale,
                      (bottom - top) / map.scale};
}

SDL_Texture* Canvas::TintedText(TextEntry& _entry, SDL_Color _color) {
  // A few colours per text: the same words are often drawn in two colours in one frame (a
  // counter and its label), which would otherwise repaint the image twice a frame.
  constexpr size_t TINTS = 4;
  const auto same = [&](const TextTint& _t) { return std::memcmp(&_t.color, &_color, sizeof _color) == 0; };
  if (const auto it = std::find_if(_entry.tints.begin(), _entry.tints.end(), same); it != _entry.tints.end()) {
    std::rotate(_entry.tints.begin(), it, it + 1);
    return _entry.tints.front().texture;
  }
  const bool opaque = _color.a == 255;
  TextTint tint{.color = _color, .texture = nullptr};
  if (_entry.tints.size() >= TINTS) {
    // The least recently drawn colour gives up its texture.
    tint.texture = _entry.tints.back().texture;
    _entry.tints.pop_back();
    Uint32 format = 0;
    if (SDL_QueryTexture(tint.texture, &format, nullptr, nullptr, nullptr) != 0 || format != BakedFormat(opaque)) {
      SDL_DestroyTexture(tint.texture);
      tint.texture = nullptr;
    }
  }
  if (!tint.texture) {
    tint.texture = SDL_CreateTexture(m_renderer, BakedFormat(opaque), SDL_TEXTUREACCESS_STATIC, _entry.width, _entry.height);
    if (!tint.texture) return nullptr;
    SDL_SetTextureBlendMode(tint.texture, SDL_BLENDMODE_BLEND);
  }
  m_tintPixels.resize(_entry.coverage.size());
  for (size_t i = 0; i < m_tintPixels.size(); ++i) {
    m_tintPixels[i] = BakedPixel(opaque, _color, (static_cast<uint32_t>(_entry.coverage[i]) * _color.a + 127) / 255);
  }
  if (SDL_UpdateTexture(tint.texture, nullptr, m_tintPixels.data(), _entry.width * 4) != 0) {
    SDL_DestroyTexture(tint.texture);
    return nullptr;
  }
  ++m_textTinted;
  _entry.tints.insert(_entry.tints.begin(), tint);
  return tint.texture;
}

Canvas::TextEntry* Canvas::FindOrRenderText(TextKey&& _key) {
  if (const auto it = m_textIndex.find(_key); it != m_textIndex.end()) {
    m_textLru.splice(m_textLru.begin(), m_textLru, it->second);
    ++m_textReused;
    m_textLru.front().lastFrame = m_frame;
    return &m_textLru.front();
  }
  TTF_Font* font = m_fonts.Get(_key.pixelSize, _key.bold);
  if (!font) return nullptr;

  TextEntry entry;
  entry.key = std::move(_key);
  // Drawn white and tinted when drawn, so a colour or fade change reuses the same image.
  TTF_SetFontWrappedAlign(font, entry.key.align);
  SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(font, entry.key.text.c_str(), SDL_Color{255, 255, 255, 255},
                                                        static_cast<Uint32>(entry.key.wrapWidth));
  if (surface && m_software) {
    // Only the opacity is kept; the colours are made from it as they are drawn.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb && SDL_LockSurface(argb) == 0) {
      entry.width = argb->w;
      entry.height = argb->h;
      entry.coverage.resize(static_cast<size_t>(argb->w) * static_cast<size_t>(argb->h));
      for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                            static_cast<ptrdiff_t>(y) * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
          entry.coverage[static_cast<size_t>(y) * static_cast<size_t>(argb->w) + static_cast<size_t>(x)] =
              static_cast<uint8_t>(row[x] >> 24);
        }
      }
      SDL_UnlockSurface(argb);
      entry.drawable = true;
    }
    if (argb) SDL_FreeSurface(argb);
    SDL_FreeSurface(surface);
  } else if (surface) {
    entry.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
    if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    entry.drawable = entry.texture != nullptr;
  }
  // A text that cannot be drawn is remembered too, so it is not tried again every frame.
  if (!entry.drawable && !m_warnedText) {
    m_warnedText = true;
    engine::Log::Error("text '{}' cannot be drawn: {}", entry.key.text, surface ? SDL_GetError() : TTF_GetError());
  }
  ++m_textRendered;
  entry.lastFrame = m_frame;
  m_textBytes += entry.bytes();
  m_textLru.push_front(std::move(entry));
  m_textIndex.emplace(m_textLru.front().key, m_textLru.begin());
  TrimTexts();
  return &m_textLru.front();
}

void Canvas::TrimTexts() noexcept {
  // A count-down makes a new text every second: without the byte bound, a rest in a large
  // window would keep hundreds of its images, megabytes each minute.
  while (m_textLru.size() > 1 &&
         (m_textLru.size() > SdlRenderer::TEXT_CACHE_CAPACITY ||
          (m_textBudget > 0 && m_textBytes > m_textBudget && m_textLru.back().lastFrame + 1 < m_frame))) {
    TextEntry& old = m_textLru.back();
    m_textBytes -= old.bytes();
    DestroyText(old);
    m_textIndex.erase(old.key);
    m_textLru.pop_back();
  }
}

// ---- [sprites]

void Canvas::SweepSpriteTextures() {
  // A texture nobody holds any more can never be drawn again: its decoded copy goes now.
  for (auto it = m_spriteTextures.begin(); it != m_spriteTextures.end();) {
    if (it->second.source.expired()) {
      DestroySprite(it->second);
      it = m_spriteTextures.erase(it);
    } else {
      ++it;
    }
  }
  // Scaled pictures of a texture that went go with it.
  for (auto it = m_scaled.begin(); it != m_scaled.end();) {
    if (!m_spriteTextures.contains(it->key.texture)) {
      SDL_DestroyTexture(it->texture);
      m_scaledBytes -= it->bytes;
      it = m_scaled.erase(it);
    } else {
      ++it;
    }
  }
}

Canvas::SpriteTexture& Canvas::FindOrDecode(const std::shared_ptr<const engine::Texture>& _texture,
                                            const engine::Sprite* _sprite) {
  if (const auto it = m_spriteTextures.find(_texture->id()); it != m_spriteTextures.end()) {
    it->second.lastDrawn = m_frame;
    return it->second;
  }
  while (m_spriteTextures.size() >= SdlRenderer::SPRITE_TEXTURE_CAPACITY) {
    auto oldest = m_spriteTextures.begin();
    for (auto it = m_spriteTextures.begin(); it != m_spriteTextures.end(); ++it) {
      if (it->second.lastDrawn < oldest->second.lastDrawn) oldest = it;
    }
    DestroySprite(oldest->second);
    m_spriteTextures.erase(oldest);
  }
  SpriteTexture entry{.source = _texture,
                      .texture = nullptr,
                      .pieced = false,
                      .pieces = {},
                      .width = 0,
                      .height = 0,
                      .lastDrawn = m_frame,
                      .opaque = {},
                      .interiors = {}};
  const std::string& png = _texture->png();
#ifdef NAPPET_HAVE_PNG_ROWS
  // A large picture is kept in pieces: its opaque pixels and the sprite's piece from one pass.
  int width = 0;
  int height = 0;
  if (m_software && m_piecedBytes > 0 && PngRowsSize(png, width, height) &&
      static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > m_piecedBytes) {
    entry.width = width;
    entry.height = height;
    entry.pieced = true;
    SDL_Rect area{};
    const bool withPiece = _sprite && _sprite->texture() == _texture;
    if (withPiece) area = PieceArea(entry, *_sprite);
    if (ReadPieces(entry, png, withPiece ? &area : nullptr)) {
      ++m_spritesDecoded;
    } else {
      DestroySprite(entry);
      entry.pieced = false;
      entry.opaque.clear();
    }
    return m_spriteTextures.emplace(_texture->id(), std::move(entry)).first->second;
  }
#else
  (void)_sprite;
#endif
  SDL_Surface* surface = nullptr;
  if (SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()))) surface = ImageLoad(rw);
  if (surface && m_software && surface->format->format != OPAQUE_BAKED_FORMAT) {
    // In the target's channel order, copying the picture skips its transparent pixels and
    // copies its opaque ones (see shape_cache.h).
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, OPAQUE_BAKED_FORMAT, 0);
    if (converted) {
      SDL_FreeSurface(surface);
      surface = converted;
    }
  }
  if (surface && m_software && surface->format->format == OPAQUE_BAKED_FORMAT && SDL_LockSurface(surface) == 0) {
    // Where the picture is opaque, for leaving out what it covers.
    entry.opaque.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    for (int y = 0; y < surface->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                          static_cast<ptrdiff_t>(y) * surface->pitch);
      for (int x = 0; x < surface->w; ++x) {
        entry.opaque[static_cast<size_t>(y) * static_cast<size_t>(surface->w) + static_cast<size_t>(x)] = (row[x] >> 24) == 255;
      }
    }
    SDL_UnlockSurface(surface);
  }
  if (surface) {
    entry.texture = SDL_CreateTextureFromSurface(m_renderer, surface);
    entry.width = surface->w;
    entry.height = surface->h;
    SDL_FreeSurface(surface);
  }
  if (entry.texture) {
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    ++m_spritesDecoded;
  } else {
    // Kept as a failed entry, so the same bytes are neither decoded nor reported again.
    engine::Log::Error("the texture '{}' cannot be drawn: {}", _texture->name(), SDL_GetError());
  }
  return m_spriteTextures.emplace(_texture->id(), std::move(entry)).first->second;
}

size_t Canvas::spritePieces() const noexcept {
  size_t n = 0;
  for (const auto& [id, e] : m_spriteTextures) n += e.pieces.size();
  return n;
}

void Canvas::DestroySprite(SpriteTexture& _texture) noexcept {
  if (_texture.texture) SDL_DestroyTexture(_texture.texture);
  _texture.texture = nullptr;
  for (SpritePiece& p : _texture.pieces) SDL_DestroyTexture(p.texture);
  _texture.pieces.clear();
}

SDL_Rect Canvas::PieceArea(const SpriteTexture& _texture, const engine::Sprite& _sprite) noexcept {
  // The sprite's rect and a margin: the software renderer's scaling and triangles may take a
  // texel on the far side of the rect's edge, which must be the picture's own.
  constexpr int MARGIN = 2;
  const engine::Rect& s = _sprite.rect();
  const int x0 = std::max(0, static_cast<int>(std::floor(s.x)) - MARGIN);
  const int y0 = std::max(0, static_cast<int>(std::floor(s.y)) - MARGIN);
  const int x1 = std::min(_texture.width, static_cast<int>(std::ceil(s.x + s.w)) + MARGIN);
  const int y1 = std::min(_texture.height, static_cast<int>(std::ceil(s.y + s.h)) + MARGIN);
  return SDL_Rect{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Canvas::PieceRef Canvas::PieceOf(SpriteTexture& _texture, const engine::Sprite& _sprite) {
  if (!_texture.pieced) return PieceRef{.texture = _texture.texture, .area = {0, 0, _texture.width, _texture.height}};
  const SDL_Rect area = PieceArea(_texture, _sprite);
  for (const SpritePiece& p : _texture.pieces) {
    SDL_Rect inside{};
    if (SDL_IntersectRect(&p.area, &area, &inside) && SDL_RectEquals(&inside, &area)) {
      return PieceRef{.texture = p.texture, .area = p.area};
    }
  }
  const auto source = _texture.source.lock();
  if (!source || !ReadPieces(_texture, source->png(), &area)) return {};
  return PieceRef{.texture = _texture.pieces.back().texture, .area = _texture.pieces.back().area};
}

bool Canvas::ReadPieces(SpriteTexture& _texture, const std::string& _png, const SDL_Rect* _area) {
#ifdef NAPPET_HAVE_PNG_ROWS
  const bool findOpaque = _texture.opaque.empty();
  if (!findOpaque && (!_area || _area->w <= 0 || _area->h <= 0)) return true;
  const size_t width = static_cast<size_t>(_texture.width);
  SDL_Texture* piece = nullptr;
  void* pixels = nullptr;
  int pitch = 0;
  if (_area && _area->w > 0 && _area->h > 0) {
    piece = SDL_CreateTexture(m_renderer, OPAQUE_BAKED_FORMAT, SDL_TEXTUREACCESS_STREAMING, _area->w, _area->h);
    if (!piece || SDL_LockTexture(piece, nullptr, &pixels, &pitch) != 0) {
      if (!m_warnedPieces) {
        m_warnedPieces = true;
        engine::Log::Error("a part of a picture cannot be kept as a texture: {}", SDL_GetError());
      }
      if (piece) SDL_DestroyTexture(piece);
      return false;
    }
  }
  if (findOpaque) _texture.opaque.assign(width * static_cast<size_t>(_texture.height), false);
  const int lastRow = findOpaque ? _texture.height - 1 : _area->y + _area->h - 1;
  std::string error;
  const bool read = ReadPngRows(
      _png, lastRow,
      [&](int _y, const uint32_t* _row) {
        if (findOpaque) {
          const size_t first = static_cast<size_t>(_y) * width;
          for (size_t x = 0; x < width; ++x) _texture.opaque[first + x] = (_row[x] >> 24) == 255;
        }
        if (piece && _y >= _area->y && _y < _area->y + _area->h) {
          std::memcpy(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(_y - _area->y) * pitch, _row + _area->x,
                      static_cast<size_t>(_area->w) * 4);
        }
      },
      &error);
  if (piece) SDL_UnlockTexture(piece);
  if (!read) {
    if (piece) SDL_DestroyTexture(piece);
    if (!m_warnedPieces) {
      m_warnedPieces = true;
      engine::Log::Error("a picture cannot be decoded in rows: {}", error);
    }
    return false;
  }
  if (piece) {
    SDL_SetTextureBlendMode(piece, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(piece, SDL_ScaleModeLinear);
    _texture.pieces.push_back(SpritePiece{.area = *_area, .texture = piece});
  }
  return true;
#else
  (void)_texture;
  (void)_png;
  (void)_area;
  return false;
#endif
}

bool Canvas::CopySprite(const DrawCommand& _c, SpriteTexture& _texture) {
  SDL_Rect from{};
  SDL_Rect to{};
  if (!PlanSpriteCopy(_c, from, to)) return false;
  if (SDL_RectEmpty(&to)) return true;
  const PieceRef piece = PieceOf(_texture, *_c.spriteRef);
  if (!piece.texture) return true;
  // A tinted or translucent draw of the same texture (its triangles, which SDL may turn into a
  // modulated copy) can leave a tint or opacity set on it; a plain copy must not inherit it.
  SDL_SetTextureColorMod(piece.texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(piece.texture, 255);
  VisibleParts(to, m_command + 1, m_visible);
  for (const SDL_Rect& part : m_visible) {
    const SDL_Rect src = Offset(part, from.x - to.x - piece.area.x, from.y - to.y - piece.area.y);
    SDL_RenderCopy(m_renderer, piece.texture, &src, &part);
  }
  return true;
}

SDL_Rect Canvas::SpriteInterior(SpriteTexture& _texture, const engine::Sprite& _sprite) {
  const engine::Rect& s = _sprite.rect();
  const SDL_Rect area{static_cast<int>(s.x), static_cast<int>(s.y), static_cast<int>(s.w), static_cast<int>(s.h)};
  const auto part = [](int _v) { return static_cast<uint64_t>(static_cast<uint16_t>(_v)); };
  const uint64_t key = part(area.x) << 48 | part(area.y) << 32 | part(area.w) << 16 | part(area.h);
  if (const auto it = _texture.interiors.find(key); it != _texture.interiors.end()) return it->second;
  // The largest rectangle of opaque pixels, row by row from the heights of the opaque columns
  // ending there.
  SDL_Rect best{};
  SDL_Rect texture{0, 0, _texture.width, _texture.height};
  SDL_Rect within{};
  if (!_texture.opaque.empty() && SDL_IntersectRect(&area, &texture, &within)) {
    std::vector<int> heights(static_cast<size_t>(within.w) + 1, 0);
    std::vector<int> stack;
    for (int y = within.y; y < within.y + within.h; ++y) {
      for (int x = 0; x < within.w; ++x) {
        const size_t at = static_cast<size_t>(y) * static_cast<size_t>(_texture.width) + static_cast<size_t>(within.x + x);
        heights[static_cast<size_t>(x)] = _texture.opaque[at] ? heights[static_cast<size_t>(x)] + 1 : 0;
      }
      stack.clear();
      for (int x = 0; x <= within.w; ++x) {
        while (!stack.empty() && heights[static_cast<size_t>(stack.back())] >= heights[static_cast<size_t>(x)]) {
          const int h = heights[static_cast<size_t>(stack.back())];
          stack.pop_back();
          const int left = stack.empty() ? 0 : stack.back() + 1;
          if (h * (x - left) > best.w * best.h) best = {within.x + left, y - h + 1, x - left, h};
        }
        stack.push_back(x);
      }
    }
  }
  // An atlas has a bounded number of sprites; the bound only guards against endless new rects.
  constexpr size_t REMEMBERED = 1024;
  if (_texture.interiors.size() >= REMEMBERED) _texture.interiors.clear();
  _texture.interiors.emplace(key, best);
  return best;
}

bool Canvas::DrawSprite(const DrawCommand& _c) {
  const engine::Rect& r = _c.rect;
  SpriteTexture& tex = FindOrDecode(_c.spriteRef->texture(), _c.spriteRef.get());
  if (!tex.drawable()) return false;
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || _c.color.a <= 0.0f) return true;
  if (m_software && CopySprite(_c, tex)) return true;

  // The part of the rect that shows, as convex pieces in logical pixels.
  shapes::RoundedRectOutline(r, 0.0f, 0, m_outline);
  m_fillParts.clear();
  const float amount = _c.filled ? std::clamp(_c.fillAmount, 0.0f, 1.0f) : 1.0f;
  if (amount <= 0.0f) return true;
  if (amount >= 1.0f) {
    m_fillParts.push_back(m_outline);
  } else if (_c.fillMethod == 2) {  // RADIAL360: clockwise from the top, as a fan of triangles
    shapes::PieOfConvex(m_outline, r.Center(), amount, m_points);
    for (size_t i = 1; i + 1 < m_points.size(); ++i) m_fillParts.push_back({m_points[0], m_points[i], m_points[i + 1]});
  } else {
    if (_c.fillMethod == 1)
      shapes::ClipConvex(m_outline, {0.0f, -1.0f}, -(r.y + r.h * (1.0f - amount)));  // VERTICAL: from the bottom
    else
      shapes::ClipConvex(m_outline, {1.0f, 0.0f}, r.x + r.w * amount);  // HORIZONTAL: from the left
    m_fillParts.push_back(m_outline);
  }

  SpriteCell cells[9];
  const int cellCount = SpriteCells(*_c.spriteRef, r, cells);
  const SDL_Color tint = ToSdl(_c.color);
  const Vec2 centre = r.Center();
  const float texW = static_cast<float>(tex.width);
  const float texH = static_cast<float>(tex.height);
  m_vertices.clear();
  m_spriteIndices.clear();
  for (int i = 0; i < cellCount; ++i) {
    const SpriteCell& cell = cells[i];
    for (const auto& part : m_fillParts) {
      // Each piece is cut to the cell, whose own stretch then gives its texture coordinates.
      m_piece = part;
      shapes::ClipConvex(m_piece, {-1.0f, 0.0f}, -cell.dst.x);
      shapes::ClipConvex(m_piece, {1.0f, 0.0f}, cell.dst.x + cell.dst.w);
      shapes::ClipConvex(m_piece, {0.0f, -1.0f}, -cell.dst.y);
      shapes::ClipConvex(m_piece, {0.0f, 1.0f}, cell.dst.y + cell.dst.h);
      if (m_piece.size() < 3) continue;
      const int first = static_cast<int>(m_vertices.size());
      for (const Vec2& p : m_piece) {
        const float u = (cell.src.x + (p.x - cell.dst.x) / cell.dst.w * cell.src.w) / texW;
        const float v = (cell.src.y + (p.y - cell.dst.y) / cell.dst.h * cell.src.h) / texH;
        // A corner's coordinate can come out a rounding step past the texture's edge, which SDL
        // refuses (the whole sprite would not be drawn).
        m_vertices.push_back(SDL_Vertex{
            .position = {p.x, p.y}, .color = tint, .tex_coord = {std::clamp(u, 0.0f, 1.0f), std::clamp(v, 0.0f, 1.0f)}});
      }
      for (int k = 1; k + 1 < static_cast<int>(m_piece.size()); ++k) {
        m_spriteIndices.insert(m_spriteIndices.end(), {first, first + k, first + k + 1});
      }
    }
  }
  if (m_spriteIndices.empty()) return true;
  const PieceRef piece = PieceOf(tex, *_c.spriteRef);
  if (!piece.texture) return true;
  if (tex.pieced) {
    for (SDL_Vertex& v : m_vertices) {
      v.tex_coord = {PieceCoordinate(v.tex_coord.x, tex.width, piece.area.x, piece.area.w),
                     PieceCoordinate(v.tex_coord.y, tex.height, piece.area.y, piece.area.h)};
    }
  }
  m_points.resize(m_vertices.size());
  for (size_t i = 0; i < m_vertices.size(); ++i) m_points[i] = {m_vertices[i].position.x, m_vertices[i].position.y};
  shapes::Rotate(m_points, centre, _c.rotation);
  for (size_t i = 0; i < m_vertices.size(); ++i) {
    const Vec2 w = m_map.ToWindow(m_points[i]);
    m_vertices[i].position = {w.x + m_snapBias, w.y + m_snapBias};
  }
  if (m_software && cellCount == 1 && amount >= 1.0f && _c.rotation == 0.0f && tint.r == 255 && tint.g == 255 &&
      tint.b == 255 && tint.a == 255 && DrawScaledCopy(_c, piece.texture, _c.spriteRef->texture()->id())) {
    return true;
  }
  if (SDL_RenderGeometry(m_renderer, piece.texture, m_vertices.data(), static_cast<int>(m_vertices.size()),
                         m_spriteIndices.data(),
                         static_cast<int>(m_spriteIndices.size())) != 0 &&
      !m_warnedShapes) {
    m_warnedShapes = true;
    engine::Log::Error("sprites cannot be drawn: {}", SDL_GetError());
  }
  return true;
}

void Canvas::SetScaledSpriteBytes(size_t _bytes) noexcept {
  m_scaledBudget = _bytes;
  DropScaledSprites();
}

void Canvas::DropScaledSprites() noexcept {
  for (ScaledSprite& e : m_scaled) SDL_DestroyTexture(e.texture);
  m_scaled.clear();
  m_scaledBytes = 0;
  m_scaledSeen.clear();
  m_scaledSeenLast.clear();
}

bool Canvas::DrawScaledCopy(const DrawCommand& _c, SDL_Texture* _texture, uint64_t _id) {
  if (m_vertices.empty()) return false;
  float left = m_vertices[0].position.x;
  float top = m_vertices[0].position.y;
  float right = left;
  float bottom = top;
  for (const SDL_Vertex& v : m_vertices) {
    left = std::min(left, v.position.x);
    top = std::min(top, v.position.y);
    right = std::max(right, v.position.x);
    bottom = std::max(bottom, v.position.y);
  }
  // The output pixels the triangles touch. Only where they lie whole inside what the target
  // shows, so the sprite drawn directly is not clipped either (a clip makes SDL scale another
  // part of the picture), and on positive positions, so moving them by whole pixels into the
  // kept picture rounds them the same way.
  const SDL_Rect box{static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
                     static_cast<int>(std::ceil(right)) - static_cast<int>(std::floor(left)),
                     static_cast<int>(std::ceil(bottom)) - static_cast<int>(std::floor(top))};
  const OpenLayer* layer = InnermostTextureLayer();
  const SDL_Rect view =
      layer ? SDL_Rect{0, 0, layer->area.w, layer->area.h}
            : SDL_Rect{static_cast<int>(m_outputMap.offsetX), static_cast<int>(m_outputMap.offsetY),
                       static_cast<int>(std::lround(m_outputMap.width)), static_cast<int>(std::lround(m_outputMap.height))};
  if (box.w <= 0 || box.h <= 0 || box.x < 0 || box.y < 0 || box.x < view.x || box.y < view.y || box.x + box.w > view.x + view.w ||
      box.y + box.h > view.y + view.h) {
    return false;
  }
  const size_t bytes = static_cast<size_t>(box.w) * static_cast<size_t>(box.h) * 4;
  if (bytes > m_scaledBudget) return false;
  const engine::Rect& s = _c.spriteRef->rect();
  const float fx = static_cast<float>(box.x);
  const float fy = static_cast<float>(box.y);
  const ScaledKey key{.texture = _id,
                      .srcX = s.x,
                      .srcY = s.y,
                      .srcW = s.w,
                      .srcH = s.h,
                      .left = left - fx,
                      .top = top - fy,
                      .right = right - fx,
                      .bottom = bottom - fy,
                      .width = box.w,
                      .height = box.h};
  // The key holds the corners' places inside the box only, so a picture moved by whole output
  // pixels finds its kept picture.
  m_scaledSeen.push_back(key);
  auto it = std::find_if(m_scaled.begin(), m_scaled.end(), [&key](const ScaledSprite& _e) { return _e.key == key; });
  if (it != m_scaled.end()) {
    m_scaled.splice(m_scaled.begin(), m_scaled, it);
  } else {
    // First seen now: drawn as it is, kept when it is drawn so again in the next frame. A
    // changed part only cuts a picture that was drawn in the last frame where it is now.
    if (std::find(m_scaledSeenLast.begin(), m_scaledSeenLast.end(), key) == m_scaledSeenLast.end()) return false;
    while (!m_scaled.empty() && m_scaledBytes + bytes > m_scaledBudget) {
      SDL_DestroyTexture(m_scaled.back().texture);
      m_scaledBytes -= m_scaled.back().bytes;
      m_scaled.pop_back();
    }
    SDL_Texture* picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, box.w, box.h);
    if (!picture) return false;
    if (SDL_SetRenderTarget(m_renderer, picture) != 0) {
      SDL_DestroyTexture(picture);
      UseInnermostTarget();
      return false;
    }
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderFillRect(m_renderer, nullptr);
    // Unblended: the picture holds the scaled pixels themselves, blended on when copied.
    m_scaledVertices = m_vertices;
    for (SDL_Vertex& v : m_scaledVertices) v.position = {v.position.x - fx, v.position.y - fy};
    SDL_SetTextureColorMod(_texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(_texture, 255);
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
    const int drawn = SDL_RenderGeometry(m_renderer, _texture, m_scaledVertices.data(),
                                         static_cast<int>(m_scaledVertices.size()), m_spriteIndices.data(),
                                         static_cast<int>(m_spriteIndices.size()));
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    UseInnermostTarget();
    if (drawn != 0) {
      SDL_DestroyTexture(picture);
      return false;
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    m_scaled.push_front(ScaledSprite{.key = key, .texture = picture, .bytes = bytes});
    m_scaledBytes += bytes;
    ++m_spritesScaled;
  }
  const SDL_Rect from{0, 0, box.w, box.h};
  SDL_RenderCopy(m_renderer, m_scaled.front().texture, &from, &box);
  return true;
}

}  // namespace platform::sdl
