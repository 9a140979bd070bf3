#include "game/shop/shop_input_controller.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/world.h"
#include "game/shop/shop_manager.h"

namespace game {

ShopManager* ShopInputController::Manager() const {
  engine::GameObject* root = m_RootShopItem.Get();
  return root ? root->GetComponent<ShopManager>() : nullptr;
}

bool ShopInputController::FirstTouch(engine::Vec2& _out) const {
  const engine::Input& input = world().engine().input();
  for (const engine::Touch& t : input.touches()) {
    if (t.phase == engine::TouchPhase::ENDED || t.phase == engine::TouchPhase::CANCELED) continue;
    _out = t.position;
    return true;
  }
  _out = engine::Vec2{};
  return false;
}

void ShopInputController::OnPointerDown() {
  const ShopManager* mgr = Manager();
  if (!mgr || !mgr->IsCanMoving()) return;
  engine::Vec2 p;
  (void)FirstTouch(p);
  m_vFirstTouchPos = p;
  m_vPrevTouchPos = p;
  m_fOneFrameLength = 0.0f;
  m_isOnTouch = true;
}

void ShopInputController::Update(float /*_deltaTime*/) {
  if (!m_isOnTouch) return;
  ShopManager* mgr = Manager();
  if (!mgr || !mgr->IsCanMoving()) return;
  engine::Vec2 p;
  const bool isDown = FirstTouch(p);
  if (mgr->IsAutoNextMoving()) {
    // The finger is followed while the ring glides, so that the first frame after the glide
    // measures that frame's movement, not all of it since the press, and is no false flick.
    if (isDown) m_vPrevTouchPos = p;
    return;
  }
  if (isDown) {
    m_fOneFrameLength = std::abs(p.x - m_vPrevTouchPos.x);
    m_vPrevTouchPos = p;
    mgr->OnMoveItem(engine::Vec2{p.x - m_vFirstTouchPos.x, p.y - m_vFirstTouchPos.y});
    return;
  }
  if (m_fOneFrameLength > NEXT_ITEM_ONE_FRAME_LENGTH) mgr->MoveNextItem(m_vPrevTouchPos.x - m_vFirstTouchPos.x > 0.0f ? 1 : -1);
  m_isOnTouch = false;
}

}  // namespace game
