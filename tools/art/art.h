// make_art's whole job: every picture, atlas, template and bundle of the game's art, written
// below the data folder.
//
//   AssetBundles/anima_models   an%05d and an%05d_silhouette for every species, their atlases
//                               an%05d_atlas and the shared anima_common
//   AssetBundles/anima_panels   pn00010 ... pn00090 (habitat panels), fr00000 ... fr00050
//                               (frames by grade), atlases panels_atlas and frames_atlas
//   Resources/UI/00_common/LVframe            LVF_fr00000 ... LVF_fr00050
//   Resources/UI/20_box/an_icons01|02|03      an%05d icons (ids below 60 | 60 to 99 | 100 and
//                                             up); an_icons01 also frm00..05, rare01..05,
//                                             favorite, setcursor
//   Resources/UI/20_box/rarity                rarity_01 ... rarity_05
//   Resources/prefab/effect/FX_*              effect templates over prefab/effect/fx_sprites
//   Resources/prefab/ui/shop/shop_star_egg_a|b|c   egg templates over prefab/ui/shop/shop_eggs
//   Resources/UI/90_story/story               dovrin (the prologue's guide)
//   Resources/icon/nappet_icon.png            the desktop window's icon, APP_ICON_SIZE square
//
// The output depends only on the species table: the work is spread over threads but every file
// is put together in a fixed order.
#pragma once

#include <string>
#include <vector>

#include "art/species.h"

namespace artgen {

inline constexpr int APP_ICON_SIZE = 128;

// `_threads` 0 uses every hardware thread. False with the reason when something cannot be
// encoded or written; files already written are whole (each is replaced atomically).
[[nodiscard]] bool GenerateArt(const std::string& _dataDir, const std::vector<Species>& _species, std::string& _error,
                               unsigned _threads = 0);

// The desktop's application icon at each of `_sizes`, as "<ICON_DIR>/<N>x<N>/apps/nappet.png"
// (the hicolor theme's layout): the portrait of the species a new player starts with.
[[nodiscard]] bool GenerateAppIcons(const std::string& _iconDir, const std::vector<Species>& _species,
                                    const std::vector<int>& _sizes, std::string& _error);

// The web app's icons into `_dir`: "icon-192.png" and "icon-512.png" (the desktop's portrait),
// "icon-maskable-192.png" and "icon-maskable-512.png" (whole squares for the phones' own cut)
// and "apple-touch-icon-180.png" (a whole square too: iOS fills what is transparent with black).
[[nodiscard]] bool GenerateWebIcons(const std::string& _dir, const std::vector<Species>& _species, std::string& _error);

// Which icon atlas holds a species' icon: "UI/20_box/an_icons01" and so on.
[[nodiscard]] std::string IconAtlasOf(int _animaId);

}  // namespace artgen
