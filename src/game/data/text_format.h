// Composite formatting of shown texts: "{0}", "{1}", ... are replaced by the arguments, "{{" and
// "}}" stand for single braces. Every text with placeholders goes through `FormatText`, so the
// texts of the text table read the same everywhere.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace game {

// Fills the placeholders of `_format` with `_args`. A placeholder that names no argument or is
// not closed stays as written, so a faulty text still shows what it holds.
[[nodiscard]] std::string FormatTextArgs(std::string_view _format, const std::vector<std::string>& _args);

template <typename... Args>
[[nodiscard]] std::string FormatText(std::string_view _format, const Args&... _args) {
  return FormatTextArgs(_format, std::vector<std::string>{fmt::to_string(_args)...});
}

}  // namespace game
