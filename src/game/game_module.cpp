/*
 * Connects the game's subsystems to an engine in two passes. RegisterGame creates the game
 * context, registers the component types, and then lets each subsystem add its automation. The
 * context comes first so that whatever is registered afterwards can rely on it.
 */
#include "game/game_module.h"

#include "engine/engine.h"
#include "engine/registry.h"
#include "game/anima/register_anima.h"
#include "game/boot/register_boot.h"
#include "game/box/register_box.h"
#include "game/core/game_context.h"
#include "game/evolution/register_evolution.h"
#include "game/journal/register_journal.h"
#include "game/presentation/register_presentation.h"
#include "game/save/register_save.h"
#include "game/scenes/register_scenes.h"
#include "game/shop/register_shop.h"
#include "game/sleep/register_sleep.h"
#include "game/sound/register_sound.h"
#include "game/story/register_story.h"

namespace game {

// Each subsystem registers its own parts, bottom layer first (the order of layers.txt).
void RegisterGameComponents(engine::ComponentRegistry& _registry) {
  // A new subsystem with components needs its call here, at the place its layer has in the order.
  RegisterSaveComponents(_registry);
  RegisterAnimaComponents(_registry);
  RegisterScenesComponents(_registry);
  RegisterPresentationComponents(_registry);
  RegisterStoryComponents(_registry);
  RegisterEvolutionComponents(_registry);
  RegisterBoxComponents(_registry);
  RegisterShopComponents(_registry);
  RegisterJournalComponents(_registry);
  RegisterSleepComponents(_registry);
  RegisterBootComponents(_registry);
}

void RegisterGame(engine::Engine& _engine) {
  // The game's state lives as long as this engine's world: a new world starts from nothing.
  GameContext::CreateFor(_engine.world());
  RegisterGameComponents(_engine.registry());
  // Sound takes part only in this pass; it has no call among the component registrations. The
  // subsystems receive the whole engine, and the evolution one, for example, keeps a pointer to
  // its world.
  RegisterSoundAutomation(_engine);
  RegisterSaveAutomation(_engine);
  RegisterAnimaAutomation(_engine);
  RegisterScenesAutomation(_engine);
  RegisterPresentationAutomation(_engine);
  RegisterStoryAutomation(_engine);
  RegisterEvolutionAutomation(_engine);
  RegisterBoxAutomation(_engine);
  RegisterShopAutomation(_engine);
  RegisterJournalAutomation(_engine);
  RegisterSleepAutomation(_engine);
  RegisterBootAutomation(_engine);
}

}  // namespace game
