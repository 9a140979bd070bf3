// A small player of the save store for the kill test: it keeps saving two records, the box
// (encrypted) and the settings (plain), each with a generation number, and reports on standard
// output each save it begins ("box-begin 12") and each that completed ("box 12"). The test
// kills it at any moment.
//
//   save_kill_driver DATA_DIR SAVE_DIR [GENERATIONS] [STOP_STEP STOP_FILE STOP_SAVE]
//
// GENERATIONS (0 = without end) bounds the loop. With STOP_STEP (temporary, backup, replaced),
// the driver kills itself when the STOP_SAVE-th write of STOP_FILE ("box" or "settings")
// reaches that step, so that a test can stop it at one exact place of a save.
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

}  // namespace

int main(int _argc, char** _argv) {
  if (_argc < 3) {
    std::fprintf(stderr, "usage: %s DATA_DIR SAVE_DIR [GENERATIONS] [STOP_STEP STOP_FILE STOP_SAVE]\n", _argv[0]);
    return 2;
  }
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
  const long generations = _argc > 3 ? std::strtol(_argv[3], nullptr, 10) : 0;
  if (_argc > 6) {
    const std::string step = _argv[4];
    s_stopStep = step == "temporary" ? engine::FileStep::TEMPORARY_WRITTEN
                 : step == "backup"  ? engine::FileStep::BACKUP_KEPT
                                     : engine::FileStep::REPLACED;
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
