#include "game/game_module.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/foundation/boot_progress_view.h"
#include "game/foundation/game_data_utility.h"
#include "game/foundation/game_world.h"
#include "game/save/event_flag.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"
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
    return user ? nlohmann::json(ToJson(user->Data)) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("box", []() -> nlohmann::json {
    nlohmann::json list = nlohmann::json::array();
    if (const UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData()) {
      for (const auto& info : box->GetUserAnimaBoxDataInfo()) list.push_back(nlohmann::json(ToJson(info)));
    }
    return list;
  });
  _engine.AddStateProvider("record", []() -> nlohmann::json {
    nlohmann::json list = nlohmann::json::array();
    if (const UserAnimaRecordData* record = GameDataUtility::GetUserAnimaRecordData()) {
      for (const auto& info : record->GetDataList()) list.push_back(nlohmann::json(ToJson(info)));
    }
    return list;
  });
  _engine.AddStateProvider("settings", []() -> nlohmann::json {
    const UserSettingData* settings = GameDataUtility::GetUserSettingData();
    return settings ? nlohmann::json(ToJson(settings->Data)) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("flags", []() -> nlohmann::json {
    // Every flag the game knows, by name; one never set reads false without the error line.
    nlohmann::json flags = nlohmann::json::object();
    const auto& table = EventFlag::Instance().globalBitFlags;
    for (const EventFlags flag : {EventFlags::FirstTutorial_Box, EventFlags::FirstTutorial_Shop}) {
      const Hash32 key = Hash32::ComputeCrc32(EventFlagName(flag), kStringEncode::UTF8);
      flags[EventFlagName(flag)] = table.IsExist(key) && table.Get(key);
    }
    return flags;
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
  SaveStore::Reset();
  EventFlag::ResetForNewWorld();
}

}  // namespace game
