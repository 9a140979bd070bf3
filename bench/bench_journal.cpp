// The rest journal with a long history: opening its screen with 10,000 rests, and one frame of
// it while its list scrolls, each beside the same figure for the home screen; and the save of a
// full journal at the end of a rest.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "booted_world.h"
#include "engine/clock.h"
#include "engine/draw_list.h"
#include "engine/world.h"
#include "game/journal/journal_list.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_rest_journal_data.h"
#include "game/scenes/scene_manager.h"

namespace {

constexpr int LOAD_FRAME_LIMIT = 900;
constexpr int SETTLE_FRAMES = 60;

// `_count` rests straight into the journal (not saved), three a day back from the clock's day,
// a fifth of them woken.
void FillJournal(engine::Engine& _e, size_t _count) {
  game::UserRestJournalData* journal = game::GameDataUtility::GetUserRestJournalData();
  const int64_t now = _e.clock().NowTicks();
  const int64_t hour = 3600 * engine::TICKS_PER_SECOND;
  for (size_t i = 0; i < _count; ++i) {
    const auto outcome = i % 5 == 4 ? game::RestOutcome::WOKEN : game::RestOutcome::SUCCESS;
    journal->AddEntry({.beginTick = now - static_cast<int64_t>(i) * 8 * hour,
                       .settingTime = 1800,
                       .countTime = outcome == game::RestOutcome::SUCCESS ? 1800u : 600u,
                       .outcome = outcome,
                       .stars = outcome == game::RestOutcome::SUCCESS ? 32u : 0u,
                       .exp = 3000,
                       .animaID = 30,
                       .level = 4});
  }
}

// Jumps to `_scene` and runs frames until its set-up ends; the number of frames, or -1.
int OpenScene(bench_support::BootedWorld& _w, const std::string& _scene) {
  engine::Engine& e = _w.engine();
  std::string what;
  if (!e.FindScriptCommand("debug-scene")->run({_scene}, what)) return -1;
  for (int i = 1; i <= LOAD_FRAME_LIMIT; ++i) {
    _w.Frame();
    engine::GameObject* root = e.world().Find(_scene);
    const game::SceneSetup* setup = root ? root->GetComponent<game::SceneSetup>() : nullptr;
    if (setup && setup->IsSetupEnd()) return i;
  }
  return -1;
}

// From the jump to the scene's first frame with its set-up done (the load, the chart, the
// list's rows), with `_entries` rests in the journal.
void BM_SceneOpenWithJournal(benchmark::State& _state, const std::string& _scene) {
  const size_t entries = static_cast<size_t>(_state.range(0));
  int frames = 0;
  for (auto _ : _state) {
    _state.PauseTiming();
    auto w = std::make_unique<bench_support::BootedWorld>("nappet-bench-journal-open");
    if (!w->error().empty()) {
      _state.SkipWithError(w->error().c_str());
      return;
    }
    game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
    FillJournal(w->engine(), entries);
    _state.ResumeTiming();
    frames = OpenScene(*w, _scene);
    _state.PauseTiming();
    if (frames < 0) {
      _state.SkipWithError(("the scene " + _scene + " never came up").c_str());
      return;
    }
    w.reset();
    _state.ResumeTiming();
  }
  _state.counters["frames"] = frames;
}

// One frame of the scene (the engine's frame and the draw list); on the journal its list glides
// back and forth over its whole length, so rows are rebound as under a finger.
void BM_SceneFrameWithJournal(benchmark::State& _state, const std::string& _scene) {
  const size_t entries = static_cast<size_t>(_state.range(0));
  bench_support::BootedWorld w("nappet-bench-journal-frame");
  if (!w.error().empty()) {
    _state.SkipWithError(w.error().c_str());
    return;
  }
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  FillJournal(w.engine(), entries);
  if (OpenScene(w, _scene) < 0) {
    _state.SkipWithError(("the scene " + _scene + " never came up").c_str());
    return;
  }
  for (int i = 0; i < SETTLE_FRAMES; ++i) w.Frame();
  engine::GameObject* listObj = w.engine().world().Find("RestList");
  game::JournalList* list = listObj ? listObj->GetComponent<game::JournalList>() : nullptr;
  engine::DrawList draw;
  float offset = 0.0f;
  float step = 37.0f;
  for (auto _ : _state) {
    if (list) {
      offset += step;
      if (offset > list->maxScroll() || offset < 0.0f) {
        step = -step;
        offset += 2.0f * step;
      }
      list->SetScroll(offset);
    }
    w.Frame();
    engine::BuildDrawList(w.engine().world(), draw);
    benchmark::DoNotOptimize(draw.commands.data());
  }
}

// The save at the end of a rest when the journal is full: the whole file written atomically
// (with the operation's journal, its sync and its backup).
void BM_JournalSave(benchmark::State& _state) {
  bench_support::BootedWorld w("nappet-bench-journal-save");
  if (!w.error().empty()) {
    _state.SkipWithError(w.error().c_str());
    return;
  }
  FillJournal(w.engine(), static_cast<size_t>(_state.range(0)));
  game::UserRestJournalData* journal = game::GameDataUtility::GetUserRestJournalData();
  for (auto _ : _state) {
    if (!game::SaveStore::SaveRecords({journal})) {
      _state.SkipWithError("the journal could not be saved");
      return;
    }
  }
}
BENCHMARK(BM_JournalSave)->Arg(10000)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool s_registered = [] {
  for (const char* scene : {"Journal", "MainGame"}) {
    benchmark::RegisterBenchmark((std::string("BM_SceneOpenWithJournal/") + scene).c_str(), BM_SceneOpenWithJournal, std::string(scene))
        ->Arg(10000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark((std::string("BM_SceneFrameWithJournal/") + scene).c_str(), BM_SceneFrameWithJournal, std::string(scene))
        ->Arg(10000)
        ->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
