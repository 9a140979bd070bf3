#include "game/game_module.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/foundation/boot_progress_view.h"
#include "game/foundation/game_data_utility.h"
#include "game/foundation/game_world.h"
#include "game/save/user_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

// Open message windows by object name, in tree order, in every loaded scene.
void CollectOpenWindows(const engine::GameObject& _object, nlohmann::json& _out) {
  if (const MsgWin* win = _object.GetComponent<MsgWin>(); win && win->IsOpen()) _out.push_back(_object.name());
  for (const auto& child : _object.children()) CollectOpenWindows(*child, _out);
}

}  // namespace

void RegisterGameComponents(engine::ComponentRegistry& _r) {
  _r.Register<GameWorld>("GameWorld").Field("TARGET_FRAME_RATE", &GameWorld::TARGET_FRAME_RATE);
  _r.Register<SceneManager>("SceneManager");
  _r.Register<SceneSetup>("SceneSetup");
  _r.Register<UserData>("UserData");
  _r.Register<BootProgressView>("BootProgressView").Field("m_bar", &BootProgressView::m_bar);
  _r.Register<MsgWin>("MsgWin")
      .Field("m_RefBlackBoardObj", &MsgWin::m_RefBlackBoardObj)
      .Field("m_RefWinTextComp", &MsgWin::m_RefWinTextComp)
      .Field("m_sOpenSE", &MsgWin::m_sOpenSE)
      .Field("m_sCloseSE", &MsgWin::m_sCloseSE);
  _r.Register<ButtonMsgWinOK>("ButtonMsgWinOK").Method("OnClick", &ButtonMsgWinOK::OnClick);
  _r.Register<ButtonMsgWinYes>("ButtonMsgWinYes").Method("OnClick", &ButtonMsgWinYes::OnClick);
  _r.Register<ButtonMsgWinNo>("ButtonMsgWinNo").Method("OnClick", &ButtonMsgWinNo::OnClick);
  _r.Register<FadeCtrl>("FadeCtrl").Field("m_RefObject", &FadeCtrl::m_RefObject).Field("m_FadeColor", &FadeCtrl::m_FadeColor);
}

void RegisterGame(engine::Engine& _engine) {
  ResetGameStatics();
  RegisterGameComponents(_engine.registry());
  engine::World* world = &_engine.world();
  _engine.AddStateProvider("boot", [world]() -> nlohmann::json {
    engine::GameObject* obj = world->Find("GameWorld");
    GameWorld* gw = obj ? obj->GetComponent<GameWorld>() : nullptr;
    return gw ? GameWorld::StateName(gw->state()) : "";
  });
  _engine.AddStateProvider("user", []() -> nlohmann::json {
    UserData* user = GameDataUtility::GetUserData();
    return user ? ToJson(user->Data) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("windows", [world]() -> nlohmann::json {
    nlohmann::json open = nlohmann::json::array();
    for (const auto& scene : world->scenes()) {
      for (const auto& root : scene->roots()) CollectOpenWindows(*root, open);
    }
    return open;
  });
}

void ResetGameStatics() {
  GameUtility::ResetForNewWorld();
  GameDataUtility::ResetForNewWorld();
  SoundManager::ResetForNewWorld();
}

}  // namespace game
