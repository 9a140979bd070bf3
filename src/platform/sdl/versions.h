// The versions of the SDL libraries the desktop platform runs on, as "name version" lines: the
// one linked at run time, and the one built against when they differ.
#pragma once

#include <string>
#include <vector>

namespace platform::sdl {

[[nodiscard]] std::vector<std::string> LibraryVersions();

}  // namespace platform::sdl
