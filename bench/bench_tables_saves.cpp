// The boot's table builds, a text look-up and one save of each record (encrypt, write, sync,
// rename). Budgets: all tables in under 5 ms; a record save under 2 ms median.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/log.h"
#include "game/save/game_data_utility.h"
#include "game/core/game_context.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"

namespace {

void BM_BuildAllTables(benchmark::State& _state) {
  for (auto _ : _state) {
    const bool ok = game::GameDataUtility::CreateGDSInstance(NAPPET_BUILD_DATA_DIR);
    if (!ok) _state.SkipWithError(game::GameDataUtility::GetLastError().c_str());
    benchmark::DoNotOptimize(ok);
  }
}
BENCHMARK(BM_BuildAllTables)->Unit(benchmark::kMillisecond);

void BM_SearchText(benchmark::State& _state) {
  (void)game::GameDataUtility::CreateGDSInstance(NAPPET_BUILD_DATA_DIR);
  for (auto _ : _state) benchmark::DoNotOptimize(game::GameDataUtility::SearchText("main_success_msg"));
}
BENCHMARK(BM_SearchText);

// A save folder of its own, removed afterwards.
class SaveFolder {
 public:
  SaveFolder() {
    m_path = (std::filesystem::temp_directory_path() / ("nappet_bench_" + std::to_string(::getpid()))).string();
    (void)game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, m_path, nullptr);
  }
  ~SaveFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }

 private:
  game::ScopedGameContext m_context;  // the store and the records live here, not in a world
  std::string m_path;
};

template <typename Record>
void BM_SaveRecord(benchmark::State& _state) {
  SaveFolder folder;
  engine::ScopedLogCapture quiet;  // the box logs every save
  Record record;
  record.Initialize();
  if constexpr (std::is_same_v<Record, game::UserAnimaBoxData>) {
    for (uint32_t i = 0; i < 30; ++i) record.AddUserAnimaBoxData({.animaID = 30, .level = i + 1});
  }
  for (auto _ : _state) {
    if (!record.Save()) _state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveRecord<game::UserAnimaBoxData>)->Name("BM_SaveRecord/box_30_anima")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRecord<game::UserAnimaRecordData>)->Name("BM_SaveRecord/species_record")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRecord<game::UserSettingData>)->Name("BM_SaveRecord/settings")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRecord<game::UserEventFlagData>)->Name("BM_SaveRecord/event_flags")->Unit(benchmark::kMillisecond);

}  // namespace
