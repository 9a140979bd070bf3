#include "game/box/box_menu_resources.h"

#include <string>
#include <utility>

#include "engine/log.h"

namespace game {

void BoxMenuResources::Initialize() {
  m_resSpriteAtlasManager = std::make_unique<ResSpriteAtlasManager>();
  m_iconsAtlasList = std::make_unique<AtlasList>();
}

void BoxMenuResources::LoadIcons() {
  if (!m_resSpriteAtlasManager || !m_iconsAtlasList) return;
  for (const char* name : ATLAS_NAMES) {
    const auto handle = m_resSpriteAtlasManager->Load(std::string(ATLAS_FOLDER) + name, false);
    auto* atlas = m_resSpriteAtlasManager->GetAs<ResSpriteAtlas>(handle);
    engine::SpriteAtlasPtr data = atlas ? atlas->Data() : nullptr;
    if (!data) {
      engine::Log::Error("[BoxMenuResources] the atlas '{}{}' did not load; its sprites are missing from the box", ATLAS_FOLDER, name);
      continue;
    }
    m_iconsAtlasList->List.push_back(std::move(data));
  }
}

engine::SpritePtr BoxMenuResources::FindIcon(std::string_view _fileName) {
  if (!m_iconsAtlasList) return nullptr;
  return m_iconsAtlasList->Find(_fileName);
}

void BoxMenuResources::Dispose() {
  if (m_resSpriteAtlasManager) m_resSpriteAtlasManager->UnloadAll();
  m_resSpriteAtlasManager.reset();
  if (m_iconsAtlasList) m_iconsAtlasList->List.clear();
  m_iconsAtlasList.reset();
}

}  // namespace game
