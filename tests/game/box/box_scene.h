// The shipped world with the shipped box scene entered, for a player whose box holds the anima a
// test lists (species, level, favourite) and who has seen the box's first-visit help unless a
// test asks otherwise.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/files.h"
#include "engine/world.h"
#include "game/box/box_content.h"
#include "game/box/box_manager.h"
#include "game/box/box_menu.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

namespace testing_support {

struct BoxAnima {
  uint32_t animaID = 30;
  uint32_t level = 1;
  bool favorite = false;
};

class BoxScene {
 public:
  // Adds the anima (user anima ids 0, 1, ... in list order), chooses `_select` as the home anima
  // and enters the box. False (with a test failure) when the boot or the scene does not come up.
  bool Enter(const std::vector<BoxAnima>& _anima, uint32_t _select, bool _helpSeen = true) {
    if (!m_world.ok() || !m_world.Boot()) return false;
    game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
    game::GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Box, _helpSeen);
    for (const BoxAnima& a : _anima) {
      const uint32_t id = game::GameDataUtility::AddUserAnima(a.animaID, a.level);
      if (a.favorite) box()->SearchData(id)->favorite = 1;
    }
    game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(_select);
    if (!m_world.Enter("BoxMenu")) return false;
    return m_world.FramesUntil([&] {
      const game::BoxMenu* menu = boxMenu();
      return menu && menu->m_sceneState != game::BoxMenu::SceneState::PRE_BUILD && manager() &&
             (_anima.empty() || manager()->m_isBuild);
    });
  }

  ShippedWorld& world() { return m_world; }
  engine::World& w() { return m_world.world(); }
  game::BoxMenu* boxMenu() {
    engine::GameObject* root = w().Find("BoxMenu");
    return root ? root->GetComponent<game::BoxMenu>() : nullptr;
  }
  game::BoxManager* manager() {
    engine::GameObject* canvas = w().Find("BoxCanvas");
    return canvas ? canvas->GetComponent<game::BoxManager>() : nullptr;
  }
  static game::UserAnimaBoxData* box() { return game::GameDataUtility::GetUserAnimaBoxData(); }
  static uint32_t selectedHome() { return game::GameDataUtility::GetUserData()->GetSelectUserAnimaID(); }

  // The grid's cells as user anima ids, in grid order.
  std::vector<uint32_t> Cells() {
    std::vector<uint32_t> ids;
    for (const game::BoxContent* c : manager()->m_boxContentsList) ids.push_back(c->userAnimaID());
    return ids;
  }
  game::BoxContent* Cell(uint32_t _userAnimaID) {
    for (game::BoxContent* c : manager()->m_boxContentsList) {
      if (c->userAnimaID() == _userAnimaID) return c;
    }
    return nullptr;
  }
  // The cell's name for a user anima id: "box_an00030_0".
  std::string CellName(uint32_t _userAnimaID) {
    const game::BoxContent* c = Cell(_userAnimaID);
    return c ? c->gameObject().name() : std::string();
  }
  engine::GameObject* Under(const char* _name) {
    engine::GameObject* canvas = w().Find("BoxCanvas");
    return canvas ? canvas->FindDescendant(_name, true) : nullptr;
  }
  bool ActiveSelf(const char* _name) {
    engine::GameObject* o = Under(_name);
    return o && o->activeSelf();
  }
  // The open OK or Yes/No window's text, or "" when neither is open.
  static std::string OpenWindowText() {
    for (game::MsgWin* win : {game::GameUtility::GetMsgWinOK(), game::GameUtility::GetMsgWinYesNo()}) {
      if (win && win->IsOpen() && win->m_RefWinTextComp) return win->m_RefWinTextComp->text();
    }
    return "";
  }
  std::string ReadSave(const char* _file) {
    const std::string dir = m_world.engine().folders().writable + "/Save/";
    return engine::ReadWholeFile(dir + _file, nullptr, 1 << 24).value_or("");
  }
  std::string BoxFile() { return ReadSave("j_cpt_user_anima_box_data.bin"); }

 private:
  ShippedWorld m_world;
};

}  // namespace testing_support
