/*
 * Builds the version text from the header's constants on each call.
 */
#include "game/core/game_def.h"

#include <fmt/format.h>

namespace game {

std::string GameDef::GetNowVersion() { return fmt::format("{}.{}.{}", MAJOR_VERSION, MINOR_VERSION, BUILD_VERSION); }

}  // namespace game
