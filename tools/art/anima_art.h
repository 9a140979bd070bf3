// The anima models of the "anima_models" bundle, their silhouettes and the box icons.
//
// A model template "an%05d" is a 320 x 320 object: a shadow, a glow, the body (its pivot between
// the feet, so breathing and squashing keep the feet down) holding the body image and the face
// parts, the sleep Z's and the sparkles. Its Animator switches face parts on and off by state
// and plays clips on the parts. The silhouette "an%05d_silhouette" has the same objects and
// motions with a black body and no picture on any other part.
#pragma once

#include <string>
#include <vector>

#include "art/atlas.h"
#include "art/layout_json.h"
#include "art/species.h"

namespace artgen {

inline constexpr const char* ANIMA_COMMON_ATLAS = "anima_common";
inline constexpr int ICON_SIZE = 128;

struct SpeciesArt {
  std::string atlasName;            // "an00012_atlas"
  std::vector<NamedImage> sprites;  // the atlas's sprites
  Json model;                       // {"atlases": ..., "object": ...}
  Json silhouette;
  NamedImage icon;  // "an00012", ICON_SIZE square
};

// Everything of one species; independent of every other species.
[[nodiscard]] SpeciesArt MakeSpeciesArt(const Species& _species);

// The species' box portrait at `_size` pixels square (the desktop's application icon).
[[nodiscard]] NamedImage MakeAppIcon(const Species& _species, int _size);
// The same portrait for a phone's home screen, which cuts every icon to its own shape (a
// circle, a rounded square): the whole square filled with the light background, the portrait
// inside the middle 80 %, the part every cut keeps.
[[nodiscard]] NamedImage MakeMaskableAppIcon(const Species& _species, int _size);

// The sprites every model shares: shadow, glow, Z, sparkle, tear.
[[nodiscard]] std::vector<NamedImage> MakeAnimaCommonSprites();

// The states of every model, in this order.
[[nodiscard]] const std::vector<std::string>& AnimaStateNames();

}  // namespace artgen
