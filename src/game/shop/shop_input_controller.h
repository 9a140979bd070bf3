// Turns the first finger into ring movement: a press on the swipe area starts tracking; while
// the finger is down the ring follows its horizontal distance from where it pressed; a release
// whose last frame moved far (a flick) moves the ring to the neighbouring item, a slow one leaves
// the offset to the ring, which either moves on (a long swipe) or glides back to rest.
#pragma once

#include "engine/object.h"
#include "engine/transform.h"

namespace game {

class ShopManager;

class ShopInputController : public engine::Component {
 public:
  // Set in the scene.
  engine::Weak<engine::GameObject> m_RootShopItem;
  float NEXT_ITEM_ONE_FRAME_LENGTH = 0.0f;  // pixels in the last frame that make a flick

  engine::Vec2 m_vFirstTouchPos{};
  engine::Vec2 m_vPrevTouchPos{};
  float m_fOneFrameLength = 0.0f;
  bool m_isOnTouch = false;

  // Bound to a press on the swipe area.
  void OnPointerDown();
  void Update(float _deltaTime) override;

 private:
  [[nodiscard]] ShopManager* Manager() const;
  // The first finger's position, (0, 0) without one; false when no finger is down.
  [[nodiscard]] bool FirstTouch(engine::Vec2& _out) const;
};

}  // namespace game
