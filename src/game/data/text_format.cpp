/*
 * Copies the format string from left to right in a single pass, swapping placeholders for
 * arguments. Inserted arguments are not scanned again, so braces inside them come out unchanged.
 */
#include "game/data/text_format.h"

namespace game {

std::string FormatTextArgs(std::string_view _format, const std::vector<std::string>& _args) {
  std::string out;
  out.reserve(_format.size() + 16);
  size_t i = 0;
  while (i < _format.size()) {
    const char c = _format[i];
    if (c == '}' && i + 1 < _format.size() && _format[i + 1] == '}') {
      out.push_back('}');
      i += 2;
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < _format.size() && _format[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    // "{index}" with an optional ",alignment" or ":format" part that is accepted and ignored.
    size_t j = i + 1;
    size_t index = 0;
    bool hasDigits = false;
    // The bound keeps a long number from overflowing. For "{12345678}" the loop stops at 1234567
    // with '8' unread, so the placeholder counts as malformed and stays as written.
    while (j < _format.size() && _format[j] >= '0' && _format[j] <= '9' && index < 1000000) {
      index = index * 10 + static_cast<size_t>(_format[j] - '0');
      hasDigits = true;
      ++j;
    }
    const size_t close = _format.find('}', j);
    const bool wellFormed =
        hasDigits && close != std::string_view::npos && (close == j || _format[j] == ',' || _format[j] == ':');
    // Copies just the brace and resumes behind it: "{5}" with two arguments comes out as "{5}",
    // one character at a time.
    if (!wellFormed || index >= _args.size()) {
      out.push_back(c);
      ++i;
      continue;
    }
    out += _args[index];
    i = close + 1;
  }
  return out;
}

}  // namespace game
