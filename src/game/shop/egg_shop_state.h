// The egg shop's part of the state dump ("eggShop"): what the automation scripts check.
#pragma once

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace game {

// Null while no egg shop is loaded; otherwise its states, the group and tab shown, the ring item
// by item in ring order (id, name, price, angle from the front, silhouette, the colour and
// glossiness its model is drawn with, whether its question mark shows), the texts the player
// reads, the purchase confirmation's text and the number of anima in the box.
[[nodiscard]] nlohmann::json EggShopStateJson(engine::World& _world);

}  // namespace game
