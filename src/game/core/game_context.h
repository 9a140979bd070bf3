// One owner for the state behind the game's static facades (the data facade, the save store,
// the event flags, the sound manager, the world utilities' cached objects, the shared resource
// sets of the world, the box and the shop, the frame rate). The running world owns one: the game makes it when it registers with
// an engine, and it goes with the world, so every new world starts from nothing. The facades stay static and reach their part
// here.
//
// Outside any world (tools, tests of one class) a detached context stands in: a
// `ScopedGameContext` while one is alive, otherwise one that lives for the whole process.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "engine/world.h"

namespace game {

class GameContext final : public engine::WorldContext {
 public:
  // One facade's state, kept in the facade's own file.
  class Part {
   public:
    virtual ~Part() = default;
  };
  // One slot per facade, in the order they are destroyed: the parts that hold records go before
  // the save store those records report to.
  enum class Slot : size_t { SCENES, SHOP, BOX, RESOURCES, SOUND, DATA, EVENT_FLAGS, SAVE_STORE, FRAME_TIMING, COUNT };

  GameContext() = default;
  ~GameContext() override;
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  // The running world's context (made on first use when the world has none), or the detached
  // one when no world runs.
  [[nodiscard]] static GameContext& Current();
  // Gives `_world` a fresh context of its own.
  static GameContext& CreateFor(engine::World& _world);

  // The part in `_slot`, made on first use. Each slot is used by one facade, with one type.
  template <class T>
  [[nodiscard]] T& Get(Slot _slot) {
    std::unique_ptr<Part>& part = m_parts[static_cast<size_t>(_slot)];
    if (!part) part = std::make_unique<T>();
    return static_cast<T&>(*part);
  }
  // Drops the part in `_slot`; the next Get makes it anew.
  void Reset(Slot _slot) noexcept { m_parts[static_cast<size_t>(_slot)].reset(); }

 private:
  friend class ScopedGameContext;
  std::array<std::unique_ptr<Part>, static_cast<size_t>(Slot::COUNT)> m_parts;
};

// A detached context for the life of this object (tests that use the facades with no world).
class ScopedGameContext {
 public:
  ScopedGameContext();
  ~ScopedGameContext();
  ScopedGameContext(const ScopedGameContext&) = delete;
  ScopedGameContext& operator=(const ScopedGameContext&) = delete;

 private:
  GameContext m_context;
  GameContext* m_previous = nullptr;
};

}  // namespace game
