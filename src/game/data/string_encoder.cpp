#include "game/data/string_encoder.h"

#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>
#include <memory>

namespace game {

namespace {

constexpr UChar32 REPLACEMENT_CHARACTER = 0xFFFD;
// ICU measures every buffer in int32_t.
constexpr int64_t ICU_MAX_LENGTH = std::numeric_limits<int32_t>::max();

struct ConverterCloser {
  void operator()(UConverter* _converter) const noexcept { ucnv_close(_converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// ICU's name for each encoding that goes through a converter; nullptr for UTF8 (a byte copy)
// and for values outside the enumeration.
[[nodiscard]] const char* ConverterName(kStringEncode _encode) noexcept {
  switch (_encode) {
    case kStringEncode::ASCII:
      return "US-ASCII";
    case kStringEncode::Unicode:
      return "UTF-16LE";  // the explicit-endian name writes no BOM
    case kStringEncode::SJis:
      return "shift_jis";
    case kStringEncode::EUC:
      return "euc-jp";
    case kStringEncode::UTF8:
      return nullptr;
  }
  return nullptr;
}

[[nodiscard]] bool IsKnown(kStringEncode _encode) noexcept {
  return _encode == kStringEncode::UTF8 || ConverterName(_encode) != nullptr;
}

// A fresh converter per call: UConverter objects are not thread-safe, and ICU already caches
// the shared conversion tables, so opening one is cheap next to the conversion itself.
[[nodiscard]] ConverterPtr OpenConverter(kStringEncode _encode) noexcept {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr converter(ucnv_open(ConverterName(_encode), &status));
  if (U_FAILURE(status)) {
    return nullptr;
  }
  return converter;
}

[[nodiscard]] int32_t ClampToIcu(int64_t _length) noexcept { return static_cast<int32_t>(std::min(_length, ICU_MAX_LENGTH)); }

[[nodiscard]] std::optional<std::u16string> Utf8ToUtf16(std::string_view _str) {
  if (static_cast<int64_t>(_str.size()) > ICU_MAX_LENGTH) {
    return std::nullopt;
  }
  // UTF-16 never needs more code units than UTF-8 has bytes, U+FFFD substitutes included.
  std::u16string units(_str.size(), u'\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(units.data(), static_cast<int32_t>(units.size()), &length, _str.data(), static_cast<int32_t>(_str.size()),
                       REPLACEMENT_CHARACTER, nullptr, &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  units.resize(static_cast<size_t>(length));
  return units;
}

[[nodiscard]] std::optional<std::string> Utf16ToUtf8(const std::u16string& _units) {
  // At most three bytes per code unit: a BMP character or the U+FFFD for a lone surrogate;
  // a surrogate pair is two units for four bytes.
  const int32_t capacity = ClampToIcu(static_cast<int64_t>(_units.size()) * 3);
  std::string text(static_cast<size_t>(capacity), '\0');
  int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(text.data(), capacity, &length, _units.data(), static_cast<int32_t>(_units.size()), REPLACEMENT_CHARACTER,
                     nullptr, &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  text.resize(static_cast<size_t>(length));
  return text;
}

[[nodiscard]] std::optional<std::vector<uint8_t>> Utf16ToBytes(UConverter& _converter, const std::u16string& _units) {
  if (static_cast<int64_t>(_units.size()) > ICU_MAX_LENGTH) {
    return std::nullopt;
  }
  const int32_t capacity = ClampToIcu((static_cast<int64_t>(_units.size()) + 10) * ucnv_getMaxCharSize(&_converter));
  std::vector<uint8_t> bytes(static_cast<size_t>(capacity));
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_fromUChars(&_converter, reinterpret_cast<char*>(bytes.data()), capacity, _units.data(),
                                         static_cast<int32_t>(_units.size()), &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  bytes.resize(static_cast<size_t>(length));
  return bytes;
}

[[nodiscard]] std::optional<std::u16string> BytesToUtf16(UConverter& _converter, std::span<const uint8_t> _bytes) {
  if (static_cast<int64_t>(_bytes.size()) > ICU_MAX_LENGTH) {
    return std::nullopt;
  }
  const char* source = reinterpret_cast<const char*>(_bytes.data());
  const auto sourceLength = static_cast<int32_t>(_bytes.size());

  // There is no documented worst case for decoding, so ask ICU for the length first.
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = ucnv_toUChars(&_converter, nullptr, 0, source, sourceLength, &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
    return std::nullopt;
  }
  std::u16string units(static_cast<size_t>(length), u'\0');
  status = U_ZERO_ERROR;
  ucnv_toUChars(&_converter, units.data(), length, source, sourceLength, &status);
  if (U_FAILURE(status)) {
    return std::nullopt;
  }
  return units;
}

}  // namespace

std::optional<std::vector<uint8_t>> StringEncoder::ToByteBuffer(std::string_view _str, kStringEncode _encode) {
  if (!IsKnown(_encode)) {
    return std::nullopt;
  }
  if (_encode == kStringEncode::UTF8 || _str.empty()) {
    return std::vector<uint8_t>(_str.begin(), _str.end());
  }
  const ConverterPtr converter = OpenConverter(_encode);
  if (!converter) {
    return std::nullopt;
  }
  const std::optional<std::u16string> units = Utf8ToUtf16(_str);
  if (!units) {
    return std::nullopt;
  }
  return Utf16ToBytes(*converter, *units);
}

std::optional<std::string> StringEncoder::ToString(std::span<const uint8_t> _buffer, kStringEncode _encode) {
  if (!IsKnown(_encode)) {
    return std::nullopt;
  }
  if (_encode == kStringEncode::UTF8 || _buffer.empty()) {
    return std::string(_buffer.begin(), _buffer.end());
  }
  const ConverterPtr converter = OpenConverter(_encode);
  if (!converter) {
    return std::nullopt;
  }
  const std::optional<std::u16string> units = BytesToUtf16(*converter, _buffer);
  if (!units) {
    return std::nullopt;
  }
  return Utf16ToUtf8(*units);
}

}  // namespace game
