// A nesting limit for the JSON texts the game reads (layouts, templates, bundle models, atlases,
// script values), checked before they are parsed: the loaders walk objects recursively, so a
// text nested thousands deep would otherwise run them out of stack.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Far above the deepest shipped file (15), far below what the recursive loaders' stack takes.
inline constexpr size_t MAX_JSON_DEPTH = 128;

// The deepest nesting of arrays and objects in a JSON text, counted in one pass without
// parsing (brackets inside strings do not count). Stops counting past `_stopAt`.
[[nodiscard]] size_t JsonNestingDepth(std::string_view _text, size_t _stopAt = MAX_JSON_DEPTH + 1) noexcept;
// False, with `_error` ("<what>: nested deeper than 128 levels"), for a text nested deeper
// than MAX_JSON_DEPTH.
[[nodiscard]] bool CheckJsonDepth(std::string_view _text, const std::string& _what, std::string* _error);

}  // namespace engine
