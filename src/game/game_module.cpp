#include "game/game_module.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/foundation/boot_progress_view.h"
#include "game/foundation/game_data_utility.h"
#include "game/foundation/game_world.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& _r) {
  _r.Register<GameWorld>("GameWorld").Field("TARGET_FRAME_RATE", &GameWorld::TARGET_FRAME_RATE);
  _r.Register<SceneManager>("SceneManager");
  _r.Register<SceneSetup>("SceneSetup");
  _r.Register<UserData>("UserData");
  _r.Register<BootProgressView>("BootProgressView").Field("m_bar", &BootProgressView::m_bar);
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
  _engine.AddStateProvider("sound", []() -> nlohmann::json {
    const SoundManager& sound = SoundManager::GetInstance();
    return {{"bgm", sound.CurrentMusicName()},
            {"bgmVolume", SoundManager::GetVolumeBGM()},
            {"seVolume", SoundManager::GetVolumeSE()},
            {"se", sound.FramePlayedSE()}};
  });
}

void ResetGameStatics() {
  GameUtility::ResetForNewWorld();
  GameDataUtility::ResetForNewWorld();
  SoundManager::ResetForNewWorld();
}

}  // namespace game
