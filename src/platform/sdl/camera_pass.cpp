// Canvas: cameras and their command lists (see canvas.h).
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/log.h"
#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#endif
#include "platform/sdl/canvas.h"
#include "platform/sdl/outline.h"

namespace platform::sdl {
namespace {

using engine::CameraEvent;
using engine::DrawCommand;
using engine::RenderCommand;
using engine::Vec2;

// What the "Outline" shader draws when its material leaves a property out: the text colour of
// the palette, three logical pixels wide.
constexpr engine::Color DEFAULT_OUTLINE_COLOR{0x3A / 255.0f, 0x2E / 255.0f, 0x4F / 255.0f, 1.0f};
constexpr float DEFAULT_OUTLINE_WIDTH = 3.0f;
// Targets of cameras not drawn for this many frames are let go.
constexpr uint64_t TARGET_KEEP_FRAMES = 120;
// The picture kept under a camera reaches this many logical pixels past the part that keeps it
// (an anima's breathing moves it by less), and is kept only while it covers at most this share of
// the screen (an anima's place is a few hundredths of it; a larger part is no breath).
constexpr float UNDER_CAMERA_MARGIN = 8.0f;
constexpr double UNDER_CAMERA_MOST_SHARE = 0.125;
// The byte order of targets' pixels in memory: the layer textures' own on the hosts the game
// runs on (ARGB8888 words on little-endian ones), so reading a camera's picture back is a plain
// copy. Pictures go onto the screen as R, G, B, A bytes (UPLOAD_FORMAT): the software renderer
// blends those with its exact formula, where its fast path for the layer textures' order rounds
// differently.
constexpr Uint32 TARGET_FORMAT = SDL_PIXELFORMAT_BGRA32;
constexpr Uint32 UPLOAD_FORMAT = SDL_PIXELFORMAT_RGBA32;

// A colour as a target's pixel: premultiplied bytes in TARGET_FORMAT's order.
void TargetPixel(const engine::Color& _c, uint8_t (&_out)[4]) noexcept {
  const float a = std::clamp(_c.a, 0.0f, 1.0f);
  _out[0] = ToByte(_c.b * a);
  _out[1] = ToByte(_c.g * a);
  _out[2] = ToByte(_c.r * a);
  _out[3] = ToByte(a);
}

bool IsOutline(const RenderCommand& _step) noexcept {
  return _step.kind == RenderCommand::Kind::BLIT && _step.material && _step.material->shader() == "Outline";
}

bool SameTarget(const engine::RenderTargetIdentifier& _a, const engine::RenderTargetIdentifier& _b) noexcept {
  return _a.texture == _b.texture && _a.builtin == _b.builtin;
}

bool SameStep(const RenderCommand& _a, const RenderCommand& _b) noexcept {
  return _a.kind == _b.kind && SameTarget(_a.target, _b.target) && SameTarget(_a.source, _b.source) &&
         _a.clearDepth == _b.clearDepth && _a.clearColor == _b.clearColor && _a.color == _b.color && _a.material == _b.material;
}

bool SamePass(const engine::CameraPass& _a, const engine::CameraPass& _b) noexcept {
  if (_a.colorBuffers != _b.colorBuffers) return false;
  for (int e = 0; e < engine::CAMERA_EVENT_COUNT; ++e) {
    if (!std::equal(_a.steps[e].begin(), _a.steps[e].end(), _b.steps[e].begin(), _b.steps[e].end(), SameStep)) return false;
  }
  return true;
}

// Whether a part's edge may cut the command (at the top of the list) and draw it as a whole frame
// does: upright flat shapes and text, untinted whole pictures in one piece well inside the screen
// (kept scaled and copied), and cameras with pictures of their own (drawn whole). The rule the
// engine's changed parts follow.
bool CutsCleanly(const DrawCommand& _c, const engine::DrawList& _list) noexcept {
  if (_c.kind == DrawCommand::Kind::CAMERA_BEGIN)
    return _c.camera >= 0 && static_cast<size_t>(_c.camera) < _list.cameras.size() &&
           !_list.cameras[static_cast<size_t>(_c.camera)].colorBuffers.empty();
  if (_c.rotation != 0.0f || _c.kind == DrawCommand::Kind::LAYER_BEGIN) return false;
  if (_c.kind != DrawCommand::Kind::IMAGE || !_c.spriteRef) return true;
  constexpr float ROOM = 4.0f;
  const engine::Rect& r = _c.rect;
  const engine::Rect& b = _c.spriteRef->border();
  return _c.color == engine::Color{1.0f, 1.0f, 1.0f, 1.0f} && (!_c.filled || _c.fillAmount >= 1.0f) && b.x <= 0.0f &&
         b.y <= 0.0f && b.w <= 0.0f && b.h <= 0.0f && r.x >= ROOM && r.y >= ROOM &&
         r.x + r.w <= engine::LOGICAL_SCREEN_WIDTH - ROOM && r.y + r.h <= engine::LOGICAL_SCREEN_HEIGHT - ROOM;
}

void MaterialVersions(const engine::CameraPass& _pass, std::vector<uint64_t>& _out) {
  _out.clear();
  for (const auto& steps : _pass.steps) {
    for (const RenderCommand& step : steps) {
      if (step.material) _out.push_back(step.material->version());
    }
  }
}

}  // namespace

SDL_Rect Canvas::CameraAreaOnTarget() const noexcept {
  SDL_Rect area = m_camera.area;
  if (const OpenLayer* outer = InnermostTextureLayer()) {
    area.x -= outer->area.x;
    area.y -= outer->area.y;
  }
  return area;
}

void Canvas::DropKeptCameras() noexcept {
  for (KeptCamera& k : m_keptCameras) {
    if (k.texture) SDL_DestroyTexture(k.texture);
  }
  m_keptCameras.clear();
  m_recording = -1;
}

bool Canvas::CompositeKeptCamera(const engine::DrawList& _list, size_t _begin) {
  m_recording = -1;
  const DrawCommand& c = _list.commands[_begin];
  if (!m_software || m_cameraOpen || !m_openLayers.empty() || c.camera < 0 ||
      static_cast<size_t>(c.camera) >= _list.cameras.size()) {
    return false;
  }
  const engine::CameraPass& pass = _list.cameras[static_cast<size_t>(c.camera)];
  if (pass.colorBuffers.empty()) return false;  // drawn straight onto the screen: nothing to keep
  size_t end = _begin + 1;
  while (end < _list.commands.size() && _list.commands[end].kind != DrawCommand::Kind::CAMERA_END) ++end;
  if (end == _list.commands.size()) return false;
  const auto first = _list.commands.begin() + static_cast<long>(_begin);
  const auto last = _list.commands.begin() + static_cast<long>(end) + 1;
  if (m_keptCameras.size() <= static_cast<size_t>(c.camera)) m_keptCameras.resize(static_cast<size_t>(c.camera) + 1);
  KeptCamera& kept = m_keptCameras[static_cast<size_t>(c.camera)];
  MaterialVersions(pass, m_keptVersions);
  if (kept.width > 0 && kept.scale == m_outputMap.scale && kept.offsetX == m_outputMap.offsetX &&
      kept.offsetY == m_outputMap.offsetY && std::equal(first, last, kept.commands.begin(), kept.commands.end()) &&
      SamePass(pass, kept.pass) && m_keptVersions == kept.materialVersions) {
    SubmitMesh();
    m_camera = OpenCamera{};
    m_camera.area = kept.area;
    SDL_Rect seen{};
    if (!kept.blank && SDL_IntersectRect(&kept.area, &m_screenClip, &seen)) {
      const SDL_Rect src{0, 0, kept.width, kept.height};
      SDL_RenderCopy(m_renderer, kept.texture, &src, &kept.area);
    }
    ++m_camerasKeptUsed;
    return true;
  }
  // Drawn now; kept when it turns out to depend on nothing but what is compared above. Its
  // texture stays for the picture composited now.
  kept.width = 0;
  kept.height = 0;
  kept.blank = true;
  kept.commands.assign(first, last);
  kept.pass = pass;
  kept.materialVersions = m_keptVersions;
  kept.scale = m_outputMap.scale;
  kept.offsetX = m_outputMap.offsetX;
  kept.offsetY = m_outputMap.offsetY;
  m_recording = c.camera;
  m_recordable = true;
  m_recordedComposites = 0;
  return false;
}

// ---- the picture under the first camera

void Canvas::DropUnderCamera() noexcept {
  if (m_underCamera.texture) SDL_DestroyTexture(m_underCamera.texture);
  m_underCamera = UnderCamera{};
}

size_t Canvas::FirstTopCamera(const engine::DrawList& _list) noexcept {
  size_t depth = 0;
  for (size_t i = 0; i < _list.commands.size(); ++i) {
    const DrawCommand::Kind kind = _list.commands[i].kind;
    if (kind == DrawCommand::Kind::CAMERA_BEGIN && depth == 0) return i;
    if (kind == DrawCommand::Kind::LAYER_BEGIN) ++depth;
    if (kind == DrawCommand::Kind::LAYER_END && depth > 0) --depth;
  }
  return _list.commands.size();
}

SDL_Rect Canvas::UnderCameraArea(const engine::DrawList& _list, size_t _begin, const SDL_Rect& _part) const noexcept {
  const DrawCommand& c = _list.commands[_begin];
  if (c.camera < 0 || static_cast<size_t>(c.camera) >= _list.cameras.size() || !(c.rect.w > 0.0f) || !(c.rect.h > 0.0f))
    return SDL_Rect{};
  const SDL_Rect camera = CameraArea(c, _list.cameras[static_cast<size_t>(c.camera)]);
  if (!SDL_HasIntersection(&camera, &_part)) return SDL_Rect{};
  // The next parts through a breathing camera lie around this one, a few pixels off.
  const int margin = static_cast<int>(std::ceil(UNDER_CAMERA_MARGIN * m_outputMap.scale)) + 2;
  const SDL_Rect area{_part.x - margin, _part.y - margin, _part.w + 2 * margin, _part.h + 2 * margin};
  const SDL_Rect screen{static_cast<int>(m_outputMap.offsetX), static_cast<int>(m_outputMap.offsetY),
                        static_cast<int>(std::lround(m_outputMap.width)), static_cast<int>(std::lround(m_outputMap.height))};
  SDL_Rect shown{};
  if (!SDL_IntersectRect(&area, &screen, &shown)) return SDL_Rect{};
  if (double(shown.w) * shown.h > UNDER_CAMERA_MOST_SHARE * double(screen.w) * screen.h) return SDL_Rect{};
  // The part drawn out so is the same as drawn whole only where its new edges cut what may be
  // cut; otherwise the part itself is kept.
  size_t depth = 0;
  for (const DrawCommand& c : _list.commands) {
    const bool group = c.kind == DrawCommand::Kind::LAYER_BEGIN || c.kind == DrawCommand::Kind::CAMERA_BEGIN;
    if (c.kind == DrawCommand::Kind::LAYER_END || c.kind == DrawCommand::Kind::CAMERA_END) {
      if (depth > 0) --depth;
      continue;
    }
    if (depth == 0 && !CutsCleanly(c, _list)) {
      // What it covers on the screen, turned, with room for soft edges.
      const engine::Rect& r = c.rect;
      const float radians = c.rotation * 3.14159265f / 180.0f;
      const float w = r.w * std::abs(std::cos(radians)) + r.h * std::abs(std::sin(radians));
      const float h = r.w * std::abs(std::sin(radians)) + r.h * std::abs(std::cos(radians));
      const Vec2 tl = m_outputMap.ToWindow({r.x + r.w * 0.5f - w * 0.5f, r.y + r.h * 0.5f - h * 0.5f});
      const Vec2 br = m_outputMap.ToWindow({r.x + r.w * 0.5f + w * 0.5f, r.y + r.h * 0.5f + h * 0.5f});
      const SDL_Rect box{static_cast<int>(std::floor(tl.x)) - 2, static_cast<int>(std::floor(tl.y)) - 2,
                         static_cast<int>(std::ceil(br.x - tl.x)) + 5, static_cast<int>(std::ceil(br.y - tl.y)) + 5};
      SDL_Rect inside{};
      if (SDL_IntersectRect(&box, &shown, &inside) && !SDL_RectEquals(&inside, &box)) return _part;
    }
    if (group) ++depth;
  }
  return shown;
}

bool Canvas::UnderCameraFits(const engine::DrawList& _list, size_t _begin, const SDL_Rect& _area) const {
  const UnderCamera& u = m_underCamera;
  if (!u.texture || _begin >= _list.commands.size() || u.scale != m_outputMap.scale || u.offsetX != m_outputMap.offsetX ||
      u.offsetY != m_outputMap.offsetY || _list.clearColor != u.clearColor || _area.x < u.area.x || _area.y < u.area.y ||
      _area.x + _area.w > u.area.x + u.area.w || _area.y + _area.h > u.area.y + u.area.h) {
    return false;
  }
  const auto first = _list.commands.begin();
  return std::equal(first, first + static_cast<long>(_begin), u.commands.begin(), u.commands.end());
}

void Canvas::KeepUnderCamera(const engine::DrawList& _list, size_t _begin, const SDL_Rect& _area) {
  if (_area.w <= 0 || _area.h <= 0) return;
  // What a later command covers is left out of the commands before it, so the screen under it
  // does not show what they draw.
  for (const Occluder& o : m_occluders) {
    if (o.command >= _begin && SDL_HasIntersection(&o.rect, &_area)) return;
  }
  SubmitMesh();
  UnderCamera& u = m_underCamera;
  // A texture with room to spare, so a breathing camera does not make one per frame, and not
  // much more than the area needs (a large part kept once does not stay large).
  const int64_t needed = int64_t{_area.w} * _area.h;
  if (!u.texture || u.textureWidth < _area.w || u.textureHeight < _area.h ||
      int64_t{u.textureWidth} * u.textureHeight > 2 * needed) {
    const int w = _area.w + _area.w / 8;
    const int h = _area.h + _area.h / 8;
    DropUnderCamera();
    // The screen's pixels as they are, copied back unblended: a window's own format where it has
    // no opacity (the copies are then plain), otherwise one that holds every channel.
    u.format = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_Window* window = SDL_RenderGetWindow(m_renderer); window && SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888)
      u.format = SDL_PIXELFORMAT_RGB888;
    u.texture = SDL_CreateTexture(m_renderer, u.format, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (!u.texture) return;  // drawn as before, every frame
    SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_NONE);
    u.textureWidth = w;
    u.textureHeight = h;
  }
  // Read through a buffer of its own, let go at once: keeping is rare.
  std::vector<uint8_t> pixels(static_cast<size_t>(_area.w) * static_cast<size_t>(_area.h) * 4);
  const SDL_Rect used{0, 0, _area.w, _area.h};
  if (SDL_RenderReadPixels(m_renderer, &_area, u.format, pixels.data(), _area.w * 4) != 0 ||
      SDL_UpdateTexture(u.texture, &used, pixels.data(), _area.w * 4) != 0) {
    DropUnderCamera();
    return;
  }
  u.commands.assign(_list.commands.begin(), _list.commands.begin() + static_cast<long>(_begin));
  u.clearColor = _list.clearColor;
  u.scale = m_outputMap.scale;
  u.offsetX = m_outputMap.offsetX;
  u.offsetY = m_outputMap.offsetY;
  u.area = _area;
  ++m_underCameraKept;
}

void Canvas::WarnCamera(const char* _what) {
  if (m_warnedCameras) return;
  m_warnedCameras = true;
  engine::Log::Error("a camera's picture is not drawn as asked: {} ({})", _what, SDL_GetError());
}

Canvas::TargetPixels& Canvas::PixelsOf(const engine::RenderTexture& _texture) {
  TargetPixels& p = m_targets[_texture.id()];
  const int w = m_camera.area.w;
  const int h = m_camera.area.h;
  if (p.width != w || p.height != h) {
    // A breathing camera's area changes size by a few pixels: the bytes are kept, not written,
    // and a larger area takes a few pixels more room than it needs (not twice as much), so the
    // breaths after it fit.
    p.width = w;
    p.height = h;
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (bytes > p.rgba.capacity()) {
      std::vector<uint8_t> room;
      room.reserve(bytes + bytes / 16);
      p.rgba.swap(room);
    }
    p.rgba.resize(bytes);
    p.blank = true;
    p.stale = true;
  }
  p.lastDrawn = m_frame;
  return p;
}

const std::vector<uint8_t>& Canvas::Zeroed(TargetPixels& _pixels) {
  if (_pixels.blank && _pixels.stale) std::fill(_pixels.rgba.begin(), _pixels.rgba.end(), uint8_t{0});
  _pixels.stale = false;
  return _pixels.rgba;
}

SDL_Rect Canvas::CameraArea(const DrawCommand& _c, const engine::CameraPass& _pass) const noexcept {
  return CameraAreaOn(m_outputMap, _c, _pass);
}

SDL_Rect Canvas::CameraAreaOn(const LetterboxMapping& _map, const DrawCommand& _c, const engine::CameraPass& _pass) noexcept {
  // Room around what the camera draws for the widest outline it asks for.
  float widest = 0.0f;
  for (const auto& steps : _pass.steps) {
    for (const RenderCommand& s : steps) {
      if (IsOutline(s)) widest = std::max(widest, s.material->GetFloat("_OutlineWidth").value_or(DEFAULT_OUTLINE_WIDTH));
    }
  }
  const int margin = 2 + static_cast<int>(std::ceil(std::max(0.0f, widest) * _map.scale));
  const engine::Rect& r = _c.rect;
  const Vec2 tl = _map.ToWindow({r.x, r.y});
  const Vec2 br = _map.ToWindow({r.x + r.w, r.y + r.h});
  SDL_Rect area{static_cast<int>(std::floor(tl.x)) - margin, static_cast<int>(std::floor(tl.y)) - margin, 0, 0};
  area.w = static_cast<int>(std::ceil(br.x)) + margin - area.x;
  area.h = static_cast<int>(std::ceil(br.y)) + margin - area.y;
  return area;
}

bool Canvas::BeginCamera(const DrawCommand& _c) {
  if (m_cameraOpen || !m_list || _c.camera < 0 || static_cast<size_t>(_c.camera) >= m_list->cameras.size()) return false;
  SubmitMesh();
  // Targets of cameras gone for a while are let go.
  std::erase_if(m_targets, [this](const auto& _e) { return _e.second.lastDrawn + TARGET_KEEP_FRAMES < m_frame; });

  const engine::CameraPass& pass = m_list->cameras[static_cast<size_t>(_c.camera)];
  const engine::Rect& r = _c.rect;
  const SDL_Rect area = CameraArea(_c, pass);
  const OpenLayer* outer = InnermostTextureLayer();
  // A camera drawn into its targets is drawn over its whole area on the screen even when only a
  // part of the screen is redrawn, so its picture (an outline reads the pixels around) is the
  // same as in a whole frame and the part's clip cuts it exactly.
  const SDL_Rect screen{static_cast<int>(m_outputMap.offsetX), static_cast<int>(m_outputMap.offsetY),
                        static_cast<int>(std::lround(m_outputMap.width)), static_cast<int>(std::lround(m_outputMap.height))};
  const bool ownPicture = !m_list->cameras[static_cast<size_t>(_c.camera)].colorBuffers.empty();
  const SDL_Rect visible = outer ? outer->area : (m_software && ownPicture ? screen : m_screenClip);
  SDL_Rect inside{};
  if (!(r.w > 0.0f) || !(r.h > 0.0f) || !SDL_IntersectRect(&area, &visible, &inside)) return false;

  m_camera = OpenCamera{};
  m_camera.pass = _c.camera;
  m_camera.area = inside;
  m_camera.intoTargets = !pass.colorBuffers.empty();
  m_cameraOpen = true;
  RunCameraSteps(CameraEvent::BEFORE_FORWARD_OPAQUE);
  if (m_recording >= 0) {
    // Kept only when its targets start blank: then what it draws depends on its commands alone.
    for (const auto& buffer : pass.colorBuffers) m_recordable = m_recordable && buffer && PixelsOf(*buffer).blank;
    m_recordable = m_recordable && m_camera.intoTargets;
  }
  if (!m_camera.intoTargets) return true;

  const size_t depth = outer ? outer->texture + 1 : 0;
  LayerTexture* texture = LayerTextureFor(depth, inside.w, inside.h);
  if (!texture || SDL_SetRenderTarget(m_renderer, texture->target) != 0) {
    WarnCamera("its targets cannot be drawn into; it draws straight onto the screen");
    m_camera.intoTargets = false;
    UseInnermostTarget();
    return true;
  }
  OpenLayer layer;
  layer.area = inside;
  layer.texture = depth;
  m_openLayers.push_back(layer);
  UseInnermostTarget();
  // The camera draws over what its first target holds (cleared by its command lists, or not).
  const SDL_Rect used{0, 0, inside.w, inside.h};
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
  SDL_RenderFillRect(m_renderer, &used);
  const TargetPixels& first = PixelsOf(*pass.colorBuffers[0]);
  if (!first.blank) {
    if (SDL_Texture* up = Upload(first, false)) {
      SDL_SetTextureBlendMode(up, SDL_BLENDMODE_NONE);
      SDL_RenderCopy(m_renderer, up, &used, &used);
    }
  }
  SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
  return true;
}

void Canvas::EndCamera() {
  if (!m_cameraOpen) return;
  SubmitMesh();
  const engine::CameraPass& pass = m_list->cameras[static_cast<size_t>(m_camera.pass)];
  if (m_camera.intoTargets && DrawOutlineOnGpu(pass)) {
    m_cameraOpen = false;
    UseInnermostTarget();
    return;
  }
  if (m_camera.intoTargets) {
    TargetPixels& first = PixelsOf(*pass.colorBuffers[0]);
    const SDL_Rect used{0, 0, first.width, first.height};
    if (SDL_RenderReadPixels(m_renderer, &used, TARGET_FORMAT, first.rgba.data(), first.width * 4) == 0) {
      first.blank = false;
      first.stale = false;
    } else {
      WarnCamera("its picture cannot be read back");
    }
    // Every further target is a material-id picture: all the camera drew is one material,
    // drawn in white over what the target held.
    for (size_t k = 1; k < pass.colorBuffers.size(); ++k) {
      if (pass.colorBuffers[k] == pass.colorBuffers[0]) continue;
      TargetPixels& ids = PixelsOf(*pass.colorBuffers[k]);
      const uint8_t* __restrict from = Zeroed(first).data();
      uint8_t* __restrict to = ids.rgba.data();
      const size_t bytes = ids.rgba.size();
      if (ids.blank) {
        // Over a cleared target every byte is the coverage itself (the usual case: a loop
        // the compiler widens).
        for (size_t i = 0; i < bytes; i += 4) {
          const uint32_t white = from[i + 3] * 0x01010101u;
          std::memcpy(to + i, &white, 4);
        }
      } else {
        for (size_t i = 0; i < bytes; i += 4) {
          const unsigned a = from[i + 3];
          if (a == 0) continue;
          for (size_t c = 0; c < 4; ++c) to[i + c] = static_cast<uint8_t>(a + (to[i + c] * (255u - a) + 127) / 255);
        }
      }
      ids.blank = false;
      ids.stale = false;
    }
    m_openLayers.pop_back();
    UseInnermostTarget();
  }
  RunCameraSteps(CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE);
  RunCameraSteps(CameraEvent::AFTER_EVERYTHING);
  m_cameraOpen = false;
  UseInnermostTarget();
  if (m_recording >= 0) {
    KeptCamera& kept = m_keptCameras[static_cast<size_t>(m_recording)];
    if (m_recordable && m_recordedComposites == 1 && m_camera.intoTargets)
      kept.area = m_camera.area;
    else
      kept.width = kept.height = 0;
    m_recording = -1;
  }
}

void Canvas::RunCameraSteps(CameraEvent _event) {
  const engine::CameraPass& pass = m_list->cameras[static_cast<size_t>(m_camera.pass)];
  for (const RenderCommand& step : pass.StepsAt(_event)) RunCameraStep(step);
}

void Canvas::RunCameraStep(const RenderCommand& _step) {
  switch (_step.kind) {
    case RenderCommand::Kind::SET_RENDER_TARGET:
      m_camera.current = _step.target;
      return;
    case RenderCommand::Kind::CLEAR_RENDER_TARGET: {
      if (!_step.clearColor) return;  // there is no depth to clear
      const engine::Color& c = _step.color;
      const float a = std::clamp(c.a, 0.0f, 1.0f);
      if (m_camera.current.texture) {
        TargetPixels& p = PixelsOf(*m_camera.current.texture);
        uint8_t px[4];
        TargetPixel(c, px);
        const bool blank = px[0] == 0 && px[1] == 0 && px[2] == 0 && px[3] == 0;
        if (blank) {
          p.stale = p.stale || !p.blank;
        } else {
          for (size_t i = 0; i < p.rgba.size(); i += 4) std::memcpy(&p.rgba[i], px, 4);
          p.stale = false;
        }
        p.blank = blank;
        return;
      }
      if (!m_camera.current.IsCurrentActive()) return;
      m_recordable = false;  // a clear of the screen itself is not in the kept picture
      // Layer textures hold premultiplied colours; the screen straight ones.
      const float k = InnermostTextureLayer() ? a : 1.0f;
      SDL_Rect dst = CameraAreaOnTarget();
      SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(m_renderer, ToByte(c.r * k), ToByte(c.g * k), ToByte(c.b * k), ToByte(a));
      SDL_RenderFillRect(m_renderer, &dst);
      SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
      return;
    }
    case RenderCommand::Kind::BLIT:
      break;
  }
  const TargetPixels* result = nullptr;
  if (IsOutline(_step)) {
    const engine::Material& m = *_step.material;
    const auto main = m.GetTexture("_MainTex");
    if (!main) {
      WarnCamera("the outline material has no _MainTex");
      return;
    }
    const auto ids = m.GetTexture("_MaterialIdTex");
    TargetPixels& mainPixels = PixelsOf(*main);
    const TargetPixels* idPixels = ids ? &PixelsOf(*ids) : nullptr;
    const engine::Color color = m.GetColor("_OutlineColor").value_or(DEFAULT_OUTLINE_COLOR);
    const float width = std::max(0.0f, m.GetFloat("_OutlineWidth").value_or(DEFAULT_OUTLINE_WIDTH));
    const int radius = static_cast<int>(std::lround(width * m_outputMap.scale));
    m_outlinePixels.width = mainPixels.width;
    m_outlinePixels.height = mainPixels.height;
    // The outline's colour in the targets' byte order, straight: the shader premultiplies it.
    const OutlineColor inOrder{ToByte(color.b), ToByte(color.g), ToByte(color.r), ToByte(color.a)};
    m_outlinePixels.blank = mainPixels.blank && (!idPixels || idPixels->blank);
    if (m_outlinePixels.blank) {
      // Nothing to outline: blank, as its bytes are not looked at.
      m_outlinePixels.rgba.resize(mainPixels.rgba.size());
      m_outlinePixels.stale = true;
    } else {
      ComposeOutline(Zeroed(mainPixels).data(), idPixels && !idPixels->blank ? idPixels->rgba.data() : nullptr,
                     mainPixels.width, mainPixels.height, radius, inOrder, m_outlineScratch, m_outlinePixels.rgba);
      m_outlinePixels.stale = false;
    }
    ++m_outlinesDrawn;
    result = &m_outlinePixels;
  } else {
    if (_step.material) WarnCamera("a blit names a shader this renderer does not have; its source is copied");
    if (!_step.source.texture) {
      if (_step.source.IsCurrentActive()) WarnCamera("a blit cannot read the active target back");
      return;
    }
    result = &PixelsOf(*_step.source.texture);
  }
  if (_step.target.texture) {
    TargetPixels& dst = PixelsOf(*_step.target.texture);
    if (&dst == result) return;
    // The outline's picture is made anew for each outline drawn: handed over, not copied; a
    // blank picture's bytes are not copied either.
    if (result == &m_outlinePixels && dst.rgba.size() == m_outlinePixels.rgba.size())
      dst.rgba.swap(m_outlinePixels.rgba);
    else if (!result->blank)
      dst.rgba = result->rgba;
    dst.blank = result->blank;
    dst.stale = result->blank;
    return;
  }
  if (_step.target.IsCurrentActive()) CompositeOntoActive(*result);
}

bool Canvas::DrawOutlineOnGpu(const engine::CameraPass& _pass) {
#ifndef __EMSCRIPTEN__
  (void)_pass;
  return false;
#else
  if (!m_gpuOutline || m_premultiplied == SDL_BLENDMODE_INVALID || _pass.colorBuffers.size() != 2 || m_openLayers.empty())
    return false;
  const engine::RenderTexturePtr& main = _pass.colorBuffers[0];
  const engine::RenderTexturePtr& ids = _pass.colorBuffers[1];
  if (!main || !ids || main == ids) return false;
  // The outline of both targets, as they were cleared before the camera drew ...
  const auto outlines = _pass.StepsAt(CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE);
  if (outlines.size() != 1 || !IsOutline(outlines[0])) return false;
  const RenderCommand& outline = outlines[0];
  const engine::RenderTexture* result = outline.target.texture.get();
  if (!result || outline.material->GetTexture("_MainTex") != main || outline.material->GetTexture("_MaterialIdTex") != ids)
    return false;
  if (!PixelsOf(*main).blank || !PixelsOf(*ids).blank) return false;
  // ... then that outline drawn onto the target below, and nothing else.
  const auto composite = _pass.StepsAt(CameraEvent::AFTER_EVERYTHING);
  if (composite.size() != 2 || composite[0].kind != RenderCommand::Kind::SET_RENDER_TARGET ||
      !composite[0].target.IsCurrentActive() || composite[1].kind != RenderCommand::Kind::BLIT || composite[1].material ||
      composite[1].source.texture.get() != result || !composite[1].target.IsCurrentActive())
    return false;
  // No other camera of the frame reads these targets, so what they would hold is never asked for.
  for (const engine::CameraPass& other : m_list->cameras) {
    if (&other == &_pass) continue;
    for (const auto& buffer : other.colorBuffers) {
      if (buffer == main || buffer == ids || buffer.get() == result) return false;
    }
    for (const auto& steps : other.steps) {
      for (const RenderCommand& s : steps) {
        const auto reads = [&](const engine::RenderTexture* _t) { return _t == main.get() || _t == ids.get() || _t == result; };
        if (reads(s.source.texture.get()) || reads(s.target.texture.get())) return false;
        if (s.material && (s.material->GetTexture("_MainTex") == main || s.material->GetTexture("_MaterialIdTex") == ids))
          return false;
      }
    }
  }

  const OpenLayer layer = m_openLayers.back();
  SDL_Texture* picture = m_layerTextures[layer.texture].target;
  const int w = layer.area.w;
  const int h = layer.area.h;
  const engine::Material& m = *outline.material;
  const engine::Color color = m.GetColor("_OutlineColor").value_or(DEFAULT_OUTLINE_COLOR);
  const float width = std::max(0.0f, m.GetFloat("_OutlineWidth").value_or(DEFAULT_OUTLINE_WIDTH));
  const int radius = static_cast<int>(std::lround(width * m_outputMap.scale));
  if (radius > 0 && !GrownTargets(w, h)) return false;
  SDL_Texture* across = m_grownAcross;
  SDL_Texture* down = m_grownDown;

  const SDL_Rect used{0, 0, w, h};
  SDL_SetTextureColorMod(picture, 255, 255, 255);
  SDL_SetTextureAlphaMod(picture, 255);
  if (radius > 0) {
    // White with no coverage: the maximum keeps the white and grows the coverage alone.
    for (SDL_Texture* t : {across, down}) {
      SDL_SetRenderTarget(m_renderer, t);
      SDL_RenderSetClipRect(m_renderer, &used);
      SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
      SDL_SetRenderDrawColor(m_renderer, 255, 255, 255, 0);
      SDL_RenderFillRect(m_renderer, &used);
    }
    // A blend the renderer knows (adding), made the maximum under it: a fill that adds nothing
    // makes it the renderer's current blend, which it then sets no more until another is used.
    static const SDL_BlendMode GROW =
        SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                   SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    SDL_SetRenderTarget(m_renderer, across);
    SDL_RenderSetClipRect(m_renderer, &used);
    SDL_SetRenderDrawBlendMode(m_renderer, GROW);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    const SDL_Rect dot{0, 0, 1, 1};
    SDL_RenderFillRect(m_renderer, &dot);
    SDL_RenderFlush(m_renderer);
    glBlendEquation(GL_MAX_EXT);
    SDL_SetTextureBlendMode(picture, GROW);
    for (int k = -radius; k <= radius; ++k) {
      const SDL_Rect to{k, 0, w, h};
      SDL_RenderCopy(m_renderer, picture, &used, &to);
    }
    SDL_SetRenderTarget(m_renderer, down);
    SDL_RenderSetClipRect(m_renderer, &used);
    SDL_SetTextureBlendMode(across, GROW);
    for (int k = -radius; k <= radius; ++k) {
      const SDL_Rect to{0, k, w, h};
      SDL_RenderCopy(m_renderer, across, &used, &to);
    }
    SDL_RenderFlush(m_renderer);
    glBlendEquation(GL_FUNC_ADD);
  }
  m_openLayers.pop_back();
  UseInnermostTarget();
  const SDL_Rect dst = CameraAreaOnTarget();
  if (radius > 0) {
    // The outline colour where the grown coverage is, under the picture.
    const float a = std::clamp(color.a, 0.0f, 1.0f);
    SDL_SetTextureBlendMode(down, SDL_BLENDMODE_BLEND);
    SDL_SetTextureColorMod(down, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(down, ToByte(a));
    SDL_RenderCopy(m_renderer, down, &used, &dst);
  }
  SDL_SetTextureBlendMode(picture, m_premultiplied);
  SDL_RenderCopy(m_renderer, picture, &used, &dst);
  ++m_outlinesDrawn;
  return true;
#endif
}

bool Canvas::GrownTargets(int _w, int _h) {
  if (m_grownAcross && m_grownDown && m_grownWidth >= _w && m_grownHeight >= _h) return true;
  const int w = std::max(m_grownWidth, _w);
  const int h = std::max(m_grownHeight, _h);
  for (SDL_Texture** t : {&m_grownAcross, &m_grownDown}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (*t) SDL_SetTextureScaleMode(*t, SDL_ScaleModeNearest);
  }
  m_grownWidth = w;
  m_grownHeight = h;
  if (m_grownAcross && m_grownDown) return true;
  WarnCamera("its outline cannot be drawn offscreen");
  m_grownWidth = m_grownHeight = 0;
  return false;
}

SDL_Texture* Canvas::Upload(const TargetPixels& _pixels, bool _straight) {
  if (!m_upload || m_uploadWidth < _pixels.width || m_uploadHeight < _pixels.height) {
    const int w = std::max(m_uploadWidth, _pixels.width);
    const int h = std::max(m_uploadHeight, _pixels.height);
    if (m_upload) SDL_DestroyTexture(m_upload);
    m_upload = SDL_CreateTexture(m_renderer, UPLOAD_FORMAT, SDL_TEXTUREACCESS_STREAMING, w, h);
    m_uploadWidth = m_upload ? w : 0;
    m_uploadHeight = m_upload ? h : 0;
    if (!m_upload) {
      WarnCamera("its picture cannot be uploaded");
      return nullptr;
    }
    SDL_SetTextureScaleMode(m_upload, SDL_ScaleModeNearest);
  }
  if (!WritePixels(m_upload, _pixels, _straight)) {
    WarnCamera("its picture cannot be uploaded");
    return nullptr;
  }
  SDL_SetTextureColorMod(m_upload, 255, 255, 255);
  SDL_SetTextureAlphaMod(m_upload, 255);
  return m_upload;
}

bool Canvas::WritePixels(SDL_Texture* _texture, const TargetPixels& _pixels, bool _straight) {
  const SDL_Rect used{0, 0, _pixels.width, _pixels.height};
  void* locked = nullptr;
  int pitch = 0;
  // Written straight into the texture's own pixels (the software renderer's surface).
  if (SDL_LockTexture(_texture, &used, &locked, &pitch) != 0) return false;
  const size_t rowBytes = static_cast<size_t>(_pixels.width) * 4;
  for (int y = 0; y < _pixels.height; ++y) {
    const uint8_t* __restrict from = _pixels.rgba.data() + static_cast<size_t>(y) * rowBytes;
    uint8_t* __restrict to = static_cast<uint8_t*>(locked) + static_cast<ptrdiff_t>(y) * pitch;
    // R, G, B, A from the targets' B, G, R, A: the first and third bytes swapped, byte by byte
    // (a loop the compiler widens).
    for (size_t i = 0; i < rowBytes; i += 4) {
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
      to[i + 3] = from[i + 3];
    }
    if (!_straight) continue;
    // Straight colours again (divided by their opacity). Only runs of pixels with some partly
    // covered one are looked at one by one: a camera's picture is mostly clear or opaque, and a
    // run wholly either is told by its eight-byte words.
    constexpr size_t RUN = 16 * 4;
    constexpr uint64_t OPACITIES = std::endian::native == std::endian::little ? 0xFF000000FF000000ull : 0x000000FF000000FFull;
    for (size_t start = 0; start < rowBytes; start += RUN) {
      const size_t end = std::min(rowBytes, start + RUN);
      if (end - start == RUN) {
        uint64_t any = 0;
        uint64_t all = ~uint64_t{0};
        for (size_t k = 0; k < RUN; k += 8) {
          uint64_t word = 0;
          std::memcpy(&word, from + start + k, 8);
          any |= word;
          all &= word;
        }
        if ((any & OPACITIES) == 0 || (all & OPACITIES) == OPACITIES) continue;
      }
      for (size_t i = start; i < end; i += 4) {
        const unsigned alpha = to[i + 3];
        if (alpha == 0 || alpha == 255) continue;
        for (size_t k = 0; k < 3; ++k) to[i + k] = StraightChannel(to[i + k], alpha);
      }
    }
  }
  SDL_UnlockTexture(_texture);
  return true;
}

SDL_Texture* Canvas::KeptTexture(KeptCamera& _kept, int _w, int _h) {
  // Grown with room to spare; made anew when far larger than needed (a large picture kept once
  // does not stay large).
  const bool fits = _kept.texture && _kept.textureWidth >= _w && _kept.textureHeight >= _h &&
                    int64_t{_kept.textureWidth} * _kept.textureHeight <= 2 * int64_t{_w} * _h;
  if (fits) return _kept.texture;
  if (_kept.texture) SDL_DestroyTexture(_kept.texture);
  const int w = _w + _w / 16;
  const int h = _h + _h / 16;
  _kept.texture = SDL_CreateTexture(m_renderer, UPLOAD_FORMAT, SDL_TEXTUREACCESS_STREAMING, w, h);
  _kept.textureWidth = _kept.texture ? w : 0;
  _kept.textureHeight = _kept.texture ? h : 0;
  if (_kept.texture) {
    SDL_SetTextureScaleMode(_kept.texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(_kept.texture, SDL_BLENDMODE_BLEND);
  }
  return _kept.texture;
}

void Canvas::CompositeOntoActive(const TargetPixels& _pixels) {
  // The first composite of a camera being recorded is kept: its picture goes into the kept
  // camera's own texture, which the frames after it copy again.
  KeptCamera* keep = nullptr;
  if (m_recording >= 0 && ++m_recordedComposites == 1) {
    keep = &m_keptCameras[static_cast<size_t>(m_recording)];
    keep->width = _pixels.width;
    keep->height = _pixels.height;
    keep->blank = _pixels.blank;
  }
  if (_pixels.blank || _pixels.width <= 0 || _pixels.height <= 0) return;
  if (keep) {
    SDL_Texture* texture = m_software ? KeptTexture(*keep, _pixels.width, _pixels.height) : nullptr;
    if (texture && WritePixels(texture, _pixels, true)) {
      const SDL_Rect dst = CameraAreaOnTarget();
      const SDL_Rect src{0, 0, _pixels.width, _pixels.height};
      SDL_RenderCopy(m_renderer, texture, &src, &dst);
      return;
    }
    keep->width = keep->height = 0;  // composited as any other, and not kept
  }
  // A premultiplied blend where the renderer has one; straight colours with the usual blend
  // otherwise (the software renderer).
  static const SDL_BlendMode PREMULTIPLIED =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                 SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
  bool premultiplied = !m_software;
  SDL_Texture* up = Upload(_pixels, !premultiplied);
  if (!up) return;
  if (premultiplied && SDL_SetTextureBlendMode(up, PREMULTIPLIED) != 0) {
    up = Upload(_pixels, true);
    if (!up) return;
    premultiplied = false;
  }
  if (!premultiplied) SDL_SetTextureBlendMode(up, SDL_BLENDMODE_BLEND);
  const SDL_Rect dst = CameraAreaOnTarget();
  const SDL_Rect src{0, 0, _pixels.width, _pixels.height};
  SDL_RenderCopy(m_renderer, up, &src, &dst);
}

}  // namespace platform::sdl
