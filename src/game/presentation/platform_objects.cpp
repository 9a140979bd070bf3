/*
 * Two components that switch objects off as a scene begins, one by a fixed name, the other by
 * platform.
 */
#include "game/presentation/platform_objects.h"

#include "engine/world.h"
#include "game/core/debug_utility.h"

namespace game {

void DeactiveAnimaPostProcess::Start() {
  engine::GameObject* volume = world().Find(ANIMA_POST_PROCESS_NAME);
  if (!volume) return;
  postProcessVolume = volume;
  volume->SetActive(false);
}

void ActiveChangePlatform::Awake() {
  // An object left at NONE matches no platform and is switched off too.
  if (IsKeptOn(Types, BuildPlatform())) return;
  DebugUtility::Print("[ActiveChangePlatform] {} is not for this platform", gameObject().name());
  gameObject().SetActive(false);
}

}  // namespace game
