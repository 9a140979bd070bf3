// The shipped world scene and content scenes, run headless over an empty save folder with the
// recording sound backend, with the steps the scene tests share: boot, jump to a content scene,
// tap an object as a finger would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"
#include "game/scenes/scene_manager.h"
#include "platform/headless/headless_audio.h"
#include "scenes/sound_calls.h"
#include "support/test_world.h"

namespace testing_support {

class ShippedWorld {
 public:
  explicit ShippedWorld(const char* _clock = "2026-01-05T10:00:00") {
    engine::EngineOptions o;
    o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = m_save.path()};
    o.virtualClock = true;
    o.clockStart = engine::WallClock::ParseLocal(_clock);
    o.logFile.clear();
    m_engine = std::make_unique<engine::Engine>(o);
    auto audio = std::make_unique<platform::headless::HeadlessAudio>();
    sound_calls::SetBackend(audio.get());
    m_engine->SetAudioBackend(std::move(audio));
    game::RegisterGame(*m_engine);
    std::string error;
    m_ok = m_engine->Initialize(&error);
    EXPECT_TRUE(m_ok) << error;
  }

  ~ShippedWorld() { sound_calls::SetBackend(nullptr); }
  ShippedWorld(const ShippedWorld&) = delete;
  ShippedWorld& operator=(const ShippedWorld&) = delete;

  [[nodiscard]] bool ok() const noexcept { return m_ok; }
  engine::Engine& engine() { return *m_engine; }
  engine::World& world() { return m_engine->world(); }
  void Frames(int _count) {
    for (int i = 0; i < _count; ++i) m_engine->RunFrame(1.0f / 60.0f);
  }
  // Runs frames while the condition is false; false when it never held.
  template <class Fn>
  bool FramesUntil(Fn _condition, int _max = 600) {
    for (int i = 0; i < _max; ++i) {
      if (_condition()) return true;
      Frames(1);
    }
    return _condition();
  }

  bool Boot() {
    return FramesUntil([&] {
      engine::GameObject* gw = world().Find("GameWorld");
      return gw && gw->GetComponent<game::GameWorld>()->state() == game::GameWorld::State::GAME;
    });
  }
  game::SceneManager& sceneManager() { return *world().Find("GameWorld")->GetComponent<game::SceneManager>(); }

  // The content scene NAME replaces the loaded ones (the debug scene jump) and finishes its
  // entry: set up, input on and the input mask down.
  bool Enter(const std::string& _scene) {
    std::string what;
    if (!m_engine->FindScriptCommand("debug-scene")->run({_scene}, what)) {
      ADD_FAILURE() << what;
      return false;
    }
    return FramesUntil([&] {
      engine::GameObject* root = world().Find(_scene);
      auto* setup = root ? root->GetComponent<game::SceneSetup>() : nullptr;
      return setup && setup->IsSetupEnd() && !sceneManager().IsExistAnyReserveScene() &&
             !sceneManager().IsExistAnyDeleteReserveScene() && world().Find("TopInputMask") == nullptr;
    });
  }

  // A finger presses the centre of the active object NAME and lifts a frame later. False when
  // the touch would not reach it (another object on top, the input mask).
  bool Tap(const std::string& _name) {
    engine::GameObject* o = world().Find(_name);
    if (!o) {
      ADD_FAILURE() << "no active object " << _name;
      return false;
    }
    const engine::Vec2 p = engine::ScreenRect(*o).Center();
    engine::GameObject* target = engine::EventSystem::PointerTarget(engine::EventSystem::Raycast(world(), p));
    const bool reaches = target && (target == o || o->IsDescendantOf(target) || target->IsDescendantOf(o));
    m_engine->input().FingerDown(0, p);
    Frames(1);
    m_engine->input().FingerUp(0);
    Frames(1);
    return reaches;
  }

 private:
  TempDir m_save;
  std::unique_ptr<engine::Engine> m_engine;
  bool m_ok = false;
};

}  // namespace testing_support
