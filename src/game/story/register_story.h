// The registration of the prologue, the option menu, the credits and the hiding menus: what the game's module wires into an
// engine for this folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its component types, by the names the layout files give them.
void RegisterStoryComponents(engine::ComponentRegistry& _registry);
// Its keys of the state dump and its debug commands.
void RegisterStoryAutomation(engine::Engine& _engine);

}  // namespace game
