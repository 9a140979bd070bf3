#include "game/resources/game_world_resources.h"

namespace game {

// The shared resources arrive with the resource cache; the boot already calls these in order.
void GameWorldResources::Initialize() {}
void GameWorldResources::LoadLvFrames() {}
void GameWorldResources::LoadAsyncCommonEffects() {}
void GameWorldResources::Dispose() {}

}  // namespace game
