#pragma once

// CRC-32 checksums: the 32-bit keys of text ids, event flag names and resource paths.
//
// The checksum is the table-driven, reflected CRC: with the default polynomial and seed it is
// the standard CRC-32 of zlib and ZIP ("123456789" -> 0xCBF43926). Calc() hands the default
// polynomial to zlib, which computes the same value several bytes at a time; the table
// algorithm below serves every other polynomial and is kept as the reference for zlib.

#include "game/data/string_encoder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace game {

class Crc32 {
 public:
  using Table = std::array<uint32_t, 256>;

  // The bit-reversed CRC-32 polynomial 0x04C11DB7.
  static constexpr uint32_t defaultPolynomial = 0xEDB88320u;
  static constexpr uint32_t defaultSeed = 0xFFFFFFFFu;

  Crc32() = delete;

  // Builds the 256-entry table of _polynomial: entry i is i run through eight shift-and-xor
  // steps. Pure, so it also works at compile time.
  [[nodiscard]] static constexpr Table MakeTable(uint32_t _polynomial) noexcept {
    Table table{};
    for (uint32_t i = 0; i < table.size(); ++i) {
      uint32_t entry = i;
      for (int bit = 0; bit < 8; ++bit) {
        entry = (entry & 1u) != 0 ? (entry >> 1) ^ _polynomial : entry >> 1;
      }
      table[i] = entry;
    }
    return table;
  }

  // The table of _polynomial, made once per polynomial and kept for the rest of the run, so
  // the reference stays valid. Safe to call from several threads.
  [[nodiscard]] static const Table& InitializeTable(uint32_t _polynomial);

  // Runs the bytes _buffer[_start, _start + _size) through the CRC register, starting from
  // _seed, and returns the register as it is (not inverted), so that a long input can be fed
  // in pieces: CalcHash(t, CalcHash(t, seed, a, ...), b, ...). A range reaching past the end
  // of _buffer is cut at the end.
  [[nodiscard]] static uint32_t CalcHash(const Table& _table, uint32_t _seed, std::span<const uint8_t> _buffer, size_t _start,
                                         size_t _size) noexcept;

  // The checksum of all of _buffer: the inverted register after CalcHash.
  [[nodiscard]] static uint32_t Calc(uint32_t _polynomial, uint32_t _seed, std::span<const uint8_t> _buffer);
  [[nodiscard]] static uint32_t Calc(std::span<const uint8_t> _buffer) noexcept;

  // The checksum of _str (UTF-8) encoded as _encode. 0 (never a valid key) when _encode is
  // outside kStringEncode. UTF8 does not allocate.
  [[nodiscard]] static uint32_t Calc(std::string_view _str, kStringEncode _encode);

  // The checksum of the bytes of a UTF-8 text, without a copy: the path of every text id,
  // flag name and resource path look-up.
  [[nodiscard]] static uint32_t CalcUtf8(std::string_view _str) noexcept;
};

}  // namespace game
