// Wires the game into an engine: its component types for the layout files and its parts of
// the state dump.
#pragma once

namespace engine {
class Engine;
class ComponentRegistry;
}  // namespace engine

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& _registry);
void RegisterGame(engine::Engine& _engine);
// Forgets every static cache of the game (before a new world is made, in tests).
void ResetGameStatics();

}  // namespace game
