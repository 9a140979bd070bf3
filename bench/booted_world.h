// The shipped game booted headless to its GAME state over a fresh save folder, for benchmarks
// that measure what happens once the world runs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"

namespace bench_support {

class BootedWorld {
 public:
  explicit BootedWorld(const std::string& _name) : m_save(std::filesystem::temp_directory_path() / _name) {
    std::filesystem::remove_all(m_save);
    engine::EngineOptions o;
    o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = m_save.string()};
    o.virtualClock = true;
    o.logFile.clear();
    m_engine = std::make_unique<engine::Engine>(o);
    game::RegisterGame(*m_engine);
    if (!m_engine->Initialize(&m_error)) return;
    auto* gw = m_engine->world().Find("GameWorld")->GetComponent<game::GameWorld>();
    for (int i = 0; i < 200 && gw->state() != game::GameWorld::State::GAME; ++i) Frame();
    if (gw->state() != game::GameWorld::State::GAME) m_error = "the boot never reached GAME";
  }
  ~BootedWorld() {
    m_engine.reset();
    std::filesystem::remove_all(m_save);
  }
  BootedWorld(const BootedWorld&) = delete;
  BootedWorld& operator=(const BootedWorld&) = delete;

  // Empty once booted; otherwise why not.
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }
  engine::Engine& engine() { return *m_engine; }
  void Frame() { m_engine->RunFrame(1.0f / 60.0f); }

 private:
  std::filesystem::path m_save;
  std::unique_ptr<engine::Engine> m_engine;
  std::string m_error;
};

}  // namespace bench_support
