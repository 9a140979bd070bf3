// The desktop keyboard and mouse wheel, on the world's "GameWorld": a key does what a player
// would otherwise tap.
//
// - Esc answers the open message window with its "No" (or, with only one button, its "OK"),
//   else closes the option panel as its Cancel button does, else leaves the credits.
// - Enter and Space press the open window's primary answer: "ButtonNo" on a question whose safe
//   answer is No (the wake question), else "ButtonYes", else "ButtonOK".
// - The arrow keys and the wheel move the home scene's time slider by one step while no window
//   is open (right, up and the wheel turned up lengthen the sleep).
// Nothing happens while the game takes no input (scene changes, the input mask).
#pragma once

#include "engine/object.h"

namespace game {

class KeyboardControls : public engine::Component {
 public:
  static constexpr const char* SLIDER_NAME = "SliderTimeLimit";
  static constexpr const char* OPTION_PANEL_NAME = "RootOption";
  static constexpr const char* OPTION_CANCEL_NAME = "CancelButton";

  void Update(float _deltaTime) override;

 private:
  // The message window that is shown on top, or null.
  [[nodiscard]] engine::GameObject* FindOpenWindow() const;
  void OnEscape();
  void OnConfirm();
  void MoveSlider(int _steps);
};

}  // namespace game
