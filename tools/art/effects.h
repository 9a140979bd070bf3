// The effect templates of "Resources/prefab/effect/" and the star shop's egg models of
// "Resources/prefab/ui/shop/": objects that animate on their own from the moment they wake
// (Animation "playOnAwake"), drawn from one atlas each.
#pragma once

#include <string>
#include <vector>

#include "art/atlas.h"
#include "art/layout_json.h"

namespace artgen {

// A template written as "Resources/<path>.json".
struct ResourceTemplate {
  std::string path;  // resource path, e.g. "prefab/effect/FX_Aura"
  Json json;         // {"atlases": [...], "object": {...}}
};

inline constexpr const char* EFFECT_ATLAS = "prefab/effect/fx_sprites";
inline constexpr const char* EGG_ATLAS = "prefab/ui/shop/shop_eggs";

[[nodiscard]] std::vector<NamedImage> MakeEffectSprites();
[[nodiscard]] std::vector<ResourceTemplate> MakeEffectTemplates();

[[nodiscard]] std::vector<NamedImage> MakeEggSprites();
[[nodiscard]] std::vector<ResourceTemplate> MakeEggTemplates();

}  // namespace artgen
