/*
 * Slides a panel between two positions with a single timer, `deltaTime`, which runs up in kIn,
 * measures the showing time in kShow and runs back down in kOut. Both slides take their position
 * from that timer, so turning round midway causes no jump. The touch area only looks up the menu
 * and calls PlayAnimation; the movement itself happens in Update.
 */
#include "game/story/hide_menu.h"

#include <algorithm>

namespace game {

float HideMenu::CubicEasing(float _t, float _b, float _c, float _d) noexcept {
  if (_d <= 0.0f) return _b + _c;
  const float r = _t / _d;
  // With b 0, c 80 and half the duration gone, r is 0.5 and the result 80 * 0.125 = 10: slow at
  // first, fast at the end.
  return _b + _c * r * r * r;
}

void HideMenu::PlayAnimation() noexcept {
  if (state == State::kNone || state == State::kOut) state = State::kIn;
}

engine::Vec2 HideMenu::SlidePosition() const noexcept {
  const engine::Vec2 offset{movedPosition.x - originalPosition.x, movedPosition.y - originalPosition.y};
  return {CubicEasing(deltaTime, originalPosition.x, offset.x, animeDuration),
          CubicEasing(deltaTime, originalPosition.y, offset.y, animeDuration)};
}

void HideMenu::SetPosition(engine::Vec2 _position) noexcept {
  engine::Transform& t = gameObject().transform();
  t.position.x = _position.x;
  t.position.y = _position.y;
}

void HideMenu::Update(float _deltaTime) {
  engine::Vec2 position{gameObject().transform().position.x, gameObject().transform().position.y};
  switch (state) {
    case State::kIn:
      deltaTime = std::min(deltaTime + _deltaTime, animeDuration);
      position = SlidePosition();
      if (deltaTime >= animeDuration) {
        deltaTime = 0.0f;
        state = State::kShow;
      }
      break;
    case State::kShow:
      deltaTime += _deltaTime;
      if (deltaTime >= showDuration) {
        // The slide out counts down from the full duration, so it begins at movedPosition, where
        // the slide in ended.
        deltaTime = animeDuration;
        state = State::kOut;
      }
      break;
    case State::kOut:
      deltaTime = std::max(deltaTime - _deltaTime, 0.0f);
      position = SlidePosition();
      if (deltaTime <= 0.0f) state = State::kNone;
      break;
    case State::kNone:
      deltaTime = 0.0f;
      break;
  }
  SetPosition(position);
}

void HideMenuArea::Awake() {
  if (engine::GameObject* obj = hideMenuObject.Get()) menu = obj->GetComponent<HideMenu>();
}

void HideMenuArea::Play() {
  if (!menu) Awake();
  if (HideMenu* m = menu.Get()) m->PlayAnimation();
}

void HideMenuArea::OnPointerDown(const engine::PointerEventData& /*_e*/) { Play(); }
void HideMenuArea::OnDrag(const engine::PointerEventData& /*_e*/) { Play(); }

}  // namespace game
