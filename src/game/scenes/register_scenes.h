// The registration of the scene flow, the message windows and the footer: what the game's module wires into an engine for this
// folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its component types, by the names the layout files give them.
void RegisterScenesComponents(engine::ComponentRegistry& _registry);
// Its keys of the state dump and its debug commands.
void RegisterScenesAutomation(engine::Engine& _engine);

}  // namespace game
