#include "game/scenes/game_utility.h"

#include "engine/log.h"
#include "engine/world.h"

namespace game {
namespace {

engine::Weak<engine::GameObject> s_GameWorldObj;
engine::Weak<engine::GameObject> s_TopInputMask;

}  // namespace

engine::GameObject* GameUtility::GetGameWorldObj() {
  if (!s_GameWorldObj) {
    if (engine::World* w = engine::World::Current()) s_GameWorldObj = w->Find("GameWorld");
  }
  return s_GameWorldObj.Get();
}

void GameUtility::SetInputMaskEnable(bool _isEnable) {
  if (!s_TopInputMask) {
    engine::World* w = engine::World::Current();
    engine::GameObject* root = w ? w->Find("RootInputMask") : nullptr;
    if (!root) {
      engine::Log::Error("[GameUtility] the world scene has no active object \"RootInputMask\"");
      return;
    }
    s_TopInputMask = root->FindChild("TopInputMask");
    if (!s_TopInputMask) {
      engine::Log::Error("[GameUtility] \"RootInputMask\" has no child \"TopInputMask\"");
      return;
    }
  }
  engine::GameObject* mask = s_TopInputMask.Get();
  if (mask->activeSelf() != _isEnable) mask->SetActive(_isEnable);
}

void GameUtility::ResetForNewWorld() {
  s_isInputEnable = false;
  FrameRate = 30;
  s_GameWorldObj.Reset();
  s_TopInputMask.Reset();
}

}  // namespace game
