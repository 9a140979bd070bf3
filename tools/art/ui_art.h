// Small interface pictures of the box: rarity badges, the favourite heart and the star rows.
#pragma once

#include "art/canvas.h"

namespace artgen {

// A gem badge for rarity 1..5, its colour and pips by rarity.
[[nodiscard]] Canvas MakeRarityBadge(int _rare);
// The favourite mark.
[[nodiscard]] Canvas MakeHeart();
// `_stars` (1..5) gold stars in a row, centred on a 200 x 40 strip.
[[nodiscard]] Canvas MakeStarRow(int _stars);

}  // namespace artgen
