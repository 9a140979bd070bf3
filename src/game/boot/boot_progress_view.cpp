/*
 * Fills the bar in step with the boot stage and switches its own object off once the stage is
 * GAME.
 */
#include "game/boot/boot_progress_view.h"

#include "engine/world.h"
#include "game/boot/game_world.h"

namespace game {

void BootProgressView::Update(float /*_deltaTime*/) {
  if (!m_world) {
    engine::GameObject* obj = world().Find("GameWorld");
    m_world = obj ? obj->GetComponent<GameWorld>() : nullptr;
    if (!m_world) return;
  }
  // The fraction relies on the stages being numbered in boot order with GAME as the highest.
  const auto state = static_cast<float>(m_world->state());
  const auto last = static_cast<float>(GameWorld::State::GAME);
  if (engine::Image* bar = m_bar.Get()) bar->SetFillAmount(state / last);
  if (m_world->state() == GameWorld::State::GAME) gameObject().SetActive(false);
}

}  // namespace game
