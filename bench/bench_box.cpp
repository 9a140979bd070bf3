// The box scene with large boxes: building the grid, one frame of the scene (the engine's frame
// and the draw list, while the grid scrolls), each sort order, and giving a new anima its user
// anima id.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "booted_world.h"
#include "engine/draw_list.h"
#include "game/box/box_content.h"
#include "game/box/box_manager.h"
#include "game/box/box_menu.h"
#include "game/data/gds_anima_data.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"

namespace {

using SortType = game::BoxContentSorter::SortType;

// `_count` owned anima straight into the box record (no save per anima): species, levels and
// favourites spread so that every order has work to do.
void FillBox(size_t _count) {
  game::UserAnimaBoxData* box = game::GameDataUtility::GetUserAnimaBoxData();
  const auto& species = game::GameDataUtility::GetAnimaData()->GetDataList();
  box->DataList.clear();
  box->DataList.reserve(_count);
  uint32_t seed = 12345;
  for (size_t i = 0; i < _count; ++i) {
    seed = seed * 1664525u + 1013904223u;
    box->DataList.push_back({.userAnimaID = static_cast<uint32_t>(i),
                             .animaID = species[(seed >> 8) % species.size()].animaID,
                             .level = 1 + (seed >> 16) % 60,
                             .exp = 0,
                             .favorite = (seed >> 4) % 7 == 0 ? 1u : 0u});
  }
  game::GameDataUtility::GetUserData()->SetSelectUserAnimaID(static_cast<uint32_t>(_count / 2));
}

game::BoxManager* Manager(engine::Engine& _e) {
  engine::GameObject* canvas = _e.world().Find("BoxCanvas");
  return canvas ? canvas->GetComponent<game::BoxManager>() : nullptr;
}

// The box scene entered past its help; with `_count` anima when not 0. Empty on success.
std::string EnterBox(bench_support::BootedWorld& _w, size_t _count) {
  if (!_w.error().empty()) return _w.error();
  engine::Engine& e = _w.engine();
  game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  game::GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Box, true);
  if (_count) FillBox(_count);
  std::string what;
  if (!e.FindScriptCommand("debug-scene")->run({"BoxMenu"}, what)) return what;
  for (int i = 0; i < 600; ++i) {
    _w.Frame();
    engine::GameObject* root = e.world().Find("BoxMenu");
    const auto* menu = root ? root->GetComponent<game::BoxMenu>() : nullptr;
    const game::BoxManager* manager = Manager(e);
    if (menu && menu->IsSceneStateFree() && manager && (manager->m_isBuild || !_count)) return "";
  }
  return "the box scene never came up";
}

void BM_BoxBuildGrid(benchmark::State& _state) {
  const size_t count = static_cast<size_t>(_state.range(0));
  for (auto _ : _state) {
    _state.PauseTiming();
    auto w = std::make_unique<bench_support::BootedWorld>("nappet_bench_box_build");
    const std::string why = EnterBox(*w, 0);
    if (!why.empty()) {
      _state.SkipWithError(why.c_str());
      return;
    }
    FillBox(count);
    game::BoxManager* manager = Manager(w->engine());
    _state.ResumeTiming();
    // The frame in which the manager finds the anima and builds every cell.
    w->Frame();
    _state.PauseTiming();
    if (!manager->m_isBuild || manager->m_boxContentsList.size() != count) {
      _state.SkipWithError("the grid was not built in one frame");
      return;
    }
    w.reset();
    _state.ResumeTiming();
  }
}
BENCHMARK(BM_BoxBuildGrid)->Arg(40)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_BoxFrame(benchmark::State& _state) {
  const size_t count = static_cast<size_t>(_state.range(0));
  bench_support::BootedWorld w("nappet_bench_box_frame");
  const std::string why = EnterBox(w, count);
  if (!why.empty()) {
    _state.SkipWithError(why.c_str());
    return;
  }
  game::BoxScrollView* scroll = Manager(w.engine())->scrollView();
  engine::DrawList list;
  float offset = 0.0f;
  float step = 37.0f;
  for (auto _ : _state) {
    // The grid glides a little each frame, back and forth over its whole length, so that rows
    // come into view and go as they do under a finger.
    offset += step;
    if (offset > scroll->maxScroll() || offset < 0.0f) {
      step = -step;
      offset += 2.0f * step;
    }
    scroll->SetScroll(offset);
    w.Frame();
    engine::BuildDrawList(w.engine().world(), list);
    benchmark::DoNotOptimize(list.commands.data());
  }
}
BENCHMARK(BM_BoxFrame)->Arg(40)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMicrosecond);

void BM_BoxSort(benchmark::State& _state, SortType _type) {
  const size_t count = static_cast<size_t>(_state.range(0));
  bench_support::BootedWorld w("nappet_bench_box_sort");
  const std::string why = EnterBox(w, count);
  if (!why.empty()) {
    _state.SkipWithError(why.c_str());
    return;
  }
  game::BoxManager* manager = Manager(w.engine());
  for (auto _ : _state) {
    _state.PauseTiming();
    // Start each sort from another order, as a player switching orders would.
    manager->m_sortType = _type == SortType::kLevel ? SortType::kName : SortType::kLevel;
    manager->OnSortContentsObject();
    manager->m_sortType = _type;
    _state.ResumeTiming();
    manager->OnSortContentsObject();
  }
}
BENCHMARK_CAPTURE(BM_BoxSort, kUserAnimaId, SortType::kUserAnimaId)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxSort, kAnimaId, SortType::kAnimaId)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxSort, kName, SortType::kName)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxSort, kFavorite, SortType::kFavorite)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxSort, kLevel, SortType::kLevel)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BoxSort, kRare, SortType::kRare)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_BoxNewUserAnimaId(benchmark::State& _state) {
  const size_t count = static_cast<size_t>(_state.range(0));
  game::UserAnimaBoxData box;
  for (size_t i = 0; i < count; ++i)
    box.DataList.push_back({.userAnimaID = static_cast<uint32_t>(i), .animaID = 30, .level = 1, .exp = 0, .favorite = 0});
  // One id in the middle is free again, as after a send-away; the new anima takes it.
  box.DataList.erase(box.DataList.begin() + static_cast<std::ptrdiff_t>(count / 2));
  for (auto _ : _state) {
    const uint32_t id = box.AddUserAnimaBoxData({.userAnimaID = 0, .animaID = 30, .level = 1, .exp = 0, .favorite = 0});
    benchmark::DoNotOptimize(id);
    box.DataList.pop_back();
  }
}
BENCHMARK(BM_BoxNewUserAnimaId)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
