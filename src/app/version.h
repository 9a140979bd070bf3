// What `nappet --version` prints: the game's version, then one line per library it runs on.
#pragma once

#include <string>

namespace app {

[[nodiscard]] std::string VersionText(const std::string& _gameVersion);

}  // namespace app
