// The egg shop's own pictures: the rarity star rows shown under the current item. Loaded when
// the shop's controller starts and freed when its scene goes.
#pragma once

#include <memory>
#include <string_view>

#include "engine/assets.h"
#include "game/resources/resource_manager.h"

namespace game {

class EggShopResources {
 public:
  static constexpr const char* RARITY_ATLAS_DIR = "UI/20_box/";
  static constexpr const char* RARITY_ATLAS_NAME = "rarity";

  // A new atlas manager and an empty list.
  static void Initialize();
  // Loads the rarity atlas at once and adds it to the list; nothing before Initialize.
  static void LoadRaritys();
  // The sprite of that name, or null (also before Initialize and after Dispose).
  [[nodiscard]] static engine::SpritePtr FindRarity(std::string_view _fileName);
  // Unloads everything the manager loaded and drops both.
  static void Dispose();

  [[nodiscard]] static bool IsInitialized();
};

}  // namespace game
