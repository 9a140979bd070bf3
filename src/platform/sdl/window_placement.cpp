/*
 * Finds, reads and writes the small JSON file that holds the window's position and size. Loading
 * yields either a placement whose four numbers are all within bounds or no value, so a caller
 * never gets a partly read one. Saving makes the folder first and reports failure through its
 * result and the error text.
 */
#include "platform/sdl/window_placement.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>

#include "engine/files.h"
#include "engine/log.h"

namespace platform::sdl {
namespace {

constexpr uint64_t MAX_FILE_BYTES = 4096;

// Refuses a missing key, a number with a fraction part such as 3.0, and a value outside the
// inclusive range; `_out` changes only on success. The range is checked in 64 bits, before
// narrowing: 4294967297 is refused instead of becoming 1.
bool ReadInt(const nlohmann::json& _doc, const char* _key, int _min, int _max, int& _out) {
  const auto it = _doc.find(_key);
  if (it == _doc.end() || !it->is_number_integer()) return false;
  const auto value = it->get<int64_t>();
  if (value < _min || value > _max) return false;
  _out = static_cast<int>(value);
  return true;
}

}  // namespace

std::string WindowPlacementPath() {
  // A relative XDG_CONFIG_HOME is ignored, as every desktop program ignores it.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return engine::JoinPath(engine::JoinPath(config, "nappet"), "window.json");
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return engine::JoinPath(engine::JoinPath(home, ".config/nappet"), "window.json");
  return {};
}

std::optional<WindowPlacement> LoadWindowPlacement(const std::string& _path) {
  if (_path.empty() || !engine::FileExists(_path)) return std::nullopt;
  std::string error;
  const std::optional<std::string> text = engine::ReadWholeFile(_path, &error, MAX_FILE_BYTES);
  if (!text) {
    engine::Log::Warning("the window's placement '{}' cannot be read ({}); the window opens at its first size", _path, error);
    return std::nullopt;
  }
  // Without exceptions, malformed text gives a discarded value, which is not an object, so it ends
  // in the same warning as a wrong field.
  const nlohmann::json doc = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
  WindowPlacement p;
  // The checks stop at the first bad field and may leave `p` half filled; it is returned only when
  // all four pass.
  const bool ok = doc.is_object() && ReadInt(doc, "x", -MAX_PLACEMENT_POSITION, MAX_PLACEMENT_POSITION, p.x) &&
                  ReadInt(doc, "y", -MAX_PLACEMENT_POSITION, MAX_PLACEMENT_POSITION, p.y) &&
                  ReadInt(doc, "width", MIN_PLACEMENT_WIDTH, MAX_PLACEMENT_SIZE, p.width) &&
                  ReadInt(doc, "height", MIN_PLACEMENT_HEIGHT, MAX_PLACEMENT_SIZE, p.height);
  if (!ok) {
    engine::Log::Warning("the window's placement '{}' is damaged and is ignored; the window opens at its first size", _path);
    return std::nullopt;
  }
  return p;
}

bool SaveWindowPlacement(const std::string& _path, const WindowPlacement& _placement, std::string* _error) {
  if (_path.empty()) {
    if (_error) *_error = "no folder for settings is known (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  const std::string folder = std::filesystem::path(_path).parent_path().string();
  // The folder has to exist before the file can be written into it; on a first run it may not.
  if (!engine::MakeFolders(folder, _error)) return false;
  const nlohmann::json doc = {
      {"x", _placement.x}, {"y", _placement.y}, {"width", _placement.width}, {"height", _placement.height}};
  return engine::WriteFileAtomic(_path, doc.dump() + "\n", _error);
}

}  // namespace platform::sdl
