// Habitat panels the anima stands on, and the frames by grade that dress panels, level badges
// and box cells.
#pragma once

#include "art/canvas.h"
#include "art/look.h"

namespace artgen {

inline constexpr int PANEL_SIZE = 440;
inline constexpr int HABITAT_COUNT = 9;
// Where a 320-pixel model centred on a panel has its feet, in panel pixels.
[[nodiscard]] float PanelGroundY() noexcept;

// A rounded-square landscape of habitat `_type` (1..9) with a flat patch of ground where a model
// centred on it stands.
[[nodiscard]] Canvas MakePanel(int _type);

// A border ring the panel's size with a clear centre.
[[nodiscard]] Canvas MakePanelFrame(Grade _grade);
// A round level badge frame, about 140 pixels, clear in the middle for the level number.
[[nodiscard]] Canvas MakeLevelFrame(Grade _grade);
// A box cell frame, about 160 pixels, around a 128-pixel icon.
[[nodiscard]] Canvas MakeCellFrame(Grade _grade);
// The selection cursor of the box, a bright ring a little larger than a cell.
[[nodiscard]] Canvas MakeCursor();

}  // namespace artgen
