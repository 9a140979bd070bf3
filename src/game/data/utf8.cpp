#include "game/data/utf8.h"

namespace game {

bool IsValidUtf8(std::string_view _text, size_t* _badOffset) noexcept {
  const auto* s = reinterpret_cast<const unsigned char*>(_text.data());
  const size_t n = _text.size();
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    size_t len = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      if (_badOffset) *_badOffset = i;
      return false;
    }
    if (i + len > n) {
      if (_badOffset) *_badOffset = i;
      return false;
    }
    for (size_t k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        if (_badOffset) *_badOffset = i;
        return false;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    const bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      if (_badOffset) *_badOffset = i;
      return false;
    }
    i += len;
  }
  return true;
}

void AppendUtf8(std::string& _out, uint32_t _cp) {
  if (_cp < 0x80) {
    _out.push_back(static_cast<char>(_cp));
  } else if (_cp < 0x800) {
    _out.push_back(static_cast<char>(0xC0 | (_cp >> 6)));
    _out.push_back(static_cast<char>(0x80 | (_cp & 0x3F)));
  } else if (_cp < 0x10000) {
    _out.push_back(static_cast<char>(0xE0 | (_cp >> 12)));
    _out.push_back(static_cast<char>(0x80 | ((_cp >> 6) & 0x3F)));
    _out.push_back(static_cast<char>(0x80 | (_cp & 0x3F)));
  } else {
    _out.push_back(static_cast<char>(0xF0 | (_cp >> 18)));
    _out.push_back(static_cast<char>(0x80 | ((_cp >> 12) & 0x3F)));
    _out.push_back(static_cast<char>(0x80 | ((_cp >> 6) & 0x3F)));
    _out.push_back(static_cast<char>(0x80 | (_cp & 0x3F)));
  }
}

}  // namespace game
