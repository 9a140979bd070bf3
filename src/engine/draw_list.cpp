// Index:
//   depth and order       depth scale and projection, children in drawing order
//   cameras               which camera draws a layer, its pass, placing by the camera
//   the walk              Visit: tints, boxes, press states, one object's commands; BuildDrawList
//   the frame a screen shows  ShownFrame: whether a list matches what is shown, the part that
//                         changed, drift of places and colours held below a step, Keep
#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/camera.h"
#include "engine/material.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine {

float DepthScale(float _z) noexcept {
  const float distance = CAMERA_DISTANCE + _z;
  return distance > NEAR_PLANE ? CAMERA_DISTANCE / distance : 0.0f;
}

Rect ProjectRect(const Rect& _rect, float _z) noexcept {
  // Flat elements are the common case; the arithmetic below would move them by rounding.
  if (_z == 0.0f) return _rect;
  const float s = DepthScale(_z);
  const Vec2 screen{LOGICAL_SCREEN_WIDTH * 0.5f, LOGICAL_SCREEN_HEIGHT * 0.5f};
  const Vec2 c = _rect.Center();
  const float w = _rect.w * s;
  const float h = _rect.h * s;
  const float cx = screen.x + (c.x - screen.x) * s;
  const float cy = screen.y + (c.y - screen.y) * s;
  return Rect{cx - w * 0.5f, cy - h * 0.5f, w, h};
}

float DepthOf(const GameObject& _object) noexcept {
  float z = 0.0f;
  for (const GameObject* o = &_object; o != nullptr; o = o->parent()) z += o->transform().position.z;
  return z;
}

void ChildrenInDrawOrder(const GameObject& _object, std::vector<GameObject*>& _out) {
  _out.clear();
  const auto& children = _object.children();
  std::vector<size_t> deep;  // the places held by children with a depth
  for (size_t i = 0; i < children.size(); ++i) {
    _out.push_back(children[i].get());
    if (children[i]->transform().position.z != 0.0f) deep.push_back(i);
  }
  if (deep.empty()) return;
  std::vector<GameObject*> sorted;
  sorted.reserve(deep.size());
  for (const size_t i : deep) sorted.push_back(_out[i]);
  // Farthest first; equal depths keep the layout's order.
  std::stable_sort(sorted.begin(), sorted.end(), [](const GameObject* _a, const GameObject* _b) {
    return _a->transform().position.z > _b->transform().position.z;
  });
  for (size_t k = 0; k < deep.size(); ++k) _out[deep[k]] = sorted[k];
}

void ActiveChildrenInDrawOrder(const GameObject& _object, std::vector<GameObject*>& _out) {
  const auto& active = _object.activeChildren();
  if (std::none_of(active.begin(), active.end(), [](const GameObject* _c) { return _c->transform().position.z != 0.0f; })) {
    // Flat children keep their places among the deep ones, so sibling order is their order.
    _out.assign(active.begin(), active.end());
    return;
  }
  ChildrenInDrawOrder(_object, _out);
  std::erase_if(_out, [](const GameObject* _c) { return !_c->activeSelf(); });
}

namespace {

// The cameras of the frame and the passes made for them so far.
struct Cameras {
  const std::vector<Camera*>& found;  // the world's, kept until the tree changes
  std::vector<int> passOf;            // per found camera: its index in DrawList::cameras, or -1
  size_t passes = 0;                  // the passes made so far
  bool inside = false;                // a camera's subtree is being visited (cameras do not nest)
};

// The camera that draws this layer, or -1.
int CameraFor(const Cameras& _cameras, const RenderLayer& _layer) noexcept {
  if (_cameras.inside || _layer.m_layer < 0 || _layer.m_layer > 31) return -1;
  for (size_t i = 0; i < _cameras.found.size(); ++i) {
    if (_cameras.found[i]->m_cullingMask & (1u << _layer.m_layer)) return static_cast<int>(i);
  }
  return -1;
}

int PassFor(Cameras& _cameras, int _found, DrawList& _out) {
  int& pass = _cameras.passOf[static_cast<size_t>(_found)];
  if (pass >= 0) return pass;
  const Camera& camera = *_cameras.found[static_cast<size_t>(_found)];
  // The last frame's pass in this place is written over: its lists keep their storage.
  if (_cameras.passes == _out.cameras.size()) _out.cameras.emplace_back();
  CameraPass& p = _out.cameras[_cameras.passes];
  p.colorBuffers = camera.colorBuffers();
  for (int e = 0; e < CAMERA_EVENT_COUNT; ++e) {
    p.steps[e].clear();
    for (const auto& buffer : camera.GetCommandBuffers(static_cast<CameraEvent>(e))) {
      p.steps[e].insert(p.steps[e].end(), buffer->commands().begin(), buffer->commands().end());
    }
  }
  pass = static_cast<int>(_cameras.passes++);
  return pass;
}

// A rect scaled about the screen's centre by (_sx, _sy), then moved by (_dx, _dy).
Rect ScaleAboutScreen(const Rect& _r, float _sx, float _sy, float _dx, float _dy) noexcept {
  const Vec2 screen{LOGICAL_SCREEN_WIDTH * 0.5f, LOGICAL_SCREEN_HEIGHT * 0.5f};
  const Vec2 c = _r.Center();
  const float w = _r.w * std::abs(_sx);
  const float h = _r.h * std::abs(_sy);
  const float cx = screen.x + (c.x - screen.x) * _sx + _dx;
  const float cy = screen.y + (c.y - screen.y) * _sy + _dy;
  return Rect{cx - w * 0.5f, cy - h * 0.5f, w, h};
}

// The camera's projection and turn applied to the commands it drew.
void PlaceByCamera(const Camera& _camera, std::vector<DrawCommand>& _commands, size_t _first) {
  const Matrix4x4& p = _camera.projectionMatrix();
  const float sx = p.m[0][0];
  const float sy = p.m[1][1];
  // Past a right angle the picture is behind the camera; the turn stops short of it.
  const auto pan = [](float _degrees) {
    const float d = std::clamp(_degrees, -89.0f, 89.0f) * 3.14159265358979f / 180.0f;
    return CAMERA_DISTANCE * std::tan(d);
  };
  const float dx = -pan(_camera.m_eulerAngles.y);
  const float dy = -pan(_camera.m_eulerAngles.x);
  if (sx == 1.0f && sy == 1.0f && dx == 0.0f && dy == 0.0f) return;
  for (size_t i = _first; i < _commands.size(); ++i) {
    DrawCommand& c = _commands[i];
    c.rect = ScaleAboutScreen(c.rect, sx, sy, dx, dy);
    c.cornerRadius *= std::min(std::abs(sx), std::abs(sy));
    if (c.kind == DrawCommand::Kind::TEXT) c.fontSize *= std::abs(sy);
  }
}

// What an object hands down to its children while the list is built.
struct Frame {
  Rect rect{0.0f, 0.0f, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT};  // before depth
  Vec2 scale{1.0f, 1.0f};                                              // every parent's, multiplied
  float alpha = 1.0f;
  float depth = 0.0f;
  // A pressed slider's handle, drawn in the slider's pressed tint.
  const GameObject* pressedHandle = nullptr;
  Color handleTint{};
};

Color Tinted(Color _c, const Color& _tint, float _alpha) noexcept {
  _c.r *= _tint.r;
  _c.g *= _tint.g;
  _c.b *= _tint.b;
  _c.a *= _tint.a * _alpha;
  return _c;
}

// The box a command may cover, its turn included.
Rect CoveredBox(const DrawCommand& _c) noexcept {
  if (_c.rotation == 0.0f) return _c.rect;
  const float radians = _c.rotation * 3.14159265358979f / 180.0f;
  const float cs = std::abs(std::cos(radians));
  const float sn = std::abs(std::sin(radians));
  const float w = _c.rect.w * cs + _c.rect.h * sn;
  const float h = _c.rect.w * sn + _c.rect.h * cs;
  const Vec2 c = _c.rect.Center();
  return Rect{c.x - w * 0.5f, c.y - h * 0.5f, w, h};
}

// The union of what the commands from `_first` on cover; false when they cover nothing.
bool Bounds(const std::vector<DrawCommand>& _commands, size_t _first, Rect& _out) {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  bool any = false;
  for (size_t i = _first; i < _commands.size(); ++i) {
    if (_commands[i].kind == DrawCommand::Kind::LAYER_END || _commands[i].kind == DrawCommand::Kind::CAMERA_END) continue;
    const Rect r = CoveredBox(_commands[i]);
    if (!(r.w > 0.0f) || !(r.h > 0.0f)) continue;
    if (!any) {
      x0 = r.x;
      y0 = r.y;
      x1 = r.x + r.w;
      y1 = r.y + r.h;
      any = true;
      continue;
    }
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.w);
    y1 = std::max(y1, r.y + r.h);
  }
  _out = Rect{x0, y0, x1 - x0, y1 - y0};
  return any;
}

// The tint a held-down selectable gives its own images, and the handle it tints instead.
void PressState(const GameObject& _o, const Color*& _ownTint, const GameObject*& _handle, Color& _handleTint) {
  for (size_t i = 0; i < _o.components().size(); ++i) {
    const auto* s = _o.ComponentAs<Selectable>(i);
    if (!s || !s->enabled() || !s->isPressed() || !s->IsInteractable()) continue;
    const auto* slider = _o.ComponentAs<Slider>(i);
    if (const GameObject* handle = slider ? slider->m_handleRect.Get() : nullptr) {
      _handle = handle;
      _handleTint = s->m_pressedTint;
    } else {
      _ownTint = &s->m_pressedTint;
    }
  }
}

void Visit(const GameObject& _o, const Frame& _parent, DrawList& _out, bool _isSortingRoot, Cameras& _cameras) {
  if (!_o.activeSelf() || _o.IsDestroyQueued()) return;
  if (_o.overrideSorting() && !_isSortingRoot) return;  // drawn at its own place in the order
  const Transform& t = _o.transform();
  Frame here = _parent;
  here.rect = LayoutRect(_parent.rect, _parent.scale, t);
  here.scale = {_parent.scale.x * t.scale.x, _parent.scale.y * t.scale.y};
  here.depth = _parent.depth + t.position.z;
  if (const auto* g = _o.GetComponent<CanvasGroup>()) here.alpha *= g->m_alpha;
  if (here.alpha <= 0.0f) return;

  const Color* ownTint = _parent.pressedHandle == &_o ? &_parent.handleTint : nullptr;
  PressState(_o, ownTint, here.pressedHandle, here.handleTint);
  static constexpr Color NO_TINT{};
  const Color& tint = ownTint ? *ownTint : NO_TINT;

  // A layer's picture takes the fades; what is drawn into it is drawn at full opacity.
  const auto* layer = _o.GetComponent<RenderLayer>();
  if (layer && !layer->enabled()) layer = nullptr;
  const float compositeAlpha = here.alpha;
  const int cameraFound = layer ? CameraFor(_cameras, *layer) : -1;
  if (layer && cameraFound < 0 && layer->m_layer != LAYER_DEFAULT && compositeAlpha >= 1.0f && layer->m_tint == Color{}) {
    layer = nullptr;  // a picture of its own would look the same
  }
  // The camera's picture is put on the screen by its own steps; a fade or tint on top of that
  // still needs the layer around it.
  const bool pictureLayer = layer && (cameraFound < 0 || compositeAlpha < 1.0f || !(layer->m_tint == Color{}));
  const size_t layerBegin = _out.commands.size();
  if (pictureLayer) {
    DrawCommand begin;
    begin.kind = DrawCommand::Kind::LAYER_BEGIN;
    _out.commands.push_back(std::move(begin));
    here.alpha = 1.0f;
  }
  const size_t cameraBegin = _out.commands.size();
  int pass = -1;
  if (cameraFound >= 0) {
    pass = PassFor(_cameras, cameraFound, _out);
    DrawCommand begin;
    begin.kind = DrawCommand::Kind::CAMERA_BEGIN;
    begin.camera = pass;
    _out.commands.push_back(std::move(begin));
    here.alpha = 1.0f;
    _cameras.inside = true;
  }

  const float depthScale = DepthScale(here.depth);
  if (depthScale > 0.0f) {
    const Rect rect = ProjectRect(here.rect, here.depth);
    const float sizeScale = std::min(std::abs(here.scale.x), std::abs(here.scale.y)) * depthScale;
    for (size_t i = 0; i < _o.components().size(); ++i) {
      if (const auto* img = _o.ComponentAs<Image>(i)) {
        if (!img->enabled()) continue;
        DrawCommand d;
        d.kind = img->m_sprite.empty() && !img->m_spriteRef ? DrawCommand::Kind::RECT : DrawCommand::Kind::IMAGE;
        d.rect = rect;
        d.color = Tinted(Tinted(img->m_color, img->m_materialColor, 1.0f), tint, here.alpha);
        d.colorBottom = Tinted(Tinted(img->m_colorBottom, img->m_materialColor, 1.0f), tint, here.alpha);
        d.gradient = img->m_gradient;
        d.rotation = t.rotation;
        d.cornerRadius = img->m_cornerRadius * sizeScale;
        d.sprite = img->m_sprite;
        d.spriteRef = img->m_spriteRef;
        d.fillAmount = img->m_fillAmount;
        d.fillMethod = static_cast<int>(img->m_fillMethod);
        d.filled = img->m_filled;
        if (const Material* m = img->sharedMaterial()) {
          // The names are made once, not as two texts an image a frame.
          static const std::string ADAPTIVE_SCALE = "_AdaptiveScale";
          static const std::string MATERIAL_COLOR = "_Color";
          // A camera's projection already adapts what it draws.
          const auto scale = _cameras.inside ? std::nullopt : m->GetVector(ADAPTIVE_SCALE);
          if (scale) d.rect = ScaleAboutScreen(d.rect, scale->x, scale->y, 0.0f, 0.0f);
          if (const auto color = m->GetColor(MATERIAL_COLOR)) {
            d.color = Tinted(d.color, *color, 1.0f);
            d.colorBottom = Tinted(d.colorBottom, *color, 1.0f);
          }
        }
        _out.commands.push_back(std::move(d));
      } else if (const auto* txt = _o.ComponentAs<Text>(i)) {
        if (!txt->enabled() || txt->m_text.empty()) continue;
        DrawCommand d;
        d.kind = DrawCommand::Kind::TEXT;
        d.rect = rect;
        d.color = Tinted(txt->m_color, txt->m_materialColor, here.alpha);
        d.rotation = t.rotation;
        d.text = txt->m_text;
        // Text grows and shrinks with its box: every parent's scale and the depth count.
        d.fontSize = txt->m_fontSize * std::abs(here.scale.y) * depthScale;
        d.bold = txt->m_bold;
        d.align = static_cast<int>(txt->m_align);
        _out.commands.push_back(std::move(d));
      }
    }
  }

  // Inactive children draw nothing: only the active ones are visited. When none of those has a
  // depth they keep sibling order, whatever depth the inactive ones have.
  const auto& children = _o.activeChildren();
  const bool anyDeep =
      std::any_of(children.begin(), children.end(), [](const GameObject* _c) { return _c->transform().position.z != 0.0f; });
  if (anyDeep) {
    std::vector<GameObject*> ordered;
    ActiveChildrenInDrawOrder(_o, ordered);
    for (const GameObject* child : ordered) Visit(*child, here, _out, false, _cameras);
  } else {
    for (const GameObject* child : children) Visit(*child, here, _out, false, _cameras);
  }

  if (cameraFound >= 0) {
    _cameras.inside = false;
    PlaceByCamera(*_cameras.found[static_cast<size_t>(cameraFound)], _out.commands, cameraBegin + 1);
    Rect bounds;
    if (!Bounds(_out.commands, cameraBegin + 1, bounds)) {
      _out.commands.resize(layerBegin);  // the camera saw nothing here
      return;
    }
    _out.commands[cameraBegin].rect = bounds;
    DrawCommand end;
    end.kind = DrawCommand::Kind::CAMERA_END;
    end.camera = pass;
    _out.commands.push_back(std::move(end));
  }

  if (pictureLayer) {
    Rect bounds;
    if (!Bounds(_out.commands, layerBegin + 1, bounds)) {
      _out.commands.resize(layerBegin);  // an empty picture is no layer
      return;
    }
    _out.commands[layerBegin].rect = bounds;
    DrawCommand end;
    end.kind = DrawCommand::Kind::LAYER_END;
    end.color = layer->m_tint;
    end.color.a *= compositeAlpha;
    _out.commands.push_back(std::move(end));
  }
}

// What the object hands down to its children: its place, scale, fade and depth, from the screen
// down through its parents (a nested object that sorts on its own starts from there).
Frame FrameBelow(const GameObject* _o) {
  if (!_o) return Frame{};
  const Frame parent = FrameBelow(_o->parent());
  const Transform& t = _o->transform();
  Frame here = parent;
  here.rect = LayoutRect(parent.rect, parent.scale, t);
  here.scale = {parent.scale.x * t.scale.x, parent.scale.y * t.scale.y};
  here.depth = parent.depth + t.position.z;
  if (const auto* g = _o->GetComponent<CanvasGroup>()) here.alpha *= g->m_alpha;
  here.pressedHandle = nullptr;
  return here;
}

}  // namespace

void BuildDrawList(const World& _world, DrawList& _out) {
  _out.commands.clear();
  Cameras cameras{_world.Cameras(), {}};
  cameras.passOf.assign(cameras.found.size(), -1);
  for (const GameObject* root : _world.RootsInDrawOrder()) Visit(*root, FrameBelow(root->parent()), _out, true, cameras);
  _out.cameras.resize(cameras.passes);
}

// ---- the frame a screen shows

namespace {

bool SameTarget(const RenderTargetIdentifier& _a, const RenderTargetIdentifier& _b) noexcept {
  return _a.texture == _b.texture && _a.builtin == _b.builtin;
}

bool SameStep(const RenderCommand& _a, const RenderCommand& _b) noexcept {
  return _a.kind == _b.kind && SameTarget(_a.target, _b.target) && SameTarget(_a.source, _b.source) &&
         _a.clearDepth == _b.clearDepth && _a.clearColor == _b.clearColor && _a.color == _b.color && _a.material == _b.material;
}

bool SamePass(const CameraPass& _a, const CameraPass& _b) noexcept {
  if (_a.colorBuffers != _b.colorBuffers) return false;
  for (int e = 0; e < CAMERA_EVENT_COUNT; ++e) {
    if (!std::equal(_a.steps[e].begin(), _a.steps[e].end(), _b.steps[e].begin(), _b.steps[e].end(), SameStep)) return false;
  }
  return true;
}

template <class Fn>
void ForEachMaterial(const DrawList& _list, Fn _fn) {
  for (const CameraPass& pass : _list.cameras) {
    for (const auto& steps : pass.steps) {
      for (const RenderCommand& step : steps) {
        if (step.material) _fn(*step.material);
      }
    }
  }
}

}  // namespace

bool ShownFrame::SameShape(const DrawList& _list) const {
  if (!m_kept || _list.commands.size() != m_list.commands.size() || !(_list.clearColor == m_list.clearColor) ||
      !std::equal(_list.cameras.begin(), _list.cameras.end(), m_list.cameras.begin(), m_list.cameras.end(), SamePass)) {
    return false;
  }
  size_t i = 0;
  bool sameMaterials = true;
  ForEachMaterial(_list, [&](const Material& _m) { sameMaterials = sameMaterials && m_materialVersions[i++] == _m.version(); });
  return sameMaterials;
}

bool ShownFrame::Matches(const DrawList& _list) const {
  if (!m_kept || !(_list.clearColor == m_list.clearColor) || _list.commands != m_list.commands ||
      !std::equal(_list.cameras.begin(), _list.cameras.end(), m_list.cameras.begin(), m_list.cameras.end(), SamePass)) {
    return false;
  }
  // The passes are equal, so they name the same materials in the same order.
  size_t i = 0;
  bool same = true;
  ForEachMaterial(_list, [&](const Material& _m) { same = same && m_materialVersions[i++] == _m.version(); });
  return same;
}

namespace {

struct Box {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;
  bool any = false;
  void Add(const Rect& _r) noexcept {
    if (!(_r.w > 0.0f) || !(_r.h > 0.0f)) return;
    if (!any) {
      *this = Box{_r.x, _r.y, _r.x + _r.w, _r.y + _r.h, true};
      return;
    }
    x0 = std::min(x0, _r.x);
    y0 = std::min(y0, _r.y);
    x1 = std::max(x1, _r.x + _r.w);
    y1 = std::max(y1, _r.y + _r.h);
  }
  [[nodiscard]] bool Overlaps(const Rect& _r) const noexcept {
    return any && _r.x < x1 && _r.x + _r.w > x0 && _r.y < y1 && _r.y + _r.h > y0;
  }
  [[nodiscard]] bool Contains(const Rect& _r) const noexcept {
    return any && _r.x >= x0 && _r.x + _r.w <= x1 && _r.y >= y0 && _r.y + _r.h <= y1;
  }
};

// For every command, the outermost LAYER_BEGIN or CAMERA_BEGIN around it (itself for one that
// opens a group at the top), or -1 at the top.
void OutermostGroups(const std::vector<DrawCommand>& _commands, std::vector<long>& _out) {
  std::vector<long>& out = _out;
  out.assign(_commands.size(), -1);
  long open = -1;
  int depth = 0;
  for (size_t i = 0; i < _commands.size(); ++i) {
    const DrawCommand::Kind k = _commands[i].kind;
    if (k == DrawCommand::Kind::LAYER_BEGIN || k == DrawCommand::Kind::CAMERA_BEGIN) {
      if (depth++ == 0) open = static_cast<long>(i);
    }
    out[i] = open;
    if (k == DrawCommand::Kind::LAYER_END || k == DrawCommand::Kind::CAMERA_END) {
      if (depth > 0 && --depth == 0) open = -1;
    }
  }
}

// Whether a clip through the command draws, inside the clip, what a whole draw would.
bool CutsCleanly(const DrawCommand& _c) noexcept {
  if (_c.rotation != 0.0f) return false;
  if (_c.kind == DrawCommand::Kind::TEXT) return true;
  if (_c.kind == DrawCommand::Kind::RECT) return true;
  if (_c.kind != DrawCommand::Kind::IMAGE) return false;
  if (!_c.spriteRef) return true;
  // A picture is cut cleanly where the software canvas keeps it scaled to its output size and
  // copies it: untinted, in one piece (no nine slices), shown whole, and inside the screen with
  // room for the canvas's rounding to whole output pixels.
  constexpr float ROOM = 4.0f;
  const Rect& r = _c.rect;
  const Rect& b = _c.spriteRef->border();
  const bool white = _c.color.r == 1.0f && _c.color.g == 1.0f && _c.color.b == 1.0f && _c.color.a == 1.0f;
  const bool whole = !_c.filled || _c.fillAmount >= 1.0f;
  const bool oneSlice = b.x <= 0.0f && b.y <= 0.0f && b.w <= 0.0f && b.h <= 0.0f;
  const bool inside =
      r.x >= ROOM && r.y >= ROOM && r.x + r.w <= LOGICAL_SCREEN_WIDTH - ROOM && r.y + r.h <= LOGICAL_SCREEN_HEIGHT - ROOM;
  return white && whole && oneSlice && inside;
}

// Whether the command opens a camera that draws into targets of its own: the renderer that
// redraws a part draws such a camera's picture over its whole area and composites it through the
// part's clip, so a part may cut it (unless it changed: then its whole box is in the part).
bool DrawsOwnPicture(const DrawList& _list, const DrawCommand& _c) noexcept {
  return _c.kind == DrawCommand::Kind::CAMERA_BEGIN && _c.camera >= 0 && static_cast<size_t>(_c.camera) < _list.cameras.size() &&
         !_list.cameras[static_cast<size_t>(_c.camera)].colorBuffers.empty();
}

// How far past its commands' box a camera's effects may draw, in logical pixels, besides the
// widest outline its materials ask for, at any output size: for a renderer that cannot say where
// it lets the camera draw.
constexpr float CAMERA_EFFECT_REACH = 16.0f;

// A changed part larger than this share of the screen is drawn as the whole screen.
constexpr float WHOLE_SCREEN_SHARE = 0.6f;

}  // namespace

namespace {

[[nodiscard]] Rect RectOf(const Box& _b) noexcept { return Rect{_b.x0, _b.y0, _b.x1 - _b.x0, _b.y1 - _b.y0}; }

[[nodiscard]] float Area(const Box& _b) noexcept { return _b.any ? (_b.x1 - _b.x0) * (_b.y1 - _b.y0) : 0.0f; }

[[nodiscard]] Box Union(Box _a, const Box& _b) noexcept {
  if (_b.any) _a.Add(RectOf(_b));
  return _a;
}

// Where a list draws differently from the kept one: the boxes of its changes, and how far a box
// must grow so that no command its edge cuts would draw differently through a clip. Shared by
// ChangedPart and ChangedParts; works in the frame's own storage.
class PartSearch {
 public:
  PartSearch(const DrawList& _now, const DrawList& _was, const ShownFrame::TextBox& _textBox,
             const ShownFrame::CameraBox& _cameraBox, std::vector<long>& _groupsNow, std::vector<long>& _groupsWas,
             std::vector<Rect>& _boxes, std::vector<bool>& _boxKnown)
      : m_list(_now), m_now(_now.commands), m_was(_was.commands), m_textBox(_textBox), m_cameraBox(_cameraBox),
        m_groupsNow(_groupsNow), m_groupsWas(_groupsWas), m_boxes(_boxes), m_boxKnown(_boxKnown) {
    OutermostGroups(m_now, m_groupsNow);
    OutermostGroups(m_was, m_groupsWas);
    // A camera's effects (an outline) reach past what its commands cover.
    static const std::string OUTLINE_WIDTH = "_OutlineWidth";
    ForEachMaterial(_now, [&](const Material& _m) {
      m_reach = std::max(m_reach, CAMERA_EFFECT_REACH + _m.GetFloat(OUTLINE_WIDTH).value_or(0.0f));
    });
    // Each command's box is asked for once, however many rounds follow.
    m_boxes.resize(m_now.size());
    m_boxKnown.assign(m_now.size(), false);
  }

  // Calls `_fn(box)` with where each changed command drew and where it draws now, each on its
  // own: its place, where the renderer says its picture lands for a text, and its whole layer or
  // camera for a command inside one. False when a changed text's picture's place is not known:
  // then the whole screen is drawn.
  template <typename Fn>
  bool ForEachChange(Fn _fn) const {
    for (size_t k = 0; k < m_now.size(); ++k) {
      if (m_now[k] == m_was[k]) continue;
      for (const bool isNow : {true, false}) {
        const DrawCommand& c = isNow ? m_now[k] : m_was[k];
        const long group = isNow ? m_groupsNow[k] : m_groupsWas[k];
        Box change;
        // Text is laid out by the renderer and is not held to its rect (a long word wraps into
        // more lines than fit, centred on it): a changed text takes in where the renderer says
        // its picture lands, or redraws the whole screen.
        if (c.kind == DrawCommand::Kind::TEXT) {
          const std::optional<Rect> drawn = m_textBox && c.rotation == 0.0f ? m_textBox(c) : std::nullopt;
          if (!drawn) return false;
          change.Add(*drawn);
        }
        change.Add(BoxOfCommand(c));
        // A change inside a layer or a camera changes its whole picture.
        if (group >= 0) change.Add(BoxOfCommand((isNow ? m_now : m_was)[static_cast<size_t>(group)]));
        if (change.any) _fn(change);
      }
    }
    return true;
  }

  // Takes into `_part` in whole every top-level command its edge cuts that would not cut
  // cleanly, until no edge cuts one (each round can only grow it); true when it grew.
  bool TakeInCut(Box& _part) {
    bool grewAny = false;
    for (bool grew = true; grew;) {
      grew = false;
      for (size_t k = 0; k < m_now.size(); ++k) {
        const long group = m_groupsNow[k];
        if (group >= 0 && static_cast<size_t>(group) != k) continue;  // inside a group: the group decides
        const Rect& box = BoxNow(k);
        const bool opensGroup = group >= 0;
        const bool clean = opensGroup ? DrawsOwnPicture(m_list, m_now[k]) : CutsCleanly(m_now[k]);
        if (clean || !_part.Overlaps(box) || _part.Contains(box)) continue;
        _part.Add(box);
        grew = true;
        grewAny = true;
      }
    }
    return grewAny;
  }

 private:
  [[nodiscard]] Rect BoxOfCommand(const DrawCommand& _c) const {
    const Rect r = CoveredBox(_c);
    if (_c.kind != DrawCommand::Kind::CAMERA_BEGIN) return r;
    // The kept frame has the same passes, so the old command's pass is the new one's too.
    const bool known = m_cameraBox && _c.camera >= 0 && static_cast<size_t>(_c.camera) < m_list.cameras.size();
    if (const std::optional<Rect> drawn = known ? m_cameraBox(_c, m_list.cameras[static_cast<size_t>(_c.camera)]) : std::nullopt) {
      Box both;
      both.Add(r);
      both.Add(*drawn);
      return both.any ? RectOf(both) : r;
    }
    return Rect{r.x - m_reach, r.y - m_reach, r.w + 2 * m_reach, r.h + 2 * m_reach};
  }

  const Rect& BoxNow(size_t _k) {
    if (!m_boxKnown[_k]) {
      m_boxes[_k] = BoxOfCommand(m_now[_k]);
      m_boxKnown[_k] = true;
    }
    return m_boxes[_k];
  }

  const DrawList& m_list;
  const std::vector<DrawCommand>& m_now;
  const std::vector<DrawCommand>& m_was;
  const ShownFrame::TextBox& m_textBox;
  const ShownFrame::CameraBox& m_cameraBox;
  std::vector<long>& m_groupsNow;
  std::vector<long>& m_groupsWas;
  std::vector<Rect>& m_boxes;
  std::vector<bool>& m_boxKnown;
  float m_reach = CAMERA_EFFECT_REACH;
};

const Rect SCREEN{0.0f, 0.0f, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT};

// The part inside the screen; empty when it lies outside.
[[nodiscard]] Box OnScreen(const Box& _part) noexcept {
  Box b;
  b.Add(Rect{std::max(_part.x0, SCREEN.x), std::max(_part.y0, SCREEN.y),
             std::min(_part.x1, SCREEN.x + SCREEN.w) - std::max(_part.x0, SCREEN.x),
             std::min(_part.y1, SCREEN.y + SCREEN.h) - std::max(_part.y0, SCREEN.y)});
  return b;
}

// Two parts are drawn as one when they overlap or when the box around both is not much larger
// than the two (each part drawn costs a pass over the list besides its pixels). Logical pixels.
constexpr float PART_PASS_AREA = 64.0f * 64.0f;
// At most this many parts are drawn; more are merged, the nearest first.
constexpr size_t MOST_PARTS = 4;
// More changed places than this are drawn as one part.
constexpr size_t MANY_CHANGES = 32;

}  // namespace

std::optional<Rect> ShownFrame::ChangedPart(const DrawList& _list, const TextBox& _textBox, const CameraBox& _cameraBox) const {
  if (!SameShape(_list)) return std::nullopt;
  PartSearch search(_list, m_list, _textBox, _cameraBox, m_groupsNow, m_groupsWas, m_boxes, m_boxKnown);
  Box part;
  if (!search.ForEachChange([&part](const Box& _change) { part = Union(part, _change); })) return std::nullopt;
  if (!part.any) return std::nullopt;
  search.TakeInCut(part);
  const Box shown = OnScreen(part);
  if (!shown.any) return Rect{0.0f, 0.0f, 0.0f, 0.0f};  // off screen: nothing to draw
  if (Area(shown) > WHOLE_SCREEN_SHARE * SCREEN.w * SCREEN.h) return std::nullopt;
  return RectOf(shown);
}

bool ShownFrame::ChangedParts(const DrawList& _list, std::vector<Rect>& _out, const TextBox& _textBox,
                              const CameraBox& _cameraBox) const {
  _out.clear();
  if (!SameShape(_list)) return false;
  PartSearch search(_list, m_list, _textBox, _cameraBox, m_groupsNow, m_groupsWas, m_boxes, m_boxKnown);
  std::vector<Box> parts;
  if (!search.ForEachChange([&parts](const Box& _change) { parts.push_back(_change); })) return false;
  if (parts.empty()) return false;
  // Many changes (a list scrolling) are one part around them all, as ChangedPart draws them: the
  // merging below weighs every pair.
  if (parts.size() > MANY_CHANGES) {
    Box all;
    for (const Box& b : parts) all = Union(all, b);
    parts.assign(1, all);
  }
  // Merges the parts that belong together, grows each over what its edge would cut, and again,
  // until nothing changes: a part that grew may reach another.
  const auto together = [](const Box& _a, const Box& _b) {
    return _a.Overlaps(RectOf(_b)) || Area(Union(_a, _b)) <= Area(_a) + Area(_b) + PART_PASS_AREA;
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = 0; i < parts.size(); ++i) {
      for (size_t j = i + 1; j < parts.size();) {
        if (!together(parts[i], parts[j])) {
          ++j;
          continue;
        }
        parts[i] = Union(parts[i], parts[j]);
        parts.erase(parts.begin() + static_cast<long>(j));
        j = i + 1;  // the merged part may now reach one passed over
        changed = true;
      }
    }
    while (parts.size() > MOST_PARTS) {
      // The two whose box together adds the least.
      size_t bi = 0;
      size_t bj = 1;
      float least = std::numeric_limits<float>::infinity();
      for (size_t i = 0; i < parts.size(); ++i) {
        for (size_t j = i + 1; j < parts.size(); ++j) {
          const float added = Area(Union(parts[i], parts[j])) - Area(parts[i]) - Area(parts[j]);
          if (added < least) {
            least = added;
            bi = i;
            bj = j;
          }
        }
      }
      parts[bi] = Union(parts[bi], parts[bj]);
      parts.erase(parts.begin() + static_cast<long>(bj));
      changed = true;
    }
    for (Box& part : parts) changed = search.TakeInCut(part) || changed;
  }
  float area = 0.0f;
  for (const Box& part : parts) {
    const Box shown = OnScreen(part);
    if (!shown.any) continue;  // off screen: nothing to draw
    area += Area(shown);
    _out.push_back(RectOf(shown));
  }
  if (area > WHOLE_SCREEN_SHARE * SCREEN.w * SCREEN.h) {
    _out.clear();
    return false;
  }
  return true;
}

namespace {

// Whether two commands differ in nothing but their rect, turn and colours. Every other field of
// DrawCommand is compared here; a field added there belongs here too.
bool SameButPlaceAndColour(const DrawCommand& _a, const DrawCommand& _b) noexcept {
  return _a.kind == _b.kind && _a.gradient == _b.gradient && _a.cornerRadius == _b.cornerRadius && _a.spriteRef == _b.spriteRef &&
         _a.fillAmount == _b.fillAmount && _a.fillMethod == _b.fillMethod && _a.filled == _b.filled &&
         _a.fontSize == _b.fontSize && _a.bold == _b.bold && _a.align == _b.align && _a.camera == _b.camera &&
         _a.sprite == _b.sprite && _a.text == _b.text;
}

// The largest move of an edge between two rects, and of a corner by a change of turn (degrees)
// about the centre.
float PlaceMove(const DrawCommand& _a, const DrawCommand& _b) noexcept {
  const Rect& a = _a.rect;
  const Rect& b = _b.rect;
  const float left = std::abs(a.x - b.x);
  const float top = std::abs(a.y - b.y);
  const float right = std::abs((a.x + a.w) - (b.x + b.w));
  const float bottom = std::abs((a.y + a.h) - (b.y + b.h));
  const float edges = std::max(std::max(left, right), std::max(top, bottom));
  if (_a.rotation == _b.rotation) return edges;
  constexpr float RADIANS_PER_DEGREE = 3.14159265f / 180.0f;
  const float halfDiagonal = 0.5f * std::hypot(std::max(std::abs(a.w), std::abs(b.w)), std::max(std::abs(a.h), std::abs(b.h)));
  return edges + std::abs(_a.rotation - _b.rotation) * RADIANS_PER_DEGREE * halfDiagonal;
}

float ColourChange(const Color& _a, const Color& _b) noexcept {
  return std::max(std::max(std::abs(_a.r - _b.r), std::abs(_a.g - _b.g)), std::max(std::abs(_a.b - _b.b), std::abs(_a.a - _b.a)));
}

// How far one command drifted from the one kept; empty when it differs in more than that.
std::optional<ShownFrame::Drifted> CommandDrift(const DrawCommand& _now, const DrawCommand& _was) noexcept {
  if (!SameButPlaceAndColour(_now, _was)) return std::nullopt;
  const float place = PlaceMove(_now, _was);
  const float colour = std::max(ColourChange(_now.color, _was.color), ColourChange(_now.colorBottom, _was.colorBottom));
  // A rect or colour that is not a number changes by no measure.
  if (!std::isfinite(place) || !std::isfinite(colour)) return std::nullopt;
  return ShownFrame::Drifted{place, colour};
}

}  // namespace

std::optional<ShownFrame::Drifted> ShownFrame::Drift(const DrawList& _list) const {
  if (!SameShape(_list)) return std::nullopt;
  Drifted drift;
  for (size_t k = 0; k < _list.commands.size(); ++k) {
    const std::optional<Drifted> one = CommandDrift(_list.commands[k], m_list.commands[k]);
    if (!one) return std::nullopt;
    drift.place = std::max(drift.place, one->place);
    drift.colour = std::max(drift.colour, one->colour);
  }
  return drift;
}

bool ShownFrame::DriftOfEach(const DrawList& _list, std::vector<Drifted>& _out) const {
  _out.clear();
  if (!SameShape(_list)) return false;
  for (size_t k = 0; k < _list.commands.size(); ++k) {
    const std::optional<Drifted> one = CommandDrift(_list.commands[k], m_list.commands[k]);
    if (!one) {
      _out.clear();
      return false;
    }
    _out.push_back(*one);
  }
  return true;
}

void ShownFrame::HoldDrifts(DrawList& _list, float _place, float _colour, std::optional<float> _placeAlone) const {
  if (!DriftOfEach(_list, m_drifts)) return;
  HoldDrifts(_list, m_drifts, _place, _colour, _placeAlone);
}

void ShownFrame::HoldDrifts(DrawList& _list, std::vector<Drifted>& _drifts, float _place, float _colour,
                            std::optional<float> _placeAlone) const {
  std::vector<DrawCommand>& now = _list.commands;
  if (!m_kept || _drifts.empty() || _drifts.size() != now.size() || now.size() != m_list.commands.size()) return;
  const float placeAlone = _placeAlone.value_or(_place);
  const std::vector<DrawCommand>& was = m_list.commands;
  OutermostGroups(now, m_groupsNow);
  const std::vector<long>& groups = m_groupsNow;
  for (size_t k = 0; k < now.size();) {
    // The part: this command, or the whole group it opens.
    size_t end = k + 1;
    if (groups[k] == static_cast<long>(k)) {
      while (end < now.size() && groups[end] == static_cast<long>(k)) ++end;
    }
    float place = 0.0f;
    float colour = 0.0f;
    for (size_t i = k; i < end; ++i) {
      place = std::max(place, _drifts[i].place);
      colour = std::max(colour, _drifts[i].colour);
    }
    const bool alone = end == k + 1 && groups[k] < 0;
    const bool held = place < (alone ? placeAlone : _place) && colour < _colour;
    for (size_t i = k; i < end; ++i) {
      if (held) {
        now[i].rect = was[i].rect;
        now[i].rotation = was[i].rotation;
        now[i].color = was[i].color;
        now[i].colorBottom = was[i].colorBottom;
      } else {
        _drifts[i] = Drifted{};  // drawn as it came: kept, it drifts by nothing
      }
    }
    k = end;
  }
}

void ShownFrame::NoteMaterialVersions() {
  m_materialVersions.clear();
  ForEachMaterial(m_list, [&](const Material& _m) { m_materialVersions.push_back(_m.version()); });
  m_kept = true;
}

void ShownFrame::Keep(const DrawList& _list) {
  m_list = _list;
  NoteMaterialVersions();
}

void ShownFrame::Keep(DrawList&& _list) {
  std::swap(m_list, _list);
  NoteMaterialVersions();
}

}  // namespace engine
