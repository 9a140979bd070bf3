// The shipped world booted headless with one owned anima of the test's choosing, and the way
// into the evolution scene the home scene takes: the scene manager hands the scene the user
// anima id as its first start-up value.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/world.h"
#include "game/evolution/evolution.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

namespace testing_support {

class EvolutionScene {
 public:
  // Boots, adds the anima (selected) and sets the tutorial state; false when the boot fails.
  bool Prepare(uint32_t _animaID, uint32_t _level, game::TutorialState _tutorial = game::TutorialState::NUTS_HELP_WIN_END) {
    if (!m_world.ok() || !m_world.Boot()) return false;
    game::GameDataUtility::SetTutorialState(_tutorial);
    m_userAnimaID = game::GameDataUtility::AddUserAnima(_animaID, _level);
    game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(m_userAnimaID);
    game::GameDataUtility::Save();
    return true;
  }

  // Opens the scene for the user anima id and runs frames until its controller has left the
  // pre-build (or gave up on it); false when it never did.
  bool Open(int32_t _userAnimaID) {
    game::SceneCreateInfo info;
    info.sceneID = game::SceneID::Evolution;
    info.value[0] = _userAnimaID;
    info.value_num = 1;
    for (const std::string& loaded : w().ContentSceneNames()) m_world.sceneManager().ReserveRemoveScene(loaded);
    m_world.sceneManager().ReserveAddScene(info);
    return m_world.FramesUntil([&] {
      const game::Evolution* evo = evolution();
      return evo && evo->m_sceneState != game::Evolution::SceneState::PRE_BUILD;
    });
  }
  bool Open() { return Open(static_cast<int32_t>(m_userAnimaID)); }

  // Runs frames until the Yes/No question is open; false when it never opened.
  bool UntilConfirm() {
    return m_world.FramesUntil([] { return game::GameUtility::GetMsgWinYesNo()->IsOpen(); }, 60 * 10);
  }
  // Runs frames until the home scene is loaded and the evolution scene gone.
  bool UntilHome() {
    return m_world.FramesUntil(
        [&] { return w().ContentSceneNames() == std::vector<std::string>{"MainGame"} && w().Find("MainGame"); }, 60 * 30);
  }

  ShippedWorld& world() { return m_world; }
  engine::World& w() { return m_world.world(); }
  [[nodiscard]] uint32_t userAnimaID() const noexcept { return m_userAnimaID; }
  game::Evolution* evolution() {
    engine::GameObject* root = w().Find("Evolution");
    return root ? root->GetComponent<game::Evolution>() : nullptr;
  }
  const game::UserAnimaBoxDataInfo* owned() { return game::GameDataUtility::GetUserAnimaBoxData()->SearchData(m_userAnimaID); }

 private:
  ShippedWorld m_world;
  uint32_t m_userAnimaID = 0;
};

}  // namespace testing_support
