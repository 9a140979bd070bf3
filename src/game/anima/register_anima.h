// The registration of the anima and its level display: what the game's module wires into an engine for this
// folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its component types, by the names the layout files give them.
void RegisterAnimaComponents(engine::ComponentRegistry& _registry);
// Its keys of the state dump and its debug commands.
void RegisterAnimaAutomation(engine::Engine& _engine);

}  // namespace game
