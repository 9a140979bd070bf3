/*
 * Checks the CRC-32 code against three references: published check values, zlib, and a bitwise
 * loop that needs no table. The bitwise loop also covers what the zlib helper here does not,
 * namely other polynomials and other seeds. Two forms of result appear: CalcHash and
 * BitwiseRegister return the raw register, which can be carried on over more bytes, while Calc and
 * the helpers named Crc return its complement, the finished checksum. Further tests cover the
 * table cache, whose references must stay valid and shared between threads, the cutting of ranges,
 * and the hashing of encoded text.
 */
#include "game/data/crc32.h"
#include "game/data/string_encoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using game::Crc32;
using game::kStringEncode;
using game::StringEncoder;

// The Castagnoli polynomial in reflected bit order, as the right-shifting algorithm needs it.
constexpr uint32_t CRC32C_POLYNOMIAL = 0x82F63B78u;

// The span only points into the text, so the text must outlive it. The string literals used here
// do.
std::span<const uint8_t> Bytes(std::string_view _text) { return {reinterpret_cast<const uint8_t*>(_text.data()), _text.size()}; }

std::vector<uint8_t> RandomBytes(std::mt19937& _rng, size_t _size) {
  // The distribution draws int because the standard does not allow uniform_int_distribution on
  // 8-bit types; each value is narrowed afterwards.
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(_size);
  for (uint8_t& value : bytes) {
    value = static_cast<uint8_t>(byte(_rng));
  }
  return bytes;
}

// Bit at a time, without a table: an independent reference for both the tables and zlib.
uint32_t BitwiseRegister(uint32_t _polynomial, uint32_t _seed, std::span<const uint8_t> _bytes) {
  uint32_t reg = _seed;
  for (const uint8_t byte : _bytes) {
    reg ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      // Bits leave at the low end, and the polynomial is mixed in only when the bit that leaves is
      // 1.
      reg = (reg & 1u) != 0 ? (reg >> 1) ^ _polynomial : reg >> 1;
    }
  }
  return reg;
}

uint32_t BitwiseCrc(uint32_t _polynomial, uint32_t _seed, std::span<const uint8_t> _bytes) {
  return ~BitwiseRegister(_polynomial, _seed, _bytes);
}

// The table algorithm on the default polynomial, bypassing zlib.
uint32_t TableCrc(std::span<const uint8_t> _bytes) {
  // CalcHash leaves the register raw, so the final inversion is done here.
  return ~Crc32::CalcHash(Crc32::InitializeTable(Crc32::defaultPolynomial), Crc32::defaultSeed, _bytes, 0, _bytes.size());
}

uint32_t ZlibCrc(std::span<const uint8_t> _bytes) {
  // zlib inverts the register on the way in and out by itself, so its start value is 0 where the
  // table code takes defaultSeed.
  return static_cast<uint32_t>(crc32(0, _bytes.data(), static_cast<uInt>(_bytes.size())));
}

// Evaluated by the compiler, so MakeTable has to stay usable in constant expressions.
static_assert(Crc32::MakeTable(Crc32::defaultPolynomial)[1] == 0x77073096u);

struct CheckCase {
  std::string_view text;
  uint32_t crc;
};
// The empty text gives 0 because no byte changes the all-ones seed and the final inversion clears
// it.
constexpr CheckCase CHECK_CASES[] = {
    {"123456789", 0xCBF43926u},
    {"abc", 0x352441C2u},
    {"", 0u},
    {"a", 0xE8B7BE43u},
    {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
};

TEST(Crc32, CheckValuesAgreeOnEveryPath) {
  for (const CheckCase& check : CHECK_CASES) {
    SCOPED_TRACE(check.text);
    const auto bytes = Bytes(check.text);
    EXPECT_EQ(Crc32::Calc(bytes), check.crc);
    EXPECT_EQ(Crc32::Calc(Crc32::defaultPolynomial, Crc32::defaultSeed, bytes), check.crc);
    EXPECT_EQ(Crc32::Calc(check.text, kStringEncode::UTF8), check.crc);
    EXPECT_EQ(Crc32::CalcUtf8(check.text), check.crc);
    EXPECT_EQ(TableCrc(bytes), check.crc);
    EXPECT_EQ(BitwiseCrc(Crc32::defaultPolynomial, Crc32::defaultSeed, bytes), check.crc);
  }
}

TEST(Crc32, DefaultTableIsTheReflectedCrc32Table) {
  const Crc32::Table& table = Crc32::InitializeTable(Crc32::defaultPolynomial);
  EXPECT_EQ(table[0], 0u);
  EXPECT_EQ(table[1], 0x77073096u);
  // Byte 128 has only its top bit set. Seven shifts bring that bit to the low end, and the eighth
  // pushes it out and leaves exactly the polynomial.
  EXPECT_EQ(table[128], Crc32::defaultPolynomial);
  EXPECT_EQ(table[255], 0x2D02EF8Du);
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t byte = static_cast<uint8_t>(i);
    // A table entry is the register after one byte from a zero seed, without the final inversion.
    EXPECT_EQ(table[i], BitwiseRegister(Crc32::defaultPolynomial, 0, {&byte, 1})) << i;
  }
}

TEST(Crc32, TablesAreMadeOncePerPolynomial) {
  const Crc32::Table& first = Crc32::InitializeTable(Crc32::defaultPolynomial);
  // Compares addresses, not contents: a second request must return the same table object, not an
  // equal copy.
  EXPECT_EQ(&first, &Crc32::InitializeTable(Crc32::defaultPolynomial));

  const Crc32::Table& castagnoli = Crc32::InitializeTable(CRC32C_POLYNOMIAL);
  EXPECT_EQ(&castagnoli, &Crc32::InitializeTable(CRC32C_POLYNOMIAL));
  EXPECT_NE(&castagnoli, &first);
  EXPECT_EQ(castagnoli, Crc32::MakeTable(CRC32C_POLYNOMIAL));
  EXPECT_NE(castagnoli, first);

  // Making another table must not move the ones already handed out.
  const Crc32::Table& other = Crc32::InitializeTable(0xA833982Bu);
  EXPECT_EQ(&castagnoli, &Crc32::InitializeTable(CRC32C_POLYNOMIAL));
  EXPECT_EQ(other, Crc32::MakeTable(0xA833982Bu));
}

TEST(Crc32, TableAlgorithmMatchesZlibOnRandomBuffers) {
  // The fixed seed repeats the same buffers on each run, so a failing size and round can be
  // reproduced.
  std::mt19937 rng(20240611u);
  for (const size_t size : {1u, 2u, 3u, 4u, 7u, 8u, 15u, 16u, 31u, 33u, 255u, 256u, 1000u, 4096u, 65537u}) {
    for (int round = 0; round < 4; ++round) {
      const std::vector<uint8_t> bytes = RandomBytes(rng, size);
      SCOPED_TRACE(testing::Message() << "size " << size << " round " << round);
      const uint32_t expected = ZlibCrc(bytes);
      EXPECT_EQ(TableCrc(bytes), expected);
      EXPECT_EQ(Crc32::Calc(bytes), expected);
    }
  }
}

TEST(Crc32, OtherPolynomialsUseTheirOwnTable) {
  // CRC-32C (Castagnoli) has its own published check value.
  EXPECT_EQ(Crc32::Calc(CRC32C_POLYNOMIAL, Crc32::defaultSeed, Bytes("123456789")), 0xE3069283u);
  EXPECT_NE(Crc32::Calc(CRC32C_POLYNOMIAL, Crc32::defaultSeed, Bytes("123456789")), Crc32::Calc(Bytes("123456789")));

  std::mt19937 rng(7u);
  std::uniform_int_distribution<uint32_t> any;
  for (size_t round = 0; round < 16; ++round) {
    const uint32_t polynomial = any(rng) | 0x80000000u;  // a degree-32 polynomial
    const std::vector<uint8_t> bytes = RandomBytes(rng, 1 + round * 37);
    SCOPED_TRACE(testing::Message() << std::hex << "polynomial 0x" << polynomial);
    EXPECT_EQ(Crc32::Calc(polynomial, Crc32::defaultSeed, bytes), BitwiseCrc(polynomial, Crc32::defaultSeed, bytes));
  }
}

TEST(Crc32, AnySeedOnEitherPolynomial) {
  std::mt19937 rng(99u);
  const std::vector<uint8_t> random = RandomBytes(rng, 300);
  // The empty buffer checks that the seed alone decides the result: it comes back inverted, so
  // seed 0 gives 0xFFFFFFFF.
  const std::span<const uint8_t> buffers[] = {std::span<const uint8_t>{}, Bytes("abc"), random};
  for (const uint32_t polynomial : {Crc32::defaultPolynomial, CRC32C_POLYNOMIAL}) {
    for (const uint32_t seed : {0u, 1u, 0x12345678u, 0x80000000u, Crc32::defaultSeed}) {
      for (const auto& buffer : buffers) {
        SCOPED_TRACE(testing::Message() << std::hex << "polynomial 0x" << polynomial << " seed 0x" << seed << " size " << std::dec
                                        << buffer.size());
        EXPECT_EQ(Crc32::Calc(polynomial, seed, buffer), BitwiseCrc(polynomial, seed, buffer));
      }
    }
  }
}

TEST(Crc32, CalcHashCanBeFedInPieces) {
  std::mt19937 rng(3u);
  const std::vector<uint8_t> bytes = RandomBytes(rng, 1000);
  const Crc32::Table& table = Crc32::InitializeTable(Crc32::defaultPolynomial);
  const uint32_t whole = Crc32::CalcHash(table, Crc32::defaultSeed, bytes, 0, bytes.size());
  EXPECT_EQ(~whole, ZlibCrc(bytes));
  for (const size_t split : {0u, 1u, 499u, 999u, 1000u}) {
    // The raw register of the head is the seed of the tail. An inverted value here would break the
    // chain, so the inversion waits until the last piece. Splits at 0 and 1000 make one of the
    // pieces empty.
    const uint32_t head = Crc32::CalcHash(table, Crc32::defaultSeed, bytes, 0, split);
    EXPECT_EQ(Crc32::CalcHash(table, head, bytes, split, bytes.size() - split), whole) << "split at " << split;
  }
}

TEST(Crc32, CalcHashRangeIsCutAtTheEndOfTheBuffer) {
  constexpr size_t ALL = std::numeric_limits<size_t>::max();
  const auto bytes = Bytes("0123456789");
  const Crc32::Table& table = Crc32::InitializeTable(Crc32::defaultPolynomial);
  struct RangeCase {
    size_t start, size;
    std::string_view covered;
  };
  // The end must be found without adding start and size blindly: 9 plus ALL wraps round to 8, yet
  // that range has to cover the last byte. A start at or past the end covers nothing, and the seed
  // comes back unchanged.
  const RangeCase cases[] = {
      {2, 3, "234"}, {0, 10, "0123456789"}, {5, 100, "56789"}, {0, ALL, "0123456789"}, {9, ALL, "9"}, {10, 1, ""},
      {50, ALL, ""}, {ALL, ALL, ""},        {4, 0, ""},
  };
  for (const RangeCase& range : cases) {
    SCOPED_TRACE(testing::Message() << "start " << range.start << " size " << range.size);
    EXPECT_EQ(Crc32::CalcHash(table, Crc32::defaultSeed, bytes, range.start, range.size),
              BitwiseRegister(Crc32::defaultPolynomial, Crc32::defaultSeed, Bytes(range.covered)));
  }
}

TEST(Crc32, EncodedTextHashesItsEncodedBytes) {
  struct EncodedCase {
    kStringEncode encode;
    std::string_view text;
  };
  const EncodedCase cases[] = {
      {kStringEncode::ASCII, "main_success_msg"},
      {kStringEncode::UTF8, "ナッペ main_success_msg"},
      {kStringEncode::Unicode, "ナッペ main_success_msg 😀"},
      {kStringEncode::SJis, "ナッペ main_success_msg"},
      {kStringEncode::EUC, "ナッペ main_success_msg"},
  };
  for (const EncodedCase& encoded : cases) {
    SCOPED_TRACE(static_cast<int>(encoded.encode));
    const auto bytes = StringEncoder::ToByteBuffer(encoded.text, encoded.encode);
    // The encoder returns an optional, so a failed conversion must stop the test before the buffer
    // is dereferenced below.
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(Crc32::Calc(encoded.text, encoded.encode), ZlibCrc(*bytes));
  }
}

// Holds even for plain ASCII such as "a", so a key made with one encoding cannot be looked up with
// the other.
TEST(Crc32, Utf8AndUnicodeGiveDifferentChecksums) {
  for (const std::string_view text : {"a", "abc", "123456789", "main_success_msg", "ナッペ", "😀", "\x01"}) {
    EXPECT_NE(Crc32::Calc(text, kStringEncode::UTF8), Crc32::Calc(text, kStringEncode::Unicode)) << text;
  }
}

// The result 0 is also the checksum of empty text, so the value alone does not tell the two cases
// apart.
TEST(Crc32, UnknownEncodingGivesTheInvalidKey) {
  for (const int32_t value : {-1, 5, 1000, std::numeric_limits<int32_t>::min()}) {
    EXPECT_EQ(Crc32::Calc("abc", static_cast<kStringEncode>(value)), 0u) << value;
  }
}

TEST(Crc32, ThreadsShareOneTableForANewPolynomial) {
  // The table must not exist yet when the threads start; otherwise they would only read a finished
  // one and never compete to make it.
  constexpr uint32_t POLYNOMIAL = 0xD419CC15u;  // used by no other test
  constexpr size_t THREADS = 8;
  // Both vectors get their full size up front and each thread writes only its own slot, so the
  // results need no lock.
  std::vector<const Crc32::Table*> seen(THREADS, nullptr);
  std::vector<uint32_t> sums(THREADS, 0);
  {
    // The jthreads join when this scope closes, so all slots are filled before the checks read
    // them.
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < THREADS; ++i) {
      // The index is captured by value because the loop goes on changing it while the threads run.
      threads.emplace_back([&, i] {
        seen[i] = &Crc32::InitializeTable(POLYNOMIAL);
        sums[i] = Crc32::Calc(POLYNOMIAL, Crc32::defaultSeed, Bytes("123456789"));
      });
    }
  }
  const uint32_t expected = BitwiseCrc(POLYNOMIAL, Crc32::defaultSeed, Bytes("123456789"));
  for (size_t i = 0; i < THREADS; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(sums[i], expected);
  }
  EXPECT_EQ(*seen[0], Crc32::MakeTable(POLYNOMIAL));
}

}  // namespace
