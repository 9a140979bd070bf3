#include "game/shop/egg_shop_resources.h"

#include <string>

namespace game {

void EggShopResources::Initialize() {
  m_resSpriteAtlasManager = std::make_unique<ResSpriteAtlasManager>();
  m_rarityAtlasList = std::make_unique<AtlasList>();
}

void EggShopResources::LoadRaritys() {
  if (!m_resSpriteAtlasManager || !m_rarityAtlasList) return;
  std::string path = RARITY_ATLAS_DIR;
  path += RARITY_ATLAS_NAME;
  const auto handle = m_resSpriteAtlasManager->Load(path, false);
  if (auto* atlas = m_resSpriteAtlasManager->GetAs<ResSpriteAtlas>(handle)) {
    if (auto data = atlas->Data()) m_rarityAtlasList->List.push_back(std::move(data));
  }
}

engine::SpritePtr EggShopResources::FindRarity(std::string_view _fileName) {
  if (!m_rarityAtlasList) return nullptr;
  return m_rarityAtlasList->Find(_fileName);
}

void EggShopResources::Dispose() {
  if (m_resSpriteAtlasManager) {
    m_resSpriteAtlasManager->UnloadAll();
    m_resSpriteAtlasManager.reset();
  }
  if (m_rarityAtlasList) {
    m_rarityAtlasList->List.clear();
    m_rarityAtlasList.reset();
  }
}

}  // namespace game
