// The world's shared resources: the level-frame atlas and the three common effect templates every
// displayed anima carries. Loaded when the world object is made, released when it goes; kept by
// the world's game context.
#pragma once

#include <memory>
#include <string_view>

#include "game/resources/resource_manager.h"

namespace game {

class GameWorldResources {
 public:
  static constexpr const char* LV_FRAME_ATLAS_PATH = "UI/00_common/LVframe";
  static constexpr const char* FX_AURA_PATH = "prefab/effect/FX_Aura";
  static constexpr const char* FX_LV_MAX_PATH = "prefab/effect/FX_LevelMAX";
  static constexpr const char* FX_QUESTION_PATH = "prefab/effect/FX_Hatena";

  static void Initialize();
  static void LoadLvFrames();
  static void LoadAsyncCommonEffects();
  [[nodiscard]] static bool IsLoadingEffects();
  [[nodiscard]] static engine::TemplatePtr GetGameObject(const IResourceManager::Handle& _handle);
  [[nodiscard]] static engine::TemplatePtr GetFxAura();
  [[nodiscard]] static engine::TemplatePtr GetFxLvMax();
  [[nodiscard]] static engine::TemplatePtr GetFxQuestion();
  [[nodiscard]] static engine::SpritePtr FindLvFrame(std::string_view _fileName);
  static void Dispose();
};

}  // namespace game
