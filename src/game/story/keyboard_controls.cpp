#include "game/story/keyboard_controls.h"

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/story/credit.h"

namespace game {
namespace {

// The last shown message window below `_object`, in tree order.
void FindShownWindow(engine::GameObject& _object, engine::GameObject*& _found) {
  if (!_object.activeSelf()) return;
  if (_object.GetComponent<MsgWin>()) _found = &_object;
  for (const auto& child : _object.children()) FindShownWindow(*child, _found);
}

// The active, enabled button named `_name` below `_root`, or null.
engine::Button* FindButton(engine::GameObject& _root, const char* _name) {
  engine::GameObject* obj = _root.FindDescendant(_name, false);
  engine::Button* button = obj ? obj->GetComponent<engine::Button>() : nullptr;
  return button && button->IsActiveAndEnabled() ? button : nullptr;
}

// Presses the button named `_name` below `_root`; false when there is none.
bool PressButton(engine::GameObject& _root, const char* _name) {
  engine::Button* button = FindButton(_root, _name);
  if (!button) return false;
  button->Press();
  return true;
}

}  // namespace

void KeyboardControls::Update(float /*_deltaTime*/) {
  const engine::Input& input = world().engine().input();
  if (input.keysPressed().empty() && input.wheelSteps() == 0) return;
  if (!GameUtility::IsInputEnable()) return;
  int steps = input.wheelSteps();
  for (const engine::Key key : input.keysPressed()) {
    switch (key) {
      case engine::Key::ESCAPE:
        OnEscape();
        break;
      case engine::Key::ENTER:
      case engine::Key::SPACE:
        OnConfirm();
        break;
      case engine::Key::RIGHT:
      case engine::Key::UP:
        ++steps;
        break;
      case engine::Key::LEFT:
      case engine::Key::DOWN:
        --steps;
        break;
    }
  }
  if (steps != 0) MoveSlider(steps);
}

engine::GameObject* KeyboardControls::FindOpenWindow() const {
  // The world scene (the first) holds the shared windows, drawn over the content scene's own.
  engine::GameObject* found = nullptr;
  const auto& scenes = world().scenes();
  for (auto it = scenes.begin(); it != scenes.end() && !found; ++it) {
    for (const auto& root : (*it)->roots()) FindShownWindow(*root, found);
  }
  return found;
}

void KeyboardControls::OnEscape() {
  if (engine::GameObject* win = FindOpenWindow()) {
    if (!PressButton(*win, "ButtonNo")) (void)PressButton(*win, "ButtonOK");
    return;
  }
  if (engine::GameObject* option = world().Find(OPTION_PANEL_NAME)) {
    (void)PressButton(*option, OPTION_CANCEL_NAME);
    return;
  }
  if (engine::GameObject* root = world().Find("Credit")) {
    Credit* credit = root->GetComponent<Credit>();
    if (credit && credit->m_sceneState == Credit::SceneState::FREE) credit->ChangeSceneState(Credit::SceneState::LEAVE);
  }
}

void KeyboardControls::OnConfirm() {
  engine::GameObject* win = FindOpenWindow();
  if (!win) return;
  // The answer the window offers as its primary one: "No" on a question whose safe answer is No,
  // else "Yes", else the only "OK".
  const MsgWin* msgWin = win->GetComponent<MsgWin>();
  if (msgWin && msgWin->IsPrimaryAnswerNo() && PressButton(*win, "ButtonNo")) return;
  if (!PressButton(*win, "ButtonYes")) (void)PressButton(*win, "ButtonOK");
}

void KeyboardControls::MoveSlider(int _steps) {
  if (FindOpenWindow()) return;
  engine::GameObject* obj = world().Find(SLIDER_NAME);
  engine::Slider* slider = obj ? obj->GetComponent<engine::Slider>() : nullptr;
  if (!slider || !slider->IsActiveAndEnabled() || !slider->m_interactable) return;
  slider->SetValue(slider->value() + static_cast<float>(_steps));
}

}  // namespace game
