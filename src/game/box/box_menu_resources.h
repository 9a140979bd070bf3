// The sprite atlases of the box screen's cells.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "engine/assets.h"
#include "game/resources/resource_manager.h"

namespace game {

// The atlases every cell image comes from, loaded once when the box scene starts; kept by the
// world's game context.
class BoxMenuResources {
 public:
  static constexpr const char* ATLAS_FOLDER = "UI/20_box/";
  static constexpr const char* ATLAS_NAMES[] = {"an_icons01", "an_icons02", "an_icons03", "rarity"};

  static void Initialize();
  // Between Initialize and Dispose.
  [[nodiscard]] static bool IsInitialized();
  // How many of the atlases loaded.
  [[nodiscard]] static size_t LoadedAtlasCount();
  // Loads the four atlases at once, in order; one that does not load is left out.
  static void LoadIcons();
  [[nodiscard]] static engine::SpritePtr FindIcon(std::string_view _fileName);
  static void Dispose();
};

}  // namespace game
