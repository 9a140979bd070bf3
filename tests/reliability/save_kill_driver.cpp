// A small player of the save store for the kill test: it keeps saving two records, the box
// (encrypted) and the settings (plain), each with a generation number, and reports on standard
// output each save it begins ("box-begin 12") and each that completed ("box 12"). The test
// kills it at any moment.
//
//   save_kill_driver DATA_DIR SAVE_DIR [GENERATIONS] [STOP_STEP STOP_FILE STOP_SAVE]
//
// GENERATIONS (0 = without end) bounds the loop. With STOP_STEP (temporary, backup, replaced,
// removed), the driver kills itself when the STOP_SAVE-th write of STOP_FILE ("box" or
// "settings") reaches that step, so that a test can stop it at one exact place of a save.
//
//   save_kill_driver --operations DATA_DIR SAVE_DIR [OPERATIONS] [STOP_STEP STOP_FILE STOP_SAVE]
//
// runs the game's multi-record operations instead, each with the number n of the operation in
// every record it writes: odd n as the sleep reward does (box and player record), even n as the
// first evolution does (box, species record and player record). It reports "op-begin n" and
// "op n". STOP_FILE is then "journal", "box", "record" or "user".
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_setting_data.h"

namespace {

engine::FileStep s_stopStep = engine::FileStep::TEMPORARY_WRITTEN;
std::string s_stopFile;
int s_stopSave = 0;
int s_writesOfStopFile = 0;

void StopAtStep(engine::FileStep _step, const std::string& _path) {
  if (_path.find(s_stopFile) == std::string::npos || _step != s_stopStep) return;
  if (++s_writesOfStopFile == s_stopSave) ::raise(SIGKILL);
}

void Report(const char* _record, uint32_t _generation) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %u\n", _record, _generation);
  // One write per line: a line is either in the pipe whole or not at all.
  if (::write(STDOUT_FILENO, line, static_cast<size_t>(n)) != n) std::exit(3);
}

engine::FileStep ParseStep(const std::string& _step) {
  return _step == "temporary" ? engine::FileStep::TEMPORARY_WRITTEN
         : _step == "backup"  ? engine::FileStep::BACKUP_KEPT
         : _step == "removed" ? engine::FileStep::REMOVED
                              : engine::FileStep::REPLACED;
}

int RunOperations(int _argc, char** _argv) {
  const long operations = _argc > 3 ? std::strtol(_argv[3], nullptr, 10) : 0;
  if (_argc > 6) {
    s_stopStep = ParseStep(_argv[4]);
    const std::string file = _argv[5];
    s_stopFile = file == "journal"  ? "save_journal.json"
                 : file == "box"    ? "j_cpt_user_anima_box_data.bin"
                 : file == "record" ? "j_user_anima_record_data.bin"
                                    : "cpt_j_user_data.bin";
    s_stopSave = std::atoi(_argv[6]);
    engine::GetFileFaults().onStep = &StopAtStep;
  }
  std::string error;
  if (!game::SaveStore::Setup(_argv[1], _argv[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  game::UserAnimaBoxData box;
  game::UserAnimaRecordData record;
  game::UserData user;
  (void)box.Initialize();
  (void)record.Initialize();
  user.Initialize();
  if (!box.Build() || !record.Build() || !user.Build()) {
    std::fprintf(stderr, "a record did not load: %s%s%s\n", box.GetLastError().c_str(), record.GetLastError().c_str(),
                 user.GetLastError().c_str());
    return 4;
  }
  if (box.DataList.empty()) box.AddUserAnimaBoxData({.userAnimaID = 0, .animaID = 10, .level = 0, .exp = 0, .favorite = 0});
  if (record.DataList.empty()) record.DataList.push_back({.animaID = 10, .getCount = 0});
  uint32_t n = box.DataList.front().level;
  for (long i = 0; operations == 0 || i < operations; ++i) {
    ++n;
    box.DataList.front().level = n;
    box.DataList.front().exp = n * 7;
    user.Data.coinNum = n;
    user.Data.nutsNum = n * 3;
    const bool isEvolution = n % 2 == 0;
    if (isEvolution) record.DataList.front().getCount = n;
    Report("op-begin", n);
    if (!game::SaveStore::SaveRecords({&box, isEvolution ? &record : nullptr, &user})) return 5;
    Report("op", n);
  }
  return 0;
}

}  // namespace

int main(int _argc, char** _argv) {
  if (_argc > 1 && std::strcmp(_argv[1], "--operations") == 0) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
    return _argc < 4 ? 2 : RunOperations(_argc - 1, _argv + 1);
  }
  if (_argc < 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR SAVE_DIR [GENERATIONS] [STOP_STEP STOP_FILE STOP_SAVE]\n", _argv[0]);
    return 2;
  }
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
  const long generations = _argc > 3 ? std::strtol(_argv[3], nullptr, 10) : 0;
  if (_argc > 6) {
    s_stopStep = ParseStep(_argv[4]);
    s_stopFile = std::string(_argv[5]) == "box" ? "j_cpt_user_anima_box_data.bin" : "j_user_setting_data.bin";
    s_stopSave = std::atoi(_argv[6]);
    engine::GetFileFaults().onStep = &StopAtStep;
  }
  std::string error;
  if (!game::SaveStore::Setup(_argv[1], _argv[2], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  game::UserAnimaBoxData box;
  game::UserSettingData settings;
  (void)box.Initialize();
  (void)settings.Initialize();
  if (!box.Build() || !settings.Build()) {
    std::fprintf(stderr, "a record did not load: %s%s\n", box.GetLastError().c_str(), settings.GetLastError().c_str());
    return 4;
  }
  if (box.DataList.empty()) box.AddUserAnimaBoxData({.userAnimaID = 0, .animaID = 10, .level = 0, .exp = 0, .favorite = 0});
  uint32_t generation = box.DataList.front().level;
  for (long i = 0; generations == 0 || i < generations; ++i) {
    ++generation;
    // Two fields carry the generation, so a mixed or half-written record would show.
    box.DataList.front().level = generation;
    box.DataList.front().exp = generation * 7;
    Report("box-begin", generation);
    if (!box.Save()) return 5;
    Report("box", generation);
    settings.Data.bgmVolumeLevel = static_cast<int32_t>(generation);
    settings.Data.seVolumeLevel = static_cast<int32_t>(generation) * 3;
    Report("settings-begin", generation);
    if (!settings.Save()) return 5;
    Report("settings", generation);
  }
  return 0;
}
