/*
 * Makes the Evolution component available under its name and reports the running evolution scene
 * as JSON. The provider keeps a pointer to the engine's world and looks the scene up afresh on
 * each call, so it follows loading and unloading, but the world must outlive it.
 */
#include "game/evolution/register_evolution.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/evolution/evolution.h"

namespace game {

void RegisterEvolutionComponents(engine::ComponentRegistry& _r) { _r.Register<Evolution>("Evolution"); }

void RegisterEvolutionAutomation(engine::Engine& _engine) {
  engine::World* world = &_engine.world();
  // The evolution scene, while it is loaded (null otherwise): its states by name, the species
  // before and after, the player's answer and what the change did.
  _engine.AddStateProvider("evolution", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("Evolution");
    const Evolution* evo = root ? root->GetComponent<Evolution>() : nullptr;
    // A null pointer converts to JSON null, which is how an unloaded scene is reported.
    if (!evo) return nullptr;
    const auto isActive = [world](const char* _name) { return world->Find(_name) != nullptr; };
    // Indexed by the numeric value of the answer, so the order must match that enum. A value of 4
    // or more is reported as an empty string.
    static constexpr const char* ANSWERS[] = {"NONE", "OK", "YES", "NO"};
    const auto answer = static_cast<size_t>(evo->answer());
    return {{"sceneState", Evolution::SceneStateName(evo->m_sceneState)},
            {"sceneSubState", Evolution::SceneSubStateName(evo->m_sceneSubState)},
            {"userAnimaID", evo->m_userAnimaID},
            {"srcAnimaID", evo->m_srcAnimaID},
            {"dstAnimaID", evo->m_dstAnimaID},
            {"answer", answer < std::size(ANSWERS) ? ANSWERS[answer] : ""},
            {"isConfirmed", evo->isConfirmed()},
            {"isEvolved", evo->isEvolved()},
            {"isFirstTutorial", evo->isFirstTutorial()},
            {"isCancelled", evo->isCancelled()},
            {"srcActive", isActive(Evolution::SRC_ANIMA_NAME)},
            {"dstActive", isActive(Evolution::DST_ANIMA_NAME)},
            {"effectActive", isActive(Evolution::EVOLVE_EFFECT_NAME)}};
  });
}

}  // namespace game
