// The canvas's fast paths for SDL's software renderer: flat shapes and sprite copies drawn as
// plain rectangle fills and blits, and the occlusion that skips what a later opaque command
// covers. The general paths (meshes, baked shapes, layers) are in canvas.cpp.
#include "platform/sdl/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace platform::sdl {

using engine::DrawCommand;
using engine::Vec2;

// ---------------------------------------------------------------------------------------------
// The software renderer's flat shapes, sprite copies and occlusion

namespace {

// An image with no picture to show stands in as a rectangle rounded by this share of the
// shorter side, unless the command asks for its own radius.
constexpr float PLACEHOLDER_ROUNDING = 0.18f;

int Snap(float _v) noexcept { return static_cast<int>(std::floor(_v + 0.5f)); }

// The part of a rect of `_size` output pixels a horizontal (from the left) or vertical (from the
// bottom) fill shows, cut at whole pixels; the whole rect for any other fill.
SDL_Rect FillPart(const DrawCommand& _c, Vec2 _tl, Vec2 _br, const SDL_Rect& _rect) noexcept {
  SDL_Rect part{0, 0, _rect.w, _rect.h};
  const float amount = _c.filled ? std::clamp(_c.fillAmount, 0.0f, 1.0f) : 1.0f;
  if (amount >= 1.0f) return part;
  if (_c.fillMethod == 0) part.w = std::clamp(Snap(_tl.x + (_br.x - _tl.x) * amount) - _rect.x, 0, _rect.w);
  if (_c.fillMethod == 1) {
    part.y = std::clamp(Snap(_tl.y + (_br.y - _tl.y) * (1.0f - amount)) - _rect.y, 0, _rect.h);
    part.h = _rect.h - part.y;
  }
  return part;
}

// Turned shapes and pies are no rectangles; an empty fill shows nothing at all.
enum class Upright { NO, EMPTY, YES };
Upright UprightFill(const DrawCommand& _c) noexcept {
  if (_c.rotation != 0.0f) return Upright::NO;
  const float amount = _c.filled ? std::clamp(_c.fillAmount, 0.0f, 1.0f) : 1.0f;
  if (amount <= 0.0f) return Upright::EMPTY;
  return amount < 1.0f && _c.fillMethod == 2 ? Upright::NO : Upright::YES;
}

}  // namespace

float Canvas::ShapeRadius(const DrawCommand& _c) noexcept {
  const engine::Rect& r = _c.rect;
  if (_c.cornerRadius > 0.0f) return _c.cornerRadius;
  return _c.kind == DrawCommand::Kind::IMAGE ? PLACEHOLDER_ROUNDING * std::min(r.w, r.h) : 0.0f;
}

Canvas::FlatPlan Canvas::PlanFlatShape(const DrawCommand& _c, float _radius) const noexcept {
  FlatPlan plan;
  const Upright upright = UprightFill(_c);
  if (upright == Upright::NO) return plan;
  plan.kind = FlatPlan::Kind::NOTHING;
  if (upright == Upright::EMPTY) return plan;
  // Edges on whole pixels, as the software renderer puts its triangles' corners.
  const engine::Rect& r = _c.rect;
  const Vec2 tl = m_map.ToWindow({r.x, r.y});
  const Vec2 br = m_map.ToWindow({r.x + r.w, r.y + r.h});
  plan.shape = {Snap(tl.x), Snap(tl.y), Snap(br.x) - Snap(tl.x), Snap(br.y) - Snap(tl.y)};
  if (plan.shape.w <= 0 || plan.shape.h <= 0) return plan;
  // The part the fill shows: cut, not squeezed.
  plan.part = FillPart(_c, tl, br, plan.shape);
  if (plan.part.w <= 0 || plan.part.h <= 0) return plan;
  plan.top = ToSdl(_c.color);
  plan.bottom = _c.gradient ? ToSdl(_c.colorBottom) : plan.top;
  const float radius = std::min(_radius * m_map.scale, 0.5f * static_cast<float>(std::min(plan.shape.w, plan.shape.h)));
  plan.radius16 = std::max(0, static_cast<int>(std::lround(radius * 16.0f)));
  plan.kind = FlatPlan::Kind::DRAW;
  return plan;
}

bool Canvas::PlanSpriteCopy(const DrawCommand& _c, SDL_Rect& _from, SDL_Rect& _to) const noexcept {
  const SDL_Color tint = ToSdl(_c.color);
  if (tint.r != 255 || tint.g != 255 || tint.b != 255 || tint.a != 255) return false;
  const Upright upright = UprightFill(_c);
  if (upright == Upright::NO) return false;
  _from = _to = SDL_Rect{};
  if (upright == Upright::EMPTY) return true;
  const engine::Rect& s = _c.spriteRef->rect();
  const auto whole = [](float _v) { return _v == std::floor(_v); };
  if (!whole(s.x) || !whole(s.y) || !whole(s.w) || !whole(s.h)) return false;
  const engine::Rect& r = _c.rect;
  const Vec2 tl = m_map.ToWindow({r.x, r.y});
  const Vec2 br = m_map.ToWindow({r.x + r.w, r.y + r.h});
  const SDL_Rect dst{Snap(tl.x), Snap(tl.y), Snap(br.x) - Snap(tl.x), Snap(br.y) - Snap(tl.y)};
  // One texture pixel to one output pixel, so its nine slices (if any) all keep their size too.
  if (dst.w != static_cast<int>(s.w) || dst.h != static_cast<int>(s.h)) return false;
  const SDL_Rect part = FillPart(_c, tl, br, dst);
  if (part.w <= 0 || part.h <= 0) return true;
  _from = {static_cast<int>(s.x) + part.x, static_cast<int>(s.y) + part.y, part.w, part.h};
  _to = {dst.x + part.x, dst.y + part.y, part.w, part.h};
  return true;
}

bool Canvas::DrawFlatShape(const DrawCommand& _c, float _radius) {
  const FlatPlan plan = PlanFlatShape(_c, _radius);
  if (plan.kind != FlatPlan::Kind::DRAW) return plan.kind == FlatPlan::Kind::NOTHING;
  const SDL_Rect dst = Offset(plan.part, plan.shape.x, plan.shape.y);
  const SDL_Color top = plan.top;
  const SDL_Color bottom = plan.bottom;

  if (plan.radius16 == 0 && top.a == 255 && bottom.a == 255) {
    // Opaque and square: plain fills, row by row for a gradient, with rows of the same colour
    // run together. Replacing the pixels is the same as blending an opaque colour, and far faster.
    VisibleParts(dst, m_command + 1, m_visible);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    const bool flat = std::memcmp(&top, &bottom, sizeof top) == 0;
    if (flat) SDL_SetRenderDrawColor(m_renderer, top.r, top.g, top.b, 255);
    for (const SDL_Rect& piece : m_visible) {
      if (flat) {
        SDL_RenderFillRect(m_renderer, &piece);
        continue;
      }
      int y = piece.y;
      while (y < piece.y + piece.h) {
        const SDL_Color c = GradientRow(top, bottom, y - plan.shape.y, plan.shape.h);
        int next = y + 1;
        for (; next < piece.y + piece.h; ++next) {
          const SDL_Color below = GradientRow(top, bottom, next - plan.shape.y, plan.shape.h);
          if (std::memcmp(&c, &below, sizeof c) != 0) break;
        }
        SDL_SetRenderDrawColor(m_renderer, c.r, c.g, c.b, 255);
        const SDL_Rect band{piece.x, y, piece.w, next - y};
        SDL_RenderFillRect(m_renderer, &band);
        y = next;
      }
    }
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    return true;
  }
  const BakedShape shape = m_shapes.Shape(
      m_renderer, ShapeKey{.width = plan.shape.w, .height = plan.shape.h, .radius = plan.radius16, .top = top, .bottom = bottom});
  if (!shape.texture) return false;
  VisibleParts(dst, m_command + 1, m_visible);
  for (const SDL_Rect& piece : m_visible) {
    ShapeCopies(shape, Offset(piece, -plan.shape.x, -plan.shape.y), m_shapeCopies);
    for (const ShapeCopy& copy : m_shapeCopies) {
      const SDL_Rect to = Offset(copy.to, plan.shape.x, plan.shape.y);
      SDL_RenderCopy(m_renderer, shape.texture, &copy.from, &to);
    }
  }
  return true;
}

void Canvas::FindOccluders(const engine::DrawList& _list) {
  size_t depth = 0;  // inside layers and cameras, commands draw into pictures of their own
  for (size_t i = 0; i < _list.commands.size(); ++i) {
    const DrawCommand& c = _list.commands[i];
    if (c.kind == DrawCommand::Kind::LAYER_BEGIN || c.kind == DrawCommand::Kind::CAMERA_BEGIN) ++depth;
    if ((c.kind == DrawCommand::Kind::LAYER_END || c.kind == DrawCommand::Kind::CAMERA_END) && depth > 0) --depth;
    if (depth > 0 || (c.kind != DrawCommand::Kind::RECT && c.kind != DrawCommand::Kind::IMAGE)) continue;
    const engine::Rect& r = c.rect;
    if (!(r.w > 0.0f) || !(r.h > 0.0f)) continue;
    // The same choices as drawing makes: a sprite with a picture, else the shape.
    if (c.kind == DrawCommand::Kind::IMAGE && c.spriteRef && c.spriteRef->texture()) {
      SpriteTexture& tex = FindOrDecode(c.spriteRef->texture(), c.spriteRef.get());
      if (tex.drawable()) {
        SDL_Rect from{};
        SDL_Rect to{};
        if (c.color.a <= 0.0f || !PlanSpriteCopy(c, from, to) || SDL_RectEmpty(&to)) continue;
        const SDL_Rect inside = SpriteInterior(tex, *c.spriteRef);
        SDL_Rect hit{};
        if (SDL_IntersectRect(&inside, &from, &hit)) m_occluders.push_back({i, Offset(hit, to.x - from.x, to.y - from.y)});
        continue;
      }
    }
    const FlatPlan plan = PlanFlatShape(c, ShapeRadius(c));
    if (plan.kind != FlatPlan::Kind::DRAW || plan.top.a != 255 || plan.bottom.a != 255) continue;
    // A rounded rectangle is opaque over a cross: full width between its corners' rows, full
    // height between their columns.
    const SDL_Rect shown = Offset(plan.part, plan.shape.x, plan.shape.y);
    const int inset = (plan.radius16 + 15) / 16;
    const SDL_Rect bands[2] = {{plan.shape.x, plan.shape.y + inset, plan.shape.w, plan.shape.h - 2 * inset},
                               {plan.shape.x + inset, plan.shape.y, plan.shape.w - 2 * inset, plan.shape.h}};
    for (const SDL_Rect& band : bands) {
      SDL_Rect hit{};
      if (SDL_IntersectRect(&band, &shown, &hit)) m_occluders.push_back({i, hit});
      if (inset == 0) break;
    }
  }
}

void Canvas::VisibleParts(const SDL_Rect& _area, size_t _from, std::vector<SDL_Rect>& _out) const {
  _out.clear();
  if (_area.w <= 0 || _area.h <= 0) return;
  _out.push_back(_area);
  // Inside a layer, what comes later in the list is drawn elsewhere.
  if (!m_openLayers.empty()) return;
  // Enough pieces to cut a shape around a few covers; past that, drawing a hidden pixel is
  // cheaper than cutting further.
  constexpr size_t MAX_PIECES = 24;
  for (const Occluder& o : m_occluders) {
    if (o.command < _from) continue;
    for (size_t k = _out.size(); k-- > 0;) {
      const SDL_Rect piece = _out[k];
      SDL_Rect hit{};
      if (!SDL_IntersectRect(&piece, &o.rect, &hit)) continue;
      if (_out.size() + 3 > MAX_PIECES) return;
      _out.erase(_out.begin() + static_cast<ptrdiff_t>(k));
      const SDL_Rect rest[4] = {{piece.x, piece.y, piece.w, hit.y - piece.y},
                                {piece.x, hit.y + hit.h, piece.w, piece.y + piece.h - hit.y - hit.h},
                                {piece.x, hit.y, hit.x - piece.x, hit.h},
                                {hit.x + hit.w, hit.y, piece.x + piece.w - hit.x - hit.w, hit.h}};
      for (const SDL_Rect& part : rest) {
        if (part.w > 0 && part.h > 0) _out.push_back(part);
      }
    }
    if (_out.empty()) return;
  }
}

}  // namespace platform::sdl
