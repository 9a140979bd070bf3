#include "game/scenes/register_scenes.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/fotter_scene_entry.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"

namespace game {

namespace {

// Open message windows by object name, in tree order, in every loaded scene.
void CollectOpenWindows(const engine::GameObject& _object, nlohmann::json& _out) {
  if (const MsgWin* win = _object.GetComponent<MsgWin>(); win && win->IsOpen()) _out.push_back(_object.name());
  for (const auto& child : _object.children()) CollectOpenWindows(*child, _out);
}

// The debug tools' scene jump: the content scene NAME replaces the loaded ones, through the
// scene manager as a footer change would, without fade or music.
bool DebugScene(const std::vector<std::string>& _args, std::string& _what) {
  SceneID id = SceneID::None;
  for (const auto& [sceneID, names] : SceneDef::mapCreateSceneTbl()) {
    if (SceneIDName(sceneID) == _args[0]) id = sceneID;
  }
  if (id == SceneID::None) {
    _what = "no content scene named '" + _args[0] + "'";
    return false;
  }
  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (!mgr) {
    _what = "no SceneManager on \"GameWorld\" yet (run the boot first)";
    return false;
  }
  // The scene asked for is unloaded too when it is loaded already, so it starts afresh. The
  // shown anima lives in the world scene; it goes as it does when a scene is left by its own
  // controls, so the next scene builds its own.
  for (const std::string& loaded : engine::World::Current()->ContentSceneNames()) mgr->ReserveRemoveScene(loaded);
  while (engine::GameObject* shown = GameUtility::SearchDisplayAnimaObj()) engine::World::Current()->Destroy(shown);
  SceneCreateInfo info;
  info.sceneID = id;
  mgr->ReserveAddScene(info);
  return true;
}

}  // namespace

void RegisterScenesComponents(engine::ComponentRegistry& _r) {
  _r.Register<SceneManager>("SceneManager");
  _r.Register<SceneSetup>("SceneSetup");
  _r.Register<MsgWin>("MsgWin")
      .Field("m_RefBlackBoardObj", &MsgWin::m_RefBlackBoardObj)
      .Field("m_RefWinTextComp", &MsgWin::m_RefWinTextComp)
      .Field("m_sOpenSE", &MsgWin::m_sOpenSE)
      .Field("m_sCloseSE", &MsgWin::m_sCloseSE);
  _r.Register<ButtonMsgWinOK>("ButtonMsgWinOK").Method("OnClick", &ButtonMsgWinOK::OnClick);
  _r.Register<ButtonMsgWinYes>("ButtonMsgWinYes").Method("OnClick", &ButtonMsgWinYes::OnClick);
  _r.Register<ButtonMsgWinNo>("ButtonMsgWinNo").Method("OnClick", &ButtonMsgWinNo::OnClick);
  _r.Register<FadeCtrl>("FadeCtrl").Field("m_RefObject", &FadeCtrl::m_RefObject).Field("m_FadeColor", &FadeCtrl::m_FadeColor);
  _r.Register<FotterUI>("FotterUI")
      .Field("m_HomeIconImage", &FotterUI::m_HomeIconImage)
      .Field("m_HomeIconSelectImage", &FotterUI::m_HomeIconSelectImage)
      .Field("m_BoxIconImage", &FotterUI::m_BoxIconImage)
      .Field("m_BoxIconSelectImage", &FotterUI::m_BoxIconSelectImage)
      .Field("m_DictionaryIconImage", &FotterUI::m_DictionaryIconImage)
      .Field("m_DictionaryIconSelectImage", &FotterUI::m_DictionaryIconSelectImage)
      .Field("m_ShopIconImage", &FotterUI::m_ShopIconImage)
      .Field("m_ShopIconSelectImage", &FotterUI::m_ShopIconSelectImage)
      .Field("m_JournalIconImage", &FotterUI::m_JournalIconImage)
      .Field("m_JournalIconSelectImage", &FotterUI::m_JournalIconSelectImage);
  _r.Register<ButtonFotterIcon>("ButtonFotterIcon")
      .Field("m_IconType", &ButtonFotterIcon::m_IconType)
      .Method("OnDown", &ButtonFotterIcon::OnDown)
      .Method("OnUp", &ButtonFotterIcon::OnUp)
      .Method("OnClick", &ButtonFotterIcon::OnClick)
      .Method("OnEndClickAnime", &ButtonFotterIcon::OnEndClickAnime);
  _r.Register<FotterSceneEntry>("FotterSceneEntry")
      .Field("m_IconType", &FotterSceneEntry::m_IconType)
      .Field("m_sBGMName", &FotterSceneEntry::m_sBGMName);
}

void RegisterScenesAutomation(engine::Engine& _engine) {
  engine::World* world = &_engine.world();
  _engine.AddStateProvider("windows", [world]() -> nlohmann::json {
    nlohmann::json open = nlohmann::json::array();
    for (const auto& scene : world->scenes()) {
      for (const auto& root : scene->roots()) CollectOpenWindows(*root, open);
    }
    return open;
  });
  // The title the game gives the desktop window ("" before it gave one).
  _engine.AddStateProvider("windowTitle", [&_engine]() -> nlohmann::json { return _engine.windowTitle(); });
  _engine.AddScriptCommand("debug-scene", {.minArgs = 1, .maxArgs = 1, .run = DebugScene});
}

}  // namespace game
