/*
 * Builds keys from a number, a number with its text, or a text to be hashed, and compares them
 * either by hash or by hash and text.
 */
#include "game/data/hash32.h"

#include "game/data/crc32.h"

#include <utility>

namespace game {

Hash32::Hash32(uint32_t _hash) noexcept : m_hash(_hash) {}

Hash32::Hash32(uint32_t _hash, std::string _hashBaseStr) noexcept : m_hash(_hash), m_hashBaseStr(std::move(_hashBaseStr)) {}

Hash32 Hash32::ComputeCrc32(std::string_view _str, kStringEncode _encode) {
  return Hash32(Crc32::Calc(_str, _encode), std::string(_str));
}

bool Hash32::Equals(const Hash32& _other) const noexcept { return *this == _other; }

// The null test comes first, so the reference overload is not reached without a key.
bool Hash32::Equals(const Hash32* _other) const noexcept { return _other != nullptr && Equals(*_other); }

bool Hash32::ExactEquals(const Hash32& _other) const noexcept {
  if (m_hash != _other.m_hash) {
    return false;
  }
  // With a text missing on either side there is nothing more to compare, so the equal hashes
  // decide.
  if (!m_hashBaseStr || !_other.m_hashBaseStr) {
    return true;
  }
  return *m_hashBaseStr == *_other.m_hashBaseStr;
}

}  // namespace game
