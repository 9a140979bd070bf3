// The shipped world with the shipped home scene entered, for a player whose box holds one anima
// (species and level of the test's choosing) and who is past the first help.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/event_manager.h"
#include "game/sleep/main_game.h"
#include "game/sleep/sleep_manager.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

namespace testing_support {

class HomeScene {
 public:
  // False (with a test failure) when the boot or the scene does not come up.
  bool Enter(uint32_t _animaID, uint32_t _level, game::TutorialState _tutorial = game::TutorialState::MAIN_HELP_WIN_END) {
    if (!m_world.ok() || !m_world.Boot()) return false;
    game::GameDataUtility::SetTutorialState(_tutorial);
    const uint32_t id = game::GameDataUtility::AddUserAnima(_animaID, _level);
    game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(id);
    if (!m_world.Enter("MainGame")) return false;
    return m_world.FramesUntil([&] {
      const game::MainGame* main = mainGame();
      return main && main->m_sceneSubState != game::MainGame::SceneSubState::NONE &&
             main->m_sceneState != game::MainGame::SceneState::PRE_BUILD;
    });
  }

  ShippedWorld& world() { return m_world; }
  engine::World& w() { return m_world.world(); }
  game::MainGame* mainGame() {
    engine::GameObject* root = w().Find("MainGame");
    return root ? root->GetComponent<game::MainGame>() : nullptr;
  }
  game::EventManager* events() {
    engine::GameObject* root = w().Find("MainGame");
    return root ? root->GetComponent<game::EventManager>() : nullptr;
  }
  game::BaseAnima* anima() { return game::GameUtility::SearchDisplayAnimaInfo(); }
  engine::GameObject* Find(const char* _name) { return w().Find(_name); }
  // An object under an active one, inactive or not.
  engine::GameObject* Under(const char* _parent, const char* _name) {
    engine::GameObject* parent = w().Find(_parent);
    return parent ? parent->FindDescendant(_name, true) : nullptr;
  }

 private:
  ShippedWorld m_world;
};

}  // namespace testing_support
