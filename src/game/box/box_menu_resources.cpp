/*
 * Holds the box atlases in the game context's BOX slot and looks sprites up in them by name.
 * Initialize makes the manager and the list, LoadIcons fills them, FindIcon searches the list, and
 * Dispose empties and drops both.
 */
#include "game/box/box_menu_resources.h"

#include <string>
#include <utility>

#include "engine/log.h"
#include "game/core/game_context.h"

namespace game {
namespace {

struct BoxResourcesState final : GameContext::Part {
  std::unique_ptr<ResSpriteAtlasManager> resSpriteAtlasManager;
  std::unique_ptr<AtlasList> iconsAtlasList;
};

BoxResourcesState& R() { return GameContext::Current().Get<BoxResourcesState>(GameContext::Slot::BOX); }

}  // namespace

void BoxMenuResources::Initialize() {
  R().resSpriteAtlasManager = std::make_unique<ResSpriteAtlasManager>();
  R().iconsAtlasList = std::make_unique<AtlasList>();
}

bool BoxMenuResources::IsInitialized() { return R().resSpriteAtlasManager != nullptr && R().iconsAtlasList != nullptr; }

size_t BoxMenuResources::LoadedAtlasCount() { return R().iconsAtlasList ? R().iconsAtlasList->List.size() : 0; }

void BoxMenuResources::LoadIcons() {
  BoxResourcesState& r = R();
  // Calling this before Initialize or after Dispose does nothing.
  if (!r.resSpriteAtlasManager || !r.iconsAtlasList) return;
  for (const char* name : ATLAS_NAMES) {
    const auto handle = r.resSpriteAtlasManager->Load(std::string(ATLAS_FOLDER) + name, false);
    auto* atlas = r.resSpriteAtlasManager->GetAs<ResSpriteAtlas>(handle);
    engine::SpriteAtlasPtr data = atlas ? atlas->Data() : nullptr;
    if (!data) {
      engine::Log::Error("[BoxMenuResources] the atlas '{}{}' did not load; its sprites are missing from the box", ATLAS_FOLDER,
                         name);
      // The other atlases still load, so LoadedAtlasCount can be lower than the number of names.
      continue;
    }
    r.iconsAtlasList->List.push_back(std::move(data));
  }
}

// Gives null when there is no list, so callers must be ready for a missing sprite even outside the
// scene's lifetime.
engine::SpritePtr BoxMenuResources::FindIcon(std::string_view _fileName) {
  const BoxResourcesState& r = R();
  if (!r.iconsAtlasList) return nullptr;
  return r.iconsAtlasList->Find(_fileName);
}

void BoxMenuResources::Dispose() {
  BoxResourcesState& r = R();
  // The unload has to come before the reset, which destroys the manager that does it. The null
  // checks make a second Dispose harmless.
  if (r.resSpriteAtlasManager) r.resSpriteAtlasManager->UnloadAll();
  r.resSpriteAtlasManager.reset();
  if (r.iconsAtlasList) r.iconsAtlasList->List.clear();
  r.iconsAtlasList.reset();
}

}  // namespace game
