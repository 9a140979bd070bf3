// Where the desktop window was, kept between runs in "$XDG_CONFIG_HOME/nappet/window.json"
// (~/.config/nappet when XDG_CONFIG_HOME is unset). The file is made when the window first
// closes; a file that cannot be read as a placement is ignored with a warning that names it.
#pragma once

#include <optional>
#include <string>

namespace platform::sdl {

struct WindowPlacement {
  int x = 0;  // the window's position on the desktop, in screen coordinates
  int y = 0;
  int width = 0;
  int height = 0;
};

// Sizes outside these bounds are no placement this game made.
inline constexpr int MIN_PLACEMENT_WIDTH = 180;
inline constexpr int MIN_PLACEMENT_HEIGHT = 320;
inline constexpr int MAX_PLACEMENT_SIZE = 16384;
inline constexpr int MAX_PLACEMENT_POSITION = 65536;

// The placement file's path, or "" when neither XDG_CONFIG_HOME nor HOME says where it goes.
[[nodiscard]] std::string WindowPlacementPath();
// No value when the file is absent (quietly) or damaged (with a warning).
[[nodiscard]] std::optional<WindowPlacement> LoadWindowPlacement(const std::string& _path);
// Makes the folder on demand and replaces the file whole; false with the reason on failure.
bool SaveWindowPlacement(const std::string& _path, const WindowPlacement& _placement, std::string* _error);

}  // namespace platform::sdl
