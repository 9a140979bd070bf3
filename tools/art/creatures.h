// The anima bodies: one archetype per evolution line, grown and dressed by stage.
//
// Every body is drawn in the model's 320 x 320 frame with its feet at (160, FEET_Y), so that a
// model centred on its 440-pixel panel stands on the panel's ground. The face is not part of the
// body: the body reports where the eyes, mouth and cheeks go (the rig) and the model shows and
// hides the face parts by state.
#pragma once

#include "art/canvas.h"
#include "art/shape.h"
#include "art/species.h"

namespace artgen {

inline constexpr int MODEL_SIZE = 320;
inline constexpr float FEET_Y = 292.0f;

// Where the face and the effects sit, in model pixels.
struct Rig {
  P eyeLeft{};
  P eyeRight{};
  float eyeRadius = 12.0f;
  P mouth{};
  float mouthWidth = 9.0f;
  P blushLeft{};
  P blushRight{};
  float blushRadius = 12.0f;
  Rgba iris{};
  P headTop{};  // the Z's of sleep float up from beside it
  bool floating = false;
  float shadowWidth = 150.0f;
};

// The body's colours, from the habitat with a complementary accent.
struct Colours {
  Rgba body;
  Rgba belly;
  Rgba accent;
  Rgba dark;  // a deeper shade of the body for ears, paws, markings
  Rgba glow;  // the evolve glow's tint
};

[[nodiscard]] Colours SpeciesColours(const Species& _species);

// Draws the body of `_species` (everything but the face) with a painter whose units are model
// pixels, and returns its rig. The rig does not depend on the painter.
Rig DrawBody(Painter& _p, const Species& _species);

}  // namespace artgen
