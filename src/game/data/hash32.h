#pragma once

// Hash32: an immutable 32-bit key, with the text it was computed from when there was one.
//
// Keys compare by their hash alone, which is what look-ups want. ExactEquals also compares the
// base texts, to tell a true match from two texts that happen to share a checksum.

#include "game/data/string_encoder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace game {

class Hash32 {
 public:
  static constexpr uint32_t InvalidHash = 0;

  Hash32() noexcept = default;
  explicit Hash32(uint32_t _hash) noexcept;
  Hash32(uint32_t _hash, std::string _hashBaseStr) noexcept;

  // The CRC-32 of _str encoded as _encode, keeping a copy of _str. The game always passes
  // kStringEncode::UTF8; the empty text hashes to 0 and so gives an invalid key.
  [[nodiscard]] static Hash32 ComputeCrc32(std::string_view _str, kStringEncode _encode);

  [[nodiscard]] uint32_t Hash() const noexcept { return m_hash; }
  // Absent when the key was made from a number alone.
  [[nodiscard]] const std::optional<std::string>& HashBaseStr() const noexcept { return m_hashBaseStr; }
  [[nodiscard]] bool IsInvalid() const noexcept { return m_hash == InvalidHash; }

  // Same hash; the base texts are ignored.
  [[nodiscard]] bool Equals(const Hash32& _other) const noexcept;
  // For a key that may be missing: false for nullptr, otherwise Equals(*_other).
  [[nodiscard]] bool Equals(const Hash32* _other) const noexcept;

  // Same hash and, when both keys carry a base text, the same text byte for byte (ordinal,
  // case-sensitive). A key made from a number alone matches any key with its hash.
  [[nodiscard]] bool ExactEquals(const Hash32& _other) const noexcept;

  // != comes from this one.
  [[nodiscard]] friend bool operator==(const Hash32& _lhs, const Hash32& _rhs) noexcept { return _lhs.m_hash == _rhs.m_hash; }

 private:
  // Not const, so that keys can be assigned and moved in containers; nothing else writes them.
  uint32_t m_hash = InvalidHash;
  std::optional<std::string> m_hashBaseStr;
};

}  // namespace game

// Keys of unordered containers: the same bucket exactly when the hashes are equal. A CRC is
// already well mixed, so it is used as it is.
template <>
struct std::hash<game::Hash32> {
  [[nodiscard]] size_t operator()(const game::Hash32& _key) const noexcept { return static_cast<size_t>(_key.Hash()); }
};
