/*
 * Measures how deep a JSON text nests with a small scanner that tracks strings and escapes, and
 * turns the result into a pass or an error.
 */
#include "engine/json_depth.h"

namespace engine {

size_t JsonNestingDepth(std::string_view _text, size_t _stopAt) noexcept {
  size_t depth = 0;
  size_t deepest = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : _text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > deepest) deepest = depth;
        if (deepest >= _stopAt) return deepest;
        break;
      case ']':
      case '}':
        // Without the test, a stray closing bracket would wrap the unsigned count to a huge value.
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return deepest;
}

bool CheckJsonDepth(std::string_view _text, const std::string& _what, std::string* _error) {
  // The count stops at 129, just enough to tell 128, which passes, from too deep.
  if (JsonNestingDepth(_text) <= MAX_JSON_DEPTH) return true;
  if (_error) *_error = _what + ": nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
  return false;
}

}  // namespace engine
