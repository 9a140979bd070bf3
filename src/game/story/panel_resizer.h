// A drag handle that resizes a panel within limits. The panel keeps its centre, so it grows
// to both sides; dragging right widens it and dragging down (the screen's y points down) makes
// it taller.
#pragma once

#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui.h"

namespace game {

class PanelResizer : public engine::Component, public engine::IPointerHandler {
 public:
  // Set in the scene.
  engine::Weak<engine::GameObject> target;
  engine::Vec2 minSize{100.0f, 100.0f};
  engine::Vec2 maxSize{400.0f, 400.0f};

  engine::Vec2 originalLocalPointerPosition{};
  engine::Vec2 originalSizeDelta{};

  void OnPointerDown(const engine::PointerEventData& _e) override;
  void OnDrag(const engine::PointerEventData& _e) override;

  // A screen point in the panel's own units, from its centre.
  [[nodiscard]] static engine::Vec2 ScreenToLocal(const engine::GameObject& _panel, engine::Vec2 _screen) noexcept;
};

}  // namespace game
