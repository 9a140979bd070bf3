// Small UTF-8 helpers for the data tables and save files, which hold UTF-8 text throughout.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace game {

// True when `_text` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
// On failure `_badOffset` gets the byte offset of the first bad sequence.
[[nodiscard]] bool IsValidUtf8(std::string_view _text, size_t* _badOffset = nullptr) noexcept;

// Appends the UTF-8 form of a code point (which must not be a surrogate or above U+10FFFF).
void AppendUtf8(std::string& _out, uint32_t _codePoint);

}  // namespace game
