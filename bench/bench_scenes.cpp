// One frame of each content scene, headless, entered the way a debug jump enters it: through the
// scene manager, for a player past the first help. A scene the game does not know, or one that
// never loads, is reported as an error and left out of the table's figures.
#include <benchmark/benchmark.h>

#include <string>

#include "booted_world.h"
#include "engine/world.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/scene_manager.h"

namespace {

// Frames a scene gets to load and set itself up before it counts as not coming up.
constexpr int LOAD_FRAME_LIMIT = 900;
// Frames run after the set-up, so fades and entry shows are over when the measure starts.
constexpr int SETTLE_FRAMES = 180;

void BM_SceneFrame(benchmark::State& _state, const std::string& _scene) {
  bench_support::BootedWorld w("nappet-bench-scene-" + _scene);
  if (!w.error().empty()) {
    _state.SkipWithError(w.error().c_str());
    return;
  }
  engine::Engine& e = w.engine();
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  std::string what;
  const engine::Engine::ScriptCommandDef* jump = e.FindScriptCommand("debug-scene");
  if (!jump || !jump->run({_scene}, what)) {
    _state.SkipWithError(("debug-scene " + _scene + ": " + what).c_str());
    return;
  }
  bool loaded = false;
  bool setUp = false;
  for (int i = 0; i < LOAD_FRAME_LIMIT && !setUp; ++i) {
    w.Frame();
    engine::GameObject* root = e.world().Find(_scene);
    const game::SceneSetup* setup = root ? root->GetComponent<game::SceneSetup>() : nullptr;
    loaded = loaded || root != nullptr;
    setUp = setup && setup->IsSetupEnd();
  }
  if (!loaded) {
    _state.SkipWithError(("the scene " + _scene + " never loaded").c_str());
    return;
  }
  for (int i = 0; i < SETTLE_FRAMES; ++i) w.Frame();
  for (auto _ : _state) w.Frame();
  // 0: the scene loaded but never reported the end of its set-up (a scene that does not report
  // it yet), so what was measured is whatever state it stays in.
  _state.counters["set_up"] = setUp ? 1.0 : 0.0;
}

// Every content scene by the name the scene manager knows it by.
[[maybe_unused]] const bool s_registered = [] {
  for (const char* scene : {"MainGame", "Prologue", "BoxMenu", "EggShop", "Evolution", "Credit"}) {
    benchmark::RegisterBenchmark((std::string("BM_SceneFrame/") + scene).c_str(), BM_SceneFrame, std::string(scene))
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
