// Checksums on the look-up path: a text id hashed per look-up, and a larger buffer.

#include "game/data/crc32.h"
#include "game/data/hash32.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <vector>

namespace {

using game::Crc32;
using game::Hash32;
using game::kStringEncode;

constexpr std::string_view TEXT_ID = "main_success_msg";

// The span borrows the text's storage, so it must not outlive the characters behind the view; the
// length comes from the view, so no terminator is hashed.
std::span<const uint8_t> Bytes(std::string_view _text) { return {reinterpret_cast<const uint8_t*>(_text.data()), _text.size()}; }

std::vector<uint8_t> Buffer4KiB() {
  std::vector<uint8_t> buffer(4096);
  // The uint8_t counter wraps from 255 to 0, so the 4096 bytes are 16 runs of 0 to 255, the same
  // on every run.
  std::iota(buffer.begin(), buffer.end(), uint8_t{0});
  return buffer;
}

// InitializeTable is called on each call, so whatever it costs is part of the timed figure; the
// result of CalcHash is complemented here to give the final checksum.
uint32_t TableCrc(std::span<const uint8_t> _bytes) {
  return ~Crc32::CalcHash(Crc32::InitializeTable(Crc32::defaultPolynomial), Crc32::defaultSeed, _bytes, 0, _bytes.size());
}

void BM_Crc32TextIdZlib(benchmark::State& _state) {
  std::string_view text = TEXT_ID;
  for (auto _ : _state) {
    // Makes the text opaque to the compiler, which could otherwise work out the hash of a constant
    // once and leave the loop empty.
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(Crc32::CalcUtf8(text));
  }
  // Read after the loop, when the iteration count is final: 16 bytes of text per iteration, so
  // 1000 iterations report 16000 bytes.
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Crc32TextIdZlib);

void BM_Crc32TextIdEncoded(benchmark::State& _state) {
  std::string_view text = TEXT_ID;
  for (auto _ : _state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(Crc32::Calc(text, kStringEncode::UTF8));
  }
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Crc32TextIdEncoded);

void BM_Crc32TextIdTable(benchmark::State& _state) {
  std::string_view text = TEXT_ID;
  for (auto _ : _state) {
    benchmark::DoNotOptimize(text);
    benchmark::DoNotOptimize(TableCrc(Bytes(text)));
  }
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Crc32TextIdTable);

// What a look-up that builds a key pays: the checksum plus the copy of the text.
void BM_Hash32ComputeTextId(benchmark::State& _state) {
  std::string_view text = TEXT_ID;
  for (auto _ : _state) {
    benchmark::DoNotOptimize(text);
    // The key is built and destroyed inside the loop, so both are timed.
    Hash32 key = Hash32::ComputeCrc32(text, kStringEncode::UTF8);
    benchmark::DoNotOptimize(key);
  }
}
BENCHMARK(BM_Hash32ComputeTextId);

void BM_Crc32Buffer4KiBZlib(benchmark::State& _state) {
  const std::vector<uint8_t> buffer = Buffer4KiB();
  for (auto _ : _state) {
    benchmark::DoNotOptimize(Crc32::Calc(buffer));
  }
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_Crc32Buffer4KiBZlib);

void BM_Crc32Buffer4KiBTable(benchmark::State& _state) {
  // Filled before the loop and so not timed. At 4096 bytes against the id's 16, the per-call table
  // set-up is spread over 256 times as much data.
  const std::vector<uint8_t> buffer = Buffer4KiB();
  for (auto _ : _state) {
    benchmark::DoNotOptimize(TableCrc(buffer));
  }
  _state.SetBytesProcessed(_state.iterations() * static_cast<int64_t>(buffer.size()));
}
BENCHMARK(BM_Crc32Buffer4KiBTable);

}  // namespace
