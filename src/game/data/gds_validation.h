// Checks across the game's tables, run once they have all loaded: every row another row
// points at must exist, so that no look-up during play comes back empty.
#pragma once

#include <string>

#include "game/data/gds_anima_data.h"
#include "game/data/gds_shop_data.h"

namespace game {

// True when every species that evolves names an existing species, and every species' curve has
// an experience row for each level from 1 up to its highest. Otherwise false, with `_error`
// naming the file, the species and the row that is missing.
[[nodiscard]] bool ValidateAnimaTables(const GDSAnimaData& _anima, const GDSAnimaExpTableData& _exp, std::string* _error);
// True when every anima item of the shop sells a species of the species table; otherwise false,
// with `_error` naming the file, the item and the species.
[[nodiscard]] bool ValidateShopTable(const GDSShopData& _shop, const GDSAnimaData& _anima, std::string* _error);

}  // namespace game
