// The registration of the sound: what the game's module wires into an engine for this
// folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its keys of the state dump and its debug commands.
void RegisterSoundAutomation(engine::Engine& _engine);

}  // namespace game
