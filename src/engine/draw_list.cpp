#include "engine/draw_list.h"

#include <algorithm>
#include <cmath>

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
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const GameObject* _a, const GameObject* _b) { return _a->transform().position.z > _b->transform().position.z; });
  for (size_t k = 0; k < deep.size(); ++k) _out[deep[k]] = sorted[k];
}

namespace {

// What an object hands down to its children while the list is built.
struct Frame {
  Rect rect{0.0f, 0.0f, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT};  // before depth
  Vec2 scale{1.0f, 1.0f};                                             // every parent's, multiplied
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
    if (_commands[i].kind == DrawCommand::Kind::LAYER_END) continue;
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
  for (const auto& c : _o.components()) {
    const auto* s = dynamic_cast<const Selectable*>(c.get());
    if (!s || !s->enabled() || !s->isPressed() || !s->IsInteractable()) continue;
    const auto* slider = dynamic_cast<const Slider*>(s);
    if (const GameObject* handle = slider ? slider->m_handleRect.Get() : nullptr) {
      _handle = handle;
      _handleTint = s->m_pressedTint;
    } else {
      _ownTint = &s->m_pressedTint;
    }
  }
}

void Visit(const GameObject& _o, const Frame& _parent, DrawList& _out, bool _isSortingRoot) {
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
  const size_t layerBegin = _out.commands.size();
  if (layer) {
    DrawCommand begin;
    begin.kind = DrawCommand::Kind::LAYER_BEGIN;
    _out.commands.push_back(std::move(begin));
    here.alpha = 1.0f;
  }

  const float depthScale = DepthScale(here.depth);
  if (depthScale > 0.0f) {
    const Rect rect = ProjectRect(here.rect, here.depth);
    const float sizeScale = std::min(std::abs(here.scale.x), std::abs(here.scale.y)) * depthScale;
    for (const auto& c : _o.components()) {
      if (!c->enabled()) continue;
      if (const auto* img = dynamic_cast<const Image*>(c.get())) {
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
        _out.commands.push_back(std::move(d));
      } else if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
        if (txt->m_text.empty()) continue;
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

  const auto& children = _o.children();
  const bool anyDeep = std::any_of(children.begin(), children.end(),
                                   [](const auto& _c) { return _c->transform().position.z != 0.0f; });
  if (anyDeep) {
    std::vector<GameObject*> ordered;
    ChildrenInDrawOrder(_o, ordered);
    for (const GameObject* child : ordered) Visit(*child, here, _out, false);
  } else {
    for (const auto& child : children) Visit(*child, here, _out, false);
  }

  if (layer) {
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
  for (const GameObject* root : _world.RootsInDrawOrder()) Visit(*root, FrameBelow(root->parent()), _out, true);
}

}  // namespace engine
