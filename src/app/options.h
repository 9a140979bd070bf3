// Command-line options of the nappet executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  std::string dataDir;
  std::string saveDir;
  std::string script;
  std::optional<long long> frames;
  std::optional<int64_t> clockTicks;
  std::optional<uint64_t> seed;
  bool printState = false;
  bool help = false;
  bool version = false;
  std::string exportFile;  // write the saves into this file, then exit
  std::string importFile;  // put the saves of this file in place, then exit
};

// Parses the arguments; false with a one-line message on a bad one.
[[nodiscard]] bool ParseOptions(const std::vector<std::string>& _args, Options& _out, std::string* _error);
[[nodiscard]] std::string HelpText();
// The read-only data folder when none is given: the build's own folder when the program runs
// from the build tree, else the installed data.
[[nodiscard]] std::string DefaultDataDir();
// $XDG_DATA_HOME/nappet, or ~/.local/share/nappet.
[[nodiscard]] std::string DefaultSaveDir();
// $XDG_STATE_HOME/nappet/nappet.log, or ~/.local/state/nappet/nappet.log.
[[nodiscard]] std::string DefaultLogFile();

}  // namespace app
