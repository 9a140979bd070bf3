/*
 * Holds the sprite atlas and effect templates shared across a world, in a state object that the
 * current game context owns, so the static methods keep nothing of their own. Initialize creates
 * the managers and must come first; before it, and after Dispose, loads do nothing and lookups
 * give null. The atlas loads synchronously and is usable at once, whereas the effects load in the
 * background: callers poll IsLoadingEffects, then fetch the templates through the stored handles.
 */
#include "game/resources/game_world_resources.h"

#include "game/core/game_context.h"

namespace game {
namespace {

// Kept by the world's game context.
struct WorldResourcesState final : GameContext::Part {
  std::unique_ptr<ResSpriteAtlasManager> m_resSpriteAtlasManager;
  std::unique_ptr<ResGameObjManager> m_resGameObjManager;
  std::unique_ptr<AtlasList> m_lvFrameAtlasList;
  IResourceManager::Handle m_hdlFxAura;
  IResourceManager::Handle m_hdlFxLvMax;
  IResourceManager::Handle m_hdlFxQuestion;
};

// Resolved through the current context on each call, so the same static method works on different
// state when another context is current.
WorldResourcesState& R() { return GameContext::Current().Get<WorldResourcesState>(GameContext::Slot::RESOURCES); }

}  // namespace

void GameWorldResources::Initialize() {
  R().m_resSpriteAtlasManager = std::make_unique<ResSpriteAtlasManager>();
  R().m_resGameObjManager = std::make_unique<ResGameObjManager>();
  R().m_lvFrameAtlasList = std::make_unique<AtlasList>();
}

void GameWorldResources::LoadLvFrames() {
  if (!R().m_resSpriteAtlasManager || !R().m_lvFrameAtlasList) return;
  // Loaded synchronously, so the atlas data can be read straight away on the next lines.
  const auto handle = R().m_resSpriteAtlasManager->Load(LV_FRAME_ATLAS_PATH, false);
  if (auto* atlas = R().m_resSpriteAtlasManager->GetAs<ResSpriteAtlas>(handle)) {
    // A failed load leaves null data, which is kept out of the list.
    if (auto data = atlas->Data()) R().m_lvFrameAtlasList->List.push_back(std::move(data));
  }
}

void GameWorldResources::LoadAsyncCommonEffects() {
  if (!R().m_resGameObjManager) return;
  // Load returns its handle at once, before the effect has arrived; until then the getters give
  // null.
  R().m_hdlFxAura = R().m_resGameObjManager->Load(FX_AURA_PATH, true);
  R().m_hdlFxLvMax = R().m_resGameObjManager->Load(FX_LV_MAX_PATH, true);
  R().m_hdlFxQuestion = R().m_resGameObjManager->Load(FX_QUESTION_PATH, true);
}

// False means only that nothing is pending. It is also the answer before any load was started and
// after one that found nothing, so a template still has to be checked for null.
bool GameWorldResources::IsLoadingEffects() {
  if (!R().m_resGameObjManager) return false;
  for (const auto* handle : {&R().m_hdlFxAura, &R().m_hdlFxLvMax, &R().m_hdlFxQuestion}) {
    if (const IResource* r = R().m_resGameObjManager->Get(*handle); r && r->IsLoading()) return true;
  }
  return false;
}

engine::TemplatePtr GameWorldResources::GetGameObject(const IResourceManager::Handle& _handle) {
  if (!R().m_resGameObjManager) return nullptr;
  // A handle the manager does not know and a resource of another kind both come back as null here.
  auto* resource = R().m_resGameObjManager->GetAs<ResGameObj>(_handle);
  return resource ? resource->Data() : nullptr;
}

engine::TemplatePtr GameWorldResources::GetFxAura() { return GetGameObject(R().m_hdlFxAura); }

engine::TemplatePtr GameWorldResources::GetFxLvMax() { return GetGameObject(R().m_hdlFxLvMax); }

engine::TemplatePtr GameWorldResources::GetFxQuestion() { return GetGameObject(R().m_hdlFxQuestion); }

engine::SpritePtr GameWorldResources::FindLvFrame(std::string_view _fileName) {
  if (!R().m_lvFrameAtlasList) return nullptr;
  return R().m_lvFrameAtlasList->Find(_fileName);
}

void GameWorldResources::Dispose() {
  if (R().m_resSpriteAtlasManager) {
    // Resetting the manager alone would drop its map without calling Dispose on the entries, so
    // they are unloaded first. The effect handles below are not cleared: they find nothing in a
    // new, empty manager until the effects are loaded again.
    R().m_resSpriteAtlasManager->UnloadAll();
    R().m_resSpriteAtlasManager.reset();
  }
  if (R().m_resGameObjManager) {
    R().m_resGameObjManager->UnloadAll();
    R().m_resGameObjManager.reset();
  }
  if (R().m_lvFrameAtlasList) {
    R().m_lvFrameAtlasList->List.clear();
    R().m_lvFrameAtlasList.reset();
  }
}

}  // namespace game
