/*
 * Checks Hash32, a key that pairs a 32-bit checksum with the optional text it was made from. Two
 * kinds of equality are told apart: ==, Equals and std::hash look at the number alone, while
 * ExactEquals also compares the texts when both keys have one. To show the difference on real
 * input, the tests search once for two texts with the same CRC-32 and share that pair.
 * Construction, text encodings, use in hash containers, copying and moving are covered as well.
 */
#include "game/data/hash32.h"

#include "game/data/crc32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

using game::Crc32;
using game::Hash32;
using game::kStringEncode;
using namespace std::string_view_literals;

// Zero is reserved for "no key". The construction and empty-text tests below build on that value.
static_assert(Hash32::InvalidHash == 0);
static_assert(std::is_copy_constructible_v<Hash32> && std::is_copy_assignable_v<Hash32>);
// A standard vector moves its elements when it grows only if the move cannot throw; otherwise it
// copies copyable ones, here along with their texts.
static_assert(std::is_nothrow_move_constructible_v<Hash32>);

struct Collision {
  std::string first;
  std::string second;
};

// Two different texts with one checksum, found by the birthday bound: about 2^16 texts are
// needed on average. The texts are random letters, not counters: a CRC never maps two texts
// that differ in only a few low bits per byte to one value, so "flag_1", "flag_2", ... do not
// collide at all.
Collision FindCollision() {
  // The fixed seed makes runs with the same standard library draw the same texts, so a failure can
  // be repeated.
  std::mt19937 rng(12345u);
  std::uniform_int_distribution<int> letter('a', 'z');
  std::unordered_map<uint32_t, std::string> seen;
  // The limit of 2^22 texts ends the search even if the checksum function is broken. It is far
  // above the roughly 2^16 needed, so a correct CRC practically never reaches it.
  for (uint32_t i = 0; i < (1u << 22); ++i) {
    std::string text = "flag_";
    for (int c = 0; c < 8; ++c) {
      text.push_back(static_cast<char>(letter(rng)));
    }
    // emplace leaves an existing entry alone, so on a repeated checksum found refers to the
    // earlier text. The same text may also be drawn twice, which is no collision; hence the
    // comparison below.
    const auto [found, inserted] = seen.emplace(Crc32::CalcUtf8(text), text);
    if (!inserted && found->second != text) {
      return {found->second, std::move(text)};
    }
  }
  // An empty pair reports that nothing was found. Tests using the pair assert that first is not
  // empty before going on.
  return {};
}

// The search is costly, so its result is kept in a function-local static: the first caller pays
// for it and later callers get the same pair, whichever test runs first.
const Collision& SharedCollision() {
  static const Collision s_collision = FindCollision();
  return s_collision;
}

TEST(Hash32, CollisionPairIsReal) {
  const Collision& pair = SharedCollision();
  ASSERT_FALSE(pair.first.empty());
  ASSERT_NE(pair.first, pair.second);
  // Checked on the table path too, so the pair does not rest on zlib alone.
  const Crc32::Table& table = Crc32::InitializeTable(Crc32::defaultPolynomial);
  // CalcHash returns the running value without the final inversion, so the ~ is needed before the
  // result can equal that of CalcUtf8.
  const auto tableCrc = [&](std::string_view _text) {
    return ~Crc32::CalcHash(table, Crc32::defaultSeed, {reinterpret_cast<const uint8_t*>(_text.data()), _text.size()}, 0,
                            _text.size());
  };
  EXPECT_EQ(tableCrc(pair.first), tableCrc(pair.second));
  EXPECT_EQ(tableCrc(pair.first), Crc32::CalcUtf8(pair.first));
}

TEST(Hash32, Construction) {
  struct ConstructCase {
    const char* name;
    Hash32 value;
    uint32_t hash;
    std::optional<std::string> base;
    bool invalid;
  };
  // Validity depends on the number alone: zero stays invalid even with a text, and 9 with an empty
  // text is valid. An empty text is also kept apart from having no text at all.
  const ConstructCase cases[] = {
      {"nothing", Hash32(), 0, std::nullopt, true},
      {"zero", Hash32(0u), 0, std::nullopt, true},
      {"number", Hash32(0xCAFEu), 0xCAFEu, std::nullopt, false},
      {"max", Hash32(0xFFFFFFFFu), 0xFFFFFFFFu, std::nullopt, false},
      {"number and text", Hash32(7u, "seven"), 7u, "seven", false},
      {"zero and text", Hash32(0u, "nothing"), 0u, "nothing", true},
      {"number and empty text", Hash32(9u, ""), 9u, "", false},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.Hash(), c.hash);
    EXPECT_EQ(c.value.HashBaseStr(), c.base);
    EXPECT_EQ(c.value.IsInvalid(), c.invalid);
  }
}

TEST(Hash32, ComputeCrc32KeepsTheChecksumAndTheText) {
  // The sv suffix records the length, so "a\0b" is hashed as three bytes. Through a plain char
  // pointer the text would end at the zero byte.
  for (const std::string_view text : {"123456789"sv, "abc"sv, "main_success_msg"sv, "日本語のテキスト"sv, "a\0b"sv}) {
    SCOPED_TRACE(text);
    const Hash32 key = Hash32::ComputeCrc32(text, kStringEncode::UTF8);
    EXPECT_EQ(key.Hash(), Crc32::CalcUtf8(text));
    ASSERT_TRUE(key.HashBaseStr().has_value());
    EXPECT_EQ(*key.HashBaseStr(), text);
    EXPECT_FALSE(key.IsInvalid());
  }
  // The loop only compares Hash32 with Crc32, so both could go wrong together. This line pins one
  // absolute value.
  EXPECT_EQ(Hash32::ComputeCrc32("123456789", kStringEncode::UTF8).Hash(), 0xCBF43926u);
}

TEST(Hash32, EmptyTextGivesAnInvalidKey) {
  // The CRC-32 of no bytes is 0, which is the reserved value. An empty text therefore cannot be
  // told from "no key" by its number, though the text itself is still stored.
  const Hash32 key = Hash32::ComputeCrc32("", kStringEncode::UTF8);
  EXPECT_EQ(key.Hash(), Hash32::InvalidHash);
  EXPECT_TRUE(key.IsInvalid());
  EXPECT_EQ(key.HashBaseStr(), std::optional<std::string>(""));
}

TEST(Hash32, EncodingChangesTheKeyNotTheText) {
  const Hash32 utf8 = Hash32::ComputeCrc32("main_success_msg", kStringEncode::UTF8);
  const Hash32 utf16 = Hash32::ComputeCrc32("main_success_msg", kStringEncode::Unicode);
  EXPECT_NE(utf8, utf16);
  EXPECT_EQ(utf8.HashBaseStr(), utf16.HashBaseStr());

  // 9 is neither of the encodings used above. Such a value produces no checksum and an invalid
  // key, but the text is kept for messages or debugging.
  const Hash32 unknown = Hash32::ComputeCrc32("main_success_msg", static_cast<kStringEncode>(9));
  EXPECT_TRUE(unknown.IsInvalid());
  EXPECT_EQ(unknown.HashBaseStr(), utf8.HashBaseStr());
}

TEST(Hash32, EqualityComparesTheHashOnly) {
  struct EqualCase {
    Hash32 lhs, rhs;
    bool equal;
  };
  // Differing texts do not separate keys with one number, and a shared text does not join keys
  // with two. A key without text equals one with text when the numbers match.
  const EqualCase cases[] = {
      {Hash32(5u, "a"), Hash32(5u, "b"), true}, {Hash32(5u, "a"), Hash32(5u), true},       {Hash32(5u), Hash32(5u), true},
      {Hash32(), Hash32(0u, "x"), true},        {Hash32(5u, "a"), Hash32(6u, "a"), false}, {Hash32(5u), Hash32(6u), false},
  };
  for (const EqualCase& c : cases) {
    EXPECT_EQ(c.lhs == c.rhs, c.equal) << c.lhs.Hash() << " vs " << c.rhs.Hash();
    EXPECT_EQ(c.rhs == c.lhs, c.equal);
    EXPECT_EQ(c.lhs != c.rhs, !c.equal);
    EXPECT_EQ(c.lhs.Equals(c.rhs), c.equal);
    EXPECT_EQ(c.lhs.Equals(&c.rhs), c.equal);
  }
}

TEST(Hash32, EqualsWithAPointer) {
  const Hash32 key = Hash32::ComputeCrc32("flag_open_box", kStringEncode::UTF8);
  const Hash32 same(key.Hash());
  const Hash32 other = Hash32::ComputeCrc32("flag_first_sleep", kStringEncode::UTF8);
  // The cast selects the pointer overload. A null pointer counts as "not equal" and is not
  // dereferenced.
  EXPECT_FALSE(key.Equals(static_cast<const Hash32*>(nullptr)));
  EXPECT_TRUE(key.Equals(&key));
  EXPECT_TRUE(key.Equals(&same));
  EXPECT_FALSE(key.Equals(&other));
}

TEST(Hash32, ExactEqualsComparesTextsWhenBothHaveOne) {
  struct ExactCase {
    const char* name;
    Hash32 lhs, rhs;
    bool exact;
  };
  // The numbers must match first; the texts are then compared only if both keys have one. The
  // comparison covers the full length: std::string("abc\0", 4) keeps its trailing zero byte and so
  // differs from "abc".
  const ExactCase cases[] = {
      {"same text", Hash32(5u, "abc"), Hash32(5u, "abc"), true},
      {"case differs", Hash32(5u, "abc"), Hash32(5u, "ABC"), false},
      {"prefix", Hash32(5u, "abc"), Hash32(5u, "ab"), false},
      {"embedded nul", Hash32(5u, "abc"), Hash32(5u, std::string("abc\0", 4)), false},
      {"empty texts", Hash32(5u, ""), Hash32(5u, ""), true},
      {"empty and not", Hash32(5u, ""), Hash32(5u, "a"), false},
      {"one number only", Hash32(5u, "abc"), Hash32(5u), true},
      {"both numbers", Hash32(5u), Hash32(5u), true},
      {"hash differs, same text", Hash32(5u, "abc"), Hash32(6u, "abc"), false},
      {"hash differs, numbers", Hash32(5u), Hash32(6u), false},
      {"hash differs, one number", Hash32(5u, "abc"), Hash32(6u), false},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lhs.ExactEquals(c.rhs), c.exact);
    EXPECT_EQ(c.rhs.ExactEquals(c.lhs), c.exact);
  }
}

TEST(Hash32, CollidingTextsAreEqualButNotExactlyEqual) {
  const Collision& pair = SharedCollision();
  ASSERT_FALSE(pair.first.empty());
  const Hash32 first = Hash32::ComputeCrc32(pair.first, kStringEncode::UTF8);
  const Hash32 second = Hash32::ComputeCrc32(pair.second, kStringEncode::UTF8);

  EXPECT_TRUE(first == second);
  EXPECT_FALSE(first != second);
  EXPECT_TRUE(first.Equals(second));
  EXPECT_FALSE(first.ExactEquals(second));
  EXPECT_FALSE(second.ExactEquals(first));
  EXPECT_TRUE(first.ExactEquals(Hash32::ComputeCrc32(pair.first, kStringEncode::UTF8)));

  // A key made from the number alone cannot tell them apart.
  const Hash32 number(first.Hash());
  // ExactEquals is not transitive: the bare number matches first and second, yet those two do not
  // match each other. It is therefore unfit as the equality of a hash container.
  EXPECT_TRUE(number.ExactEquals(first));
  EXPECT_TRUE(number.ExactEquals(second));
  EXPECT_TRUE(first.ExactEquals(number));
}

TEST(Hash32, KeysOfHashMapsAreTheHashValues) {
  std::unordered_map<Hash32, int> flags;
  flags[Hash32::ComputeCrc32("flag_open_box", kStringEncode::UTF8)] = 1;
  flags[Hash32::ComputeCrc32("flag_first_sleep", kStringEncode::UTF8)] = 2;
  ASSERT_EQ(flags.size(), 2u);

  // Found by the number alone, as a save file would store it.
  const auto found = flags.find(Hash32(Crc32::CalcUtf8("flag_open_box")));
  ASSERT_NE(found, flags.end());
  EXPECT_EQ(found->second, 1);
  EXPECT_EQ(found->first.HashBaseStr(), std::optional<std::string>("flag_open_box"));
  EXPECT_EQ(flags.count(Hash32::ComputeCrc32("flag_open_box_", kStringEncode::UTF8)), 0u);
  EXPECT_EQ(flags.count(Hash32()), 0u);

  const Collision& pair = SharedCollision();
  ASSERT_FALSE(pair.first.empty());
  const Hash32 first = Hash32::ComputeCrc32(pair.first, kStringEncode::UTF8);
  const Hash32 second = Hash32::ComputeCrc32(pair.second, kStringEncode::UTF8);
  EXPECT_EQ(std::hash<Hash32>{}(first), std::hash<Hash32>{}(second));
  // The second assignment finds the entry of the first, because both keys have the same number. It
  // overwrites 10 with 20, and the size grows only from 2 to 3. Texts that collide share one slot
  // in such a map.
  flags[first] = 10;
  flags[second] = 20;
  EXPECT_EQ(flags.size(), 3u);
  EXPECT_EQ(flags.at(first), 20);

  // The two keys with number 1 merge although one has a text, leaving 1, 2 and 0. The invalid key
  // is stored like any other.
  std::unordered_set<Hash32> set{Hash32(1u), Hash32(1u, "one"), Hash32(2u), Hash32(0u)};
  EXPECT_EQ(set.size(), 3u);
}

TEST(Hash32, CopiesAndMovesKeepTheValue) {
  const Hash32 original = Hash32::ComputeCrc32("resources/anima/001", kStringEncode::UTF8);
  Hash32 copy = original;
  EXPECT_TRUE(copy.ExactEquals(original));
  // From here on copy has been moved from, so the checks look only at moved and original.
  Hash32 moved = std::move(copy);
  EXPECT_TRUE(moved.ExactEquals(original));
  EXPECT_EQ(moved.HashBaseStr(), original.HashBaseStr());

  // Assignment is tested apart from copy construction, since here an existing key without text has
  // to take over both number and text.
  Hash32 assigned;
  assigned = original;
  EXPECT_TRUE(assigned.ExactEquals(original));
  EXPECT_EQ(assigned.HashBaseStr(), original.HashBaseStr());
}

}  // namespace
