#pragma once

// Text <-> bytes in the five encodings the data tables know about.
//
// All text on our side is UTF-8. The game itself only ever uses kStringEncode::UTF8, which is
// a plain byte copy in both directions; the other encodings go through ICU converters.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

enum class kStringEncode : int32_t {
  ASCII = 0,    // 7-bit ASCII ("US-ASCII")
  UTF8 = 1,     // UTF-8, no byte-order mark
  Unicode = 2,  // UTF-16 little-endian, no byte-order mark
  SJis = 3,     // "shift_jis"
  EUC = 4,      // "euc-jp"
};

class StringEncoder {
 public:
  StringEncoder() = delete;

  // Encodes the UTF-8 text _str. No byte-order mark is ever written.
  //  - UTF8 copies the bytes as they are (no validation: the game reads and writes its own
  //    UTF-8, and a copy keeps hashing and saving byte-exact).
  //  - For the others, ill-formed UTF-8 in _str is read as U+FFFD, and a character the target
  //    cannot hold becomes the code page's substitute: 0x1A for ASCII (so "café" gives
  //    "caf\x1A"), 0xFCFC for shift_jis, 0xF4FE for euc-jp. Note that ICU's Japanese tables
  //    give 0x8160 / 0xA1C1 as U+FF5E (fullwidth tilde), so U+301C (wave dash) is lost.
  // std::nullopt for a value outside kStringEncode, or if ICU cannot convert at all
  // (missing converter data, text longer than ICU's 32-bit lengths).
  [[nodiscard]] static std::optional<std::vector<uint8_t>> ToByteBuffer(std::string_view _str, kStringEncode _encode);

  // Decodes _buffer into UTF-8 text. A byte-order mark is kept as U+FEFF, not stripped.
  //  - UTF8 copies the bytes as they are.
  //  - For the others, bytes that are not valid in the encoding decode to a substitute
  //    rather than failing: U+FFFD for ASCII (bytes 0x80 and up) and for UTF-16 (an unpaired
  //    surrogate, an odd last byte); U+001A for a broken sequence in the Japanese code pages,
  //    whose ICU tables ask for it.
  // std::nullopt under the same conditions as ToByteBuffer.
  [[nodiscard]] static std::optional<std::string> ToString(std::span<const uint8_t> _buffer, kStringEncode _encode);
};

}  // namespace game
