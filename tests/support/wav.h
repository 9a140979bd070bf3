// Small WAV files for tests: silence of a given length, in the format the generator writes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace testing_support {

// A PCM WAV file of `_seconds` of silence.
inline std::string SilentWav(double _seconds, int _rate = 8000, int _channels = 1, int _bits = 16) {
  const auto frames = static_cast<uint32_t>(std::llround(_seconds * _rate));
  const auto block = static_cast<uint32_t>(_channels * _bits / 8);
  const uint32_t data = frames * block;
  std::string out;
  auto u32 = [&out](uint32_t _v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((_v >> (8 * i)) & 0xFFu));
  };
  auto u16 = [&out](uint32_t _v) {
    out.push_back(static_cast<char>(_v & 0xFFu));
    out.push_back(static_cast<char>((_v >> 8) & 0xFFu));
  };
  out += "RIFF";
  u32(36 + data);
  out += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(static_cast<uint32_t>(_channels));
  u32(static_cast<uint32_t>(_rate));
  u32(static_cast<uint32_t>(_rate) * block);
  u16(block);
  u16(static_cast<uint32_t>(_bits));
  out += "data";
  u32(data);
  out.append(data, _bits == 8 ? static_cast<char>(0x80) : '\0');
  return out;
}

}  // namespace testing_support
