/*
 * Holds the rarity sprites of the egg shop between the scene's start and its end. Initialize
 * creates an atlas manager and a list, LoadRaritys fills the list from one atlas, FindRarity
 * searches it, and Dispose releases both. The state lives in the current game context, so the
 * static functions share it.
 */
#include "game/shop/egg_shop_resources.h"

#include <string>

#include "game/core/game_context.h"

namespace game {
namespace {

// Kept by the world's game context.
struct ShopResourcesState final : GameContext::Part {
  std::unique_ptr<ResSpriteAtlasManager> m_resSpriteAtlasManager;
  std::unique_ptr<AtlasList> m_rarityAtlasList;
};

ShopResourcesState& R() { return GameContext::Current().Get<ShopResourcesState>(GameContext::Slot::SHOP); }

}  // namespace

void EggShopResources::Initialize() {
  R().m_resSpriteAtlasManager = std::make_unique<ResSpriteAtlasManager>();
  R().m_rarityAtlasList = std::make_unique<AtlasList>();
}

void EggShopResources::LoadRaritys() {
  // Does nothing before Initialize or after Dispose.
  if (!R().m_resSpriteAtlasManager || !R().m_rarityAtlasList) return;
  std::string path = RARITY_ATLAS_DIR;
  path += RARITY_ATLAS_NAME;
  const auto handle = R().m_resSpriteAtlasManager->Load(path, false);
  if (auto* atlas = R().m_resSpriteAtlasManager->GetAs<ResSpriteAtlas>(handle)) {
    // An atlas without data is left out, so the list holds no null entries.
    if (auto data = atlas->Data()) R().m_rarityAtlasList->List.push_back(std::move(data));
  }
}

bool EggShopResources::IsInitialized() { return R().m_resSpriteAtlasManager != nullptr && R().m_rarityAtlasList != nullptr; }

// Null when the resources are not initialized.
engine::SpritePtr EggShopResources::FindRarity(std::string_view _fileName) {
  if (!R().m_rarityAtlasList) return nullptr;
  return R().m_rarityAtlasList->Find(_fileName);
}

// Unloads through the manager before destroying it. Both parts are tested, so a second call does
// nothing.
void EggShopResources::Dispose() {
  if (R().m_resSpriteAtlasManager) {
    R().m_resSpriteAtlasManager->UnloadAll();
    R().m_resSpriteAtlasManager.reset();
  }
  if (R().m_rarityAtlasList) {
    R().m_rarityAtlasList->List.clear();
    R().m_rarityAtlasList.reset();
  }
}

}  // namespace game
