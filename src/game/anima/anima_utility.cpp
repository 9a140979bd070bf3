/*
 * Switches scene lights by name among the direct children of one group object in the current
 * world, and does nothing when there is no world or no such group.
 */
#include "game/anima/anima_utility.h"

#include <initializer_list>
#include <string_view>

#include "engine/world.h"

namespace game {

namespace {

void SwitchLights(std::initializer_list<std::string_view> _names, bool _isActive) {
  engine::World* world = engine::World::Current();
  engine::GameObject* group = world ? world->Find(AnimaUtility::LIGHTING_GROUP_NAME) : nullptr;
  if (!group) return;
  for (const auto& child : group->children()) {
    for (std::string_view name : _names) {
      // The loop does not stop at a match, so children that share a name are all switched.
      if (child->name() == name) child->SetActive(_isActive);
    }
  }
}

}  // namespace

void AnimaUtility::ChangeSleepLightActive(bool _isActive) { SwitchLights({SLEEP_LIGHT_NAME}, _isActive); }

void AnimaUtility::ChangeAnimaLightActive(bool _isActive) { SwitchLights({MAIN_LIGHT_NAME, BACK_LIGHT_NAME}, _isActive); }

}  // namespace game
