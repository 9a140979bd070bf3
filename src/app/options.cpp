/*
 * Turns the command line into an Options value and works out the folders and log file used when no
 * option names them. Parsing writes straight into the caller's Options and stops at the first bad
 * argument, so after a failure the options before it are already set. A folder left empty means
 * none was given, and the caller then asks for the default.
 */
#include "app/options.h"

#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "engine/clock.h"

namespace app {
namespace {

// Accepts the text only when from_chars uses up every character: "12" passes, while "12x", an
// empty string, a leading space or plus sign and a number too large for T fail. An unsigned T
// refuses a minus sign too.
template <class T>
bool ParseWhole(const std::string& _s, T& _out) {
  auto [p, ec] = std::from_chars(_s.data(), _s.data() + _s.size(), _out);
  return ec == std::errc() && p == _s.data() + _s.size();
}

}  // namespace

bool ParseOptions(const std::vector<std::string>& _args, Options& _out, std::string* _error) {
  auto fail = [&](const std::string& _msg) {
    if (_error) *_error = _msg;
    return false;
  };
  for (size_t i = 0; i < _args.size(); ++i) {
    const std::string& a = _args[i];
    // Moves i onto the value it takes, so the loop's own ++i goes on to the next option: in
    // "--frames 10 --state" the 10 is never read as an option.
    auto value = [&](std::string& _v) {
      if (i + 1 >= _args.size()) return false;
      _v = _args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      _out.headless = true;
    } else if (a == "--help" || a == "-h") {
      _out.help = true;
    } else if (a == "--version") {
      _out.version = true;
    } else if (a == "--state") {
      _out.printState = true;
    } else if (a == "--data-dir") {
      if (!value(_out.dataDir) || _out.dataDir.empty()) return fail("--data-dir needs a folder");
    } else if (a == "--save-dir") {
      // An empty value would fall back to the player's real save folder without a word.
      if (!value(_out.saveDir) || _out.saveDir.empty()) return fail("--save-dir needs a folder");
    } else if (a == "--script") {
      if (!value(_out.script)) return fail("--script needs a file");
    } else if (a == "--export") {
      if (!value(_out.exportFile)) return fail("--export needs a file");
    } else if (a == "--import") {
      if (!value(_out.importFile)) return fail("--import needs a file");
    } else if (a == "--frames") {
      // Signed, so that -1 parses and is then refused by the range test. A given 0 differs from no
      // option at all, since frames is optional.
      long long n = 0;
      if (!value(v) || !ParseWhole(v, n) || n < 0) return fail("--frames needs a whole number of 0 or more");
      _out.frames = n;
    } else if (a == "--clock") {
      if (!value(v)) return fail("--clock needs a time YYYY-MM-DDTHH:MM:SS");
      auto ticks = engine::WallClock::ParseLocal(v);
      if (!ticks) return fail("--clock: '" + v + "' is not a time YYYY-MM-DDTHH:MM:SS");
      _out.clockTicks = *ticks;
    } else if (a == "--seed") {
      uint64_t s = 0;
      if (!value(v) || !ParseWhole(v, s)) return fail("--seed needs a whole number of 0 or more");
      _out.seed = s;
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  // Checked after the loop because the two may come in either order.
  if (!_out.exportFile.empty() && !_out.importFile.empty()) return fail("--export and --import cannot be used together");
  return true;
}

std::string HelpText() {
  return "usage: nappet [options]\n"
         "  --headless            no window and no sound device; frames run as fast as possible\n"
         "  --data-dir DIR        the read-only data folder\n"
         "  --save-dir DIR        the writable data folder (saves in DIR/Save/)\n"
         "  --script FILE         run the automation commands of FILE, then exit\n"
         "  --frames N            run N frames, then exit\n"
         "  --clock TIME          start the wall clock at local time YYYY-MM-DDTHH:MM:SS\n"
         "  --seed N              seed the random source\n"
         "  --state               print the state dump as one JSON line when the run ends\n"
         "  --export FILE         write every save record into FILE (a zip archive), then exit\n"
         "  --import FILE         check FILE whole, keep the current saves in a backup folder,\n"
         "                        put the saves of FILE in place, then exit\n"
         "  --help                print this help\n"
         "  --version             print the version and the versions of the libraries\n"
         "\n"
         "Saves are kept in $XDG_DATA_HOME/nappet (~/.local/share/nappet) and the log in\n"
         "$XDG_STATE_HOME/nappet (~/.local/state/nappet); with --save-dir both go to DIR.\n";
}

std::string DefaultDataDir() {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::filesystem::path build = NAPPET_BUILD_BINARY_DIR;
  if (!ec) {
    // Compares the path text only. With a build folder /b/build, /b/build/bin/nappet gives
    // bin/nappet and counts as inside; /usr/bin/nappet gives ../../usr/bin/nappet, whose first
    // part shows it is outside.
    const auto rel = exe.lexically_relative(build);
    if (!rel.empty() && *rel.begin() != "..") return NAPPET_BUILD_DATA_DIR;
    // An installed program finds its data beside it (PREFIX/bin and PREFIX/share/nappet), so
    // a tree installed or unpacked under another prefix works as well as the configured one.
    const auto beside = exe.parent_path().parent_path() / NAPPET_INSTALL_DATA_SUBDIR;
    // With ec passed, a folder that cannot be examined does not throw but falls through to the
    // configured path.
    if (std::filesystem::is_directory(beside, ec)) return beside.string();
  }
  return NAPPET_INSTALL_DATA_DIR;
}

namespace {

// $VAR/nappet, or ~/FALLBACK/nappet when VAR is unset or empty.
std::string XdgFolder(const char* _var, const char* _fallback) {
  // An empty value must fall through like an unset one, or the result would be /nappet at the root
  // of the file system.
  if (const char* xdg = std::getenv(_var); xdg && *xdg) return std::string(xdg) + "/nappet";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/" + _fallback + "/nappet";
  return ".nappet";
}

}  // namespace

std::string DefaultSaveDir() { return XdgFolder("XDG_DATA_HOME", ".local/share"); }

std::string DefaultLogFile() {
  // Never empty, so front() has a character to read. A relative XDG_STATE_HOME fails the test for
  // a leading slash just as a missing home does, and gives the bare file name.
  const std::string folder = XdgFolder("XDG_STATE_HOME", ".local/state");
  // Without a home the log stays beside the saves.
  return folder.front() == '/' ? folder + "/nappet.log" : "nappet.log";
}

}  // namespace app
