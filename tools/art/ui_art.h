// Small interface pictures: the box's rarity badges, favourite heart and star rows, and the
// prologue's guide.
#pragma once

#include "art/canvas.h"

namespace artgen {

// A gem badge for rarity 1..5, its colour and pips by rarity.
[[nodiscard]] Canvas MakeRarityBadge(int _rare);
// The favourite mark.
[[nodiscard]] Canvas MakeHeart();
// `_stars` (1..5) gold stars in a row, centred on a 200 x 40 strip.
[[nodiscard]] Canvas MakeStarRow(int _stars);
// Dovrin, the guide of the prologue: a night-blue owl-like keeper with a crescent on its brow,
// 320 x 360, floating on a soft glow.
[[nodiscard]] Canvas MakeDovrin();
// The game's own icon for the desktop window, `_size` pixels square: a round pastel anima asleep
// on a night-blue rounded square, with a Z and a star.
[[nodiscard]] Canvas MakeAppIcon(int _size);

}  // namespace artgen
