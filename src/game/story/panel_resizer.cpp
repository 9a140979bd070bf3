#include "game/story/panel_resizer.h"

#include <algorithm>

namespace game {

engine::Vec2 PanelResizer::ScreenToLocal(const engine::GameObject& _panel, engine::Vec2 _screen) noexcept {
  const engine::Rect r = engine::ScreenRect(_panel);
  const engine::Vec2 c = r.Center();
  const engine::Vec2 size = _panel.transform().size;
  // The rectangle's size over the panel's own size is the scale of every parent and its own;
  // a panel of no size has no scale to undo.
  const float sx = size.x > 0.0f && r.w > 0.0f ? r.w / size.x : 1.0f;
  const float sy = size.y > 0.0f && r.h > 0.0f ? r.h / size.y : 1.0f;
  return {(_screen.x - c.x) / sx, (_screen.y - c.y) / sy};
}

void PanelResizer::OnPointerDown(const engine::PointerEventData& _e) {
  engine::GameObject* panel = target.Get();
  if (!panel) return;
  originalSizeDelta = panel->transform().size;
  originalLocalPointerPosition = ScreenToLocal(*panel, _e.position);
}

void PanelResizer::OnDrag(const engine::PointerEventData& _e) {
  engine::GameObject* panel = target.Get();
  if (!panel) return;
  const engine::Vec2 local = ScreenToLocal(*panel, _e.position);
  const engine::Vec2 d{local.x - originalLocalPointerPosition.x, local.y - originalLocalPointerPosition.y};
  engine::Vec2 size{originalSizeDelta.x + d.x, originalSizeDelta.y + d.y};
  size.x = std::clamp(size.x, minSize.x, std::max(minSize.x, maxSize.x));
  size.y = std::clamp(size.y, minSize.y, std::max(minSize.y, maxSize.y));
  panel->transform().size = size;
}

}  // namespace game
