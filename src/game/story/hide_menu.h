// A panel that slides in from its resting place, stays shown for a while and slides back
// (`HideMenu`), and the invisible touch area that starts the slide (`HideMenuArea`).
//
// Positions are the panel's anchored position: its centre offset from its parent's centre. The
// panel's rectangle is its own object's transform, written every frame.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui.h"

namespace game {

class HideMenu : public engine::Component {
 public:
  enum class State : int32_t { kNone = 0, kIn = 1, kShow = 2, kOut = 3 };

  // Set in the scene.
  engine::Vec2 originalPosition{};
  engine::Vec2 movedPosition{};
  float animeDuration = 0.1f;
  float showDuration = 1.0f;

  float deltaTime = 0.0f;
  State state = State::kNone;

  void Update(float _deltaTime) override;

  // Starts the slide in; a panel sliding back turns around from where it is, keeping its
  // timer. A panel already sliding in or shown is left alone, so pressing again never
  // lengthens the showing time.
  void PlayAnimation() noexcept;

  // The cubic ease-in b + c (t / d)^3; a zero duration counts as finished.
  [[nodiscard]] static float CubicEasing(float _t, float _b, float _c, float _d) noexcept;

 private:
  void SetPosition(engine::Vec2 _position) noexcept;
  [[nodiscard]] engine::Vec2 SlidePosition() const noexcept;
};

// A press or a drag on this area slides its menu in.
class HideMenuArea : public engine::Component, public engine::IPointerHandler {
 public:
  // Set in the scene.
  engine::Weak<engine::GameObject> hideMenuObject;
  // Its HideMenu, taken when the area is created (and again on a press if it was missing).
  engine::Weak<HideMenu> menu;

  void Awake() override;
  void OnPointerDown(const engine::PointerEventData& _e) override;
  void OnDrag(const engine::PointerEventData& _e) override;

 private:
  void Play();
};

}  // namespace game
