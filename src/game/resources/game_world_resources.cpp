#include "game/resources/game_world_resources.h"

namespace game {

void GameWorldResources::Initialize() {
  m_resSpriteAtlasManager = std::make_unique<ResSpriteAtlasManager>();
  m_resGameObjManager = std::make_unique<ResGameObjManager>();
  m_lvFrameAtlasList = std::make_unique<AtlasList>();
}

void GameWorldResources::LoadLvFrames() {
  if (!m_resSpriteAtlasManager || !m_lvFrameAtlasList) return;
  const auto handle = m_resSpriteAtlasManager->Load(LV_FRAME_ATLAS_PATH, false);
  if (auto* atlas = m_resSpriteAtlasManager->GetAs<ResSpriteAtlas>(handle)) {
    if (auto data = atlas->Data()) m_lvFrameAtlasList->List.push_back(std::move(data));
  }
}

void GameWorldResources::LoadAsyncCommonEffects() {
  if (!m_resGameObjManager) return;
  m_hdlFxAura = m_resGameObjManager->Load(FX_AURA_PATH, true);
  m_hdlFxLvMax = m_resGameObjManager->Load(FX_LV_MAX_PATH, true);
  m_hdlFxQuestion = m_resGameObjManager->Load(FX_QUESTION_PATH, true);
}

bool GameWorldResources::IsLoadingEffects() {
  if (!m_resGameObjManager) return false;
  for (const auto* handle : {&m_hdlFxAura, &m_hdlFxLvMax, &m_hdlFxQuestion}) {
    if (const IResource* r = m_resGameObjManager->Get(*handle); r && r->IsLoading()) return true;
  }
  return false;
}

engine::TemplatePtr GameWorldResources::GetGameObject(const IResourceManager::Handle& _handle) {
  if (!m_resGameObjManager) return nullptr;
  auto* resource = m_resGameObjManager->GetAs<ResGameObj>(_handle);
  return resource ? resource->Data() : nullptr;
}

engine::SpritePtr GameWorldResources::FindLvFrame(std::string_view _fileName) {
  if (!m_lvFrameAtlasList) return nullptr;
  return m_lvFrameAtlasList->Find(_fileName);
}

void GameWorldResources::Dispose() {
  if (m_resSpriteAtlasManager) {
    m_resSpriteAtlasManager->UnloadAll();
    m_resSpriteAtlasManager.reset();
  }
  if (m_resGameObjManager) {
    m_resGameObjManager->UnloadAll();
    m_resGameObjManager.reset();
  }
  if (m_lvFrameAtlasList) {
    m_lvFrameAtlasList->List.clear();
    m_lvFrameAtlasList.reset();
  }
}

}  // namespace game
