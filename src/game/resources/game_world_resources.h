// The world's shared resources: the level-frame atlas and the three common effect templates every
// displayed anima carries. Loaded when the world object is made, released when it goes.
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
  [[nodiscard]] static engine::TemplatePtr GetFxAura() { return GetGameObject(m_hdlFxAura); }
  [[nodiscard]] static engine::TemplatePtr GetFxLvMax() { return GetGameObject(m_hdlFxLvMax); }
  [[nodiscard]] static engine::TemplatePtr GetFxQuestion() { return GetGameObject(m_hdlFxQuestion); }
  [[nodiscard]] static engine::SpritePtr FindLvFrame(std::string_view _fileName);
  static void Dispose();

 private:
  static inline std::unique_ptr<ResSpriteAtlasManager> m_resSpriteAtlasManager;
  static inline std::unique_ptr<ResGameObjManager> m_resGameObjManager;
  static inline std::unique_ptr<AtlasList> m_lvFrameAtlasList;
  static inline IResourceManager::Handle m_hdlFxAura;
  static inline IResourceManager::Handle m_hdlFxLvMax;
  static inline IResourceManager::Handle m_hdlFxQuestion;
};

}  // namespace game
