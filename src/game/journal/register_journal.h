// The registration of the rest journal: what the game's module wires into an engine for this
// folder.
#pragma once

namespace engine {
class ComponentRegistry;
class Engine;
}  // namespace engine

namespace game {

// Its component types, by the names the layout files give them.
void RegisterJournalComponents(engine::ComponentRegistry& _registry);
// Its keys of the state dump ("journal", "journalMenu") and its debug command.
void RegisterJournalAutomation(engine::Engine& _engine);

}  // namespace game
