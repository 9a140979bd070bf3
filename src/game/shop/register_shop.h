// The registration of the egg shop: what the game's module wires into an engine for this
// folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its component types, by the names the layout files give them.
void RegisterShopComponents(engine::ComponentRegistry& _registry);
// Its keys of the state dump and its debug commands.
void RegisterShopAutomation(engine::Engine& _engine);

}  // namespace game
