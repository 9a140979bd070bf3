/*
 * Makes the boot components known to the registry by name, with the fields it may set, and reports
 * the boot's current state to automation.
 */
#include "game/boot/register_boot.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/boot/boot_progress_view.h"
#include "game/boot/game_world.h"

namespace game {

void RegisterBootComponents(engine::ComponentRegistry& _r) {
  _r.Register<GameWorld>("GameWorld").Field("TARGET_FRAME_RATE", &GameWorld::TARGET_FRAME_RATE);
  _r.Register<BootProgressView>("BootProgressView").Field("m_bar", &BootProgressView::m_bar);
}

void RegisterBootAutomation(engine::Engine& _engine) {
  engine::World* world = &_engine.world();
  _engine.AddStateProvider("boot", [world]() -> nlohmann::json {
    // Searched anew on each query, so no pointer to the object is kept between queries; without it
    // or its component the answer is "".
    engine::GameObject* obj = world->Find("GameWorld");
    GameWorld* gw = obj ? obj->GetComponent<GameWorld>() : nullptr;
    return gw ? GameWorld::StateName(gw->state()) : "";
  });
}

}  // namespace game
