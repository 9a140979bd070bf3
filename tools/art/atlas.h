// Sprite atlases: named images packed into one texture, described by an atlas file
// {"texture": "x.png", "sprites": [{"name": ..., "rect": [x, y, w, h]}, ...]}.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "art/canvas.h"

namespace artgen {

struct NamedImage {
  std::string name;
  Canvas image;
};

struct PackedAtlas {
  Canvas texture;
  // In the order the sprites were given.
  struct Placed {
    std::string name;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
  };
  std::vector<Placed> sprites;
};

inline constexpr int ATLAS_PADDING = 2;

// Shelf packing, tallest first (ties by name, so the layout never depends on anything but the
// images), 2 pixels apart; the width is the smallest power of two that keeps the page no
// taller than wide, at most 4096.
[[nodiscard]] PackedAtlas Pack(const std::vector<NamedImage>& _sprites);

// The atlas file of a packed atlas whose texture is written as `_textureFile` beside it.
[[nodiscard]] nlohmann::ordered_json AtlasJson(const PackedAtlas& _atlas, const std::string& _textureFile);

}  // namespace artgen
