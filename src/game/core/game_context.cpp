#include "game/core/game_context.h"

namespace game {
namespace {

// The context being destroyed: its parts may still reach their neighbours while they go (a
// record leaves the save store's list).
GameContext* s_closing = nullptr;
// The innermost `ScopedGameContext`, when one is alive.
GameContext* s_scoped = nullptr;

// Never destroyed: nothing it holds may outlive the process's other statics in a wrong order.
GameContext& ProcessContext() {
  static GameContext* s = new GameContext;
  return *s;
}

}  // namespace

GameContext::~GameContext() {
  GameContext* previous = s_closing;
  s_closing = this;
  // A part may reach a later slot while it goes (a record leaves the store's list, making the
  // store's part when it was never used): repeat until every slot is empty.
  for (bool any = true; any;) {
    any = false;
    for (std::unique_ptr<Part>& part : m_parts) {
      if (part) {
        any = true;
        part.reset();
      }
    }
  }
  s_closing = previous;
}

GameContext& GameContext::Current() {
  if (s_closing) return *s_closing;
  if (engine::World* world = engine::World::Current()) {
    // Only the game sets a world's context: it is always this type.
    if (auto* context = static_cast<GameContext*>(world->context())) return *context;
    return CreateFor(*world);
  }
  return s_scoped ? *s_scoped : ProcessContext();
}

GameContext& GameContext::CreateFor(engine::World& _world) {
  auto context = std::make_unique<GameContext>();
  GameContext& out = *context;
  _world.SetContext(std::move(context));
  return out;
}

ScopedGameContext::ScopedGameContext() : m_previous(s_scoped) { s_scoped = &m_context; }

ScopedGameContext::~ScopedGameContext() { s_scoped = m_previous; }

}  // namespace game
