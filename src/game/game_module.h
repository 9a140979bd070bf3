// Wires the game into an engine: its component types for the layout files and its parts of
// the state dump.
#pragma once

namespace engine {
class Engine;
class ComponentRegistry;
}  // namespace engine

namespace game {

void RegisterGameComponents(engine::ComponentRegistry& _registry);
// Also gives the engine's world a fresh game context (game/core/game_context.h).
void RegisterGame(engine::Engine& _engine);

}  // namespace game
