// The registration of the box scene: what the game's module wires into an engine for this
// folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its component types, by the names the layout files give them.
void RegisterBoxComponents(engine::ComponentRegistry& _registry);
// Its keys of the state dump and its debug commands.
void RegisterBoxAutomation(engine::Engine& _engine);

}  // namespace game
