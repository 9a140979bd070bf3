// The credits scene's controller, on the root "Credit": scrolls the credits panel up the
// screen, faster while the screen is held, and returns to the home scene once the panel has
// passed its end line.
//
// `m_fScrollY` counts upwards, as the credits move; the screen's y points down, so the panel
// sits at minus that value.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class Credit : public engine::Component {
 public:
  enum class SceneState : int32_t { NONE = 0, PRE_BUILD = 1, FREE = 2, LEAVE = 3 };
  enum class SceneSubState : int32_t { NONE = 0, BUILD = 1, BUILD_WAIT = 2, EXEC = 3 };

  // Whom the closing line thanks (the makers are named at the top already).
  static constexpr const char* SPECIAL_THANKS_NAME = "Everyone who naps with us";

  // Set in the scene.
  float SCROLL_SPD = 100.0f;
  float SCROLL_ON_TOUCH_SPD = 400.0f;
  float CREDIT_END_LINE = 2000.0f;
  engine::Weak<engine::GameObject> m_RefRootCreditObj;
  engine::Weak<engine::Text> m_SpecialThanksText;

  SceneState m_sceneState = SceneState::NONE;
  SceneSubState m_sceneSubState = SceneSubState::NONE;
  bool m_isScreenTouchHold = false;
  float m_fScrollY = 0.0f;

  void Awake() override;
  void Update(float _deltaTime) override;

  // Bound to the press and release of the full-screen touch area.
  void OnDownScreenTouch() noexcept { m_isScreenTouchHold = true; }
  void OnUpScreenTouch() noexcept { m_isScreenTouchHold = false; }

  void ChangeSceneState(SceneState _state) noexcept;

  // The three thank-you lines, each naming the person twice, four blanks apart.
  [[nodiscard]] static std::string SpecialThanksLines(const std::string& _name);
  [[nodiscard]] static const char* SceneStateName(SceneState _state) noexcept;

 private:
  void UpdatePreBuild();
  void UpdateFree(float _deltaTime);
  engine::Task Col_ReturnMainGame();
};

}  // namespace game
