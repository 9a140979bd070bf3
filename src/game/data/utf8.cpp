/*
 * Checks and writes UTF-8 with ICU's macros, one code point at a time.
 */
#include "game/data/utf8.h"

#include <unicode/utf8.h>

namespace game {

bool IsValidUtf8(std::string_view _text, size_t* _badOffset) noexcept {
  const auto* s = reinterpret_cast<const uint8_t*>(_text.data());
  const size_t n = _text.size();
  size_t i = 0;
  while (i < n) {
    // U8_NEXT moves i past what it reads, so the start is kept for the error offset.
    const size_t start = i;
    UChar32 c = 0;
    // Overlong forms, surrogates and code points past U+10FFFF come back negative.
    U8_NEXT(s, i, n, c);
    if (c < 0) {
      if (_badOffset) *_badOffset = start;
      return false;
    }
  }
  return true;
}

void AppendUtf8(std::string& _out, uint32_t _cp) {
  // U8_MAX_LENGTH is 4, enough for one code point; U+20AC fills three bytes, and length tells
  // append how many to take.
  uint8_t bytes[U8_MAX_LENGTH];
  size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, static_cast<UChar32>(_cp));
  _out.append(reinterpret_cast<const char*>(bytes), length);
}

}  // namespace game
