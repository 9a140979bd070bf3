#include "game/data/crc32.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace game {

namespace {

// zlib starts from the inverted value it is given and inverts its result, so a seed s of our
// register is the "previous CRC" ~s of zlib.
[[nodiscard]] uint32_t ZlibCrc(uint32_t _seed, const void* _data, size_t _size) noexcept {
  // zlib answers a null buffer (an empty span may have one) with 0 whatever the seed.
  if (_size == 0) {
    return ~_seed;
  }
  return static_cast<uint32_t>(crc32_z(static_cast<uLong>(~_seed), static_cast<const Bytef*>(_data), _size));
}

}  // namespace

const Crc32::Table& Crc32::InitializeTable(uint32_t _polynomial) {
  // Built by the compiler: there is nothing to race on and no first-use cost on the hot path.
  static constexpr Table s_defaultTable = MakeTable(defaultPolynomial);
  if (_polynomial == defaultPolynomial) {
    return s_defaultTable;
  }

  // Other polynomials are rare (tools, tests); map nodes never move, so the references handed
  // out stay valid while more tables are added.
  static std::mutex s_tablesMutex;
  static std::map<uint32_t, Table> s_tables;
  const std::lock_guard lock(s_tablesMutex);
  auto found = s_tables.find(_polynomial);
  if (found == s_tables.end()) {
    found = s_tables.emplace(_polynomial, MakeTable(_polynomial)).first;
  }
  return found->second;
}

uint32_t Crc32::CalcHash(const Table& _table, uint32_t _seed, std::span<const uint8_t> _buffer, size_t _start,
                         size_t _size) noexcept {
  const size_t start = std::min(_start, _buffer.size());
  const size_t size = std::min(_size, _buffer.size() - start);
  uint32_t hash = _seed;
  for (const uint8_t byte : _buffer.subspan(start, size)) {
    hash = _table[(hash ^ byte) & 0xFFu] ^ (hash >> 8);
  }
  return hash;
}

uint32_t Crc32::Calc(uint32_t _polynomial, uint32_t _seed, std::span<const uint8_t> _buffer) {
  if (_polynomial == defaultPolynomial) {
    return ZlibCrc(_seed, _buffer.data(), _buffer.size());
  }
  return ~CalcHash(InitializeTable(_polynomial), _seed, _buffer, 0, _buffer.size());
}

uint32_t Crc32::Calc(std::span<const uint8_t> _buffer) noexcept { return ZlibCrc(defaultSeed, _buffer.data(), _buffer.size()); }

uint32_t Crc32::Calc(std::string_view _str, kStringEncode _encode) {
  // UTF8 encoding is a byte copy, so hash the text's own bytes instead of a copy of them.
  if (_encode == kStringEncode::UTF8) {
    return CalcUtf8(_str);
  }
  const std::optional<std::vector<uint8_t>> bytes = StringEncoder::ToByteBuffer(_str, _encode);
  if (!bytes) {
    return 0;
  }
  return Calc(*bytes);
}

uint32_t Crc32::CalcUtf8(std::string_view _str) noexcept { return ZlibCrc(defaultSeed, _str.data(), _str.size()); }

}  // namespace game
