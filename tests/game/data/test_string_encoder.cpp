/*
 * Checks StringEncoder's two directions, ToByteBuffer from UTF-8 text to the bytes of a chosen
 * encoding and ToString back again. Most tests walk a local table of cases under a SCOPED_TRACE,
 * so a failure names its row's encoding. Both calls return an optional, and the tests keep two
 * outcomes apart: an unknown encoding gives no value at all, while unconvertible characters or
 * bytes still give a value with substitutes in it. The tests share no state and can run in any
 * order.
 */
#include "game/data/string_encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using game::kStringEncode;
using game::StringEncoder;
using namespace std::string_view_literals;

using ByteVector = std::vector<uint8_t>;

// Kept by hand and read only by the empty-text test, so a new encoding goes untested there until
// it is added.
constexpr kStringEncode ALL_ENCODINGS[] = {kStringEncode::ASCII, kStringEncode::UTF8, kStringEncode::Unicode, kStringEncode::SJis,
                                           kStringEncode::EUC};

ByteVector BytesOf(std::string_view _text) { return ByteVector(_text.begin(), _text.end()); }

// The text begins with a NUL, so a conversion that stopped at a terminator would return nothing
// instead of 128 characters.
std::string AllAsciiCharacters() {
  std::string text;
  // The counter is an int because a signed char can't reach 128 and the loop would never end.
  for (int c = 0; c < 128; ++c) {
    text.push_back(static_cast<char>(c));
  }
  return text;
}

std::string Repeat(std::string_view _text, int _count) {
  std::string text;
  for (int i = 0; i < _count; ++i) {
    text += _text;
  }
  return text;
}

TEST(StringEncoder, RoundTripsInEveryEncoding) {
  struct RoundTripCase {
    kStringEncode encode;
    // Owns its text, unlike the string_view tables below: some rows are built by helpers returning
    // temporaries, and a view of those would dangle.
    std::string text;
  };
  // Each row holds only characters its encoding can represent, since others would come back as
  // substitutes. The repeated rows test length: 5000 times four kanji of three bytes is 60000
  // bytes of UTF-8.
  const RoundTripCase cases[] = {
      {kStringEncode::ASCII, "Nappet 1.1: sleep well! ~{|}\t\r\n"},
      {kStringEncode::ASCII, AllAsciiCharacters()},
      {kStringEncode::UTF8, "main_success_msg"},
      {kStringEncode::UTF8, "おやすみ、ナッペ。café 😀 \U0010FFFF"},
      {kStringEncode::UTF8, AllAsciiCharacters()},
      {kStringEncode::Unicode, "main_success_msg"},
      {kStringEncode::Unicode, "😀𝄞 ナッペ café \u00A0\uFFFD\U0010FFFF"},
      {kStringEncode::Unicode, AllAsciiCharacters()},
      {kStringEncode::Unicode, Repeat("ねむい😴", 5000)},
      {kStringEncode::SJis, "こんにちは、世界。ナッペの卵をかえそう！ ABC 123"},
      {kStringEncode::SJis, "ｶﾀｶﾅ 漢字 ひらがな カタカナ ー"},
      {kStringEncode::SJis, Repeat("睡眠時間", 5000)},
      {kStringEncode::EUC, "こんにちは、世界。ナッペの卵をかえそう！ ABC 123"},
      {kStringEncode::EUC, "ｶﾀｶﾅ 漢字 ひらがな カタカナ ー"},
      {kStringEncode::EUC, Repeat("睡眠時間", 5000)},
  };
  for (const RoundTripCase& c : cases) {
    // The cut at 40 counts bytes, so it may split a character, but only in the failure message.
    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(c.encode) << ": " << c.text.substr(0, 40));
    const std::optional<ByteVector> bytes = StringEncoder::ToByteBuffer(c.text, c.encode);
    // Must stop the test here, because the next statement dereferences the optional.
    ASSERT_TRUE(bytes.has_value());
    const std::optional<std::string> text = StringEncoder::ToString(*bytes, c.encode);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, c.text);
  }
}

// Fixes the exact bytes, since a round trip would also pass with a table that is wrong the same
// way in both directions. Unicode here means little-endian UTF-16: for U+1F600, subtracting
// 0x10000 leaves 0xF600, which splits into 0x3D and 0x200, giving the units D83D DE00 and the
// bytes 3D D8 00 DE.
TEST(StringEncoder, KnownByteSequences) {
  struct BytesCase {
    kStringEncode encode;
    std::string_view text;
    ByteVector bytes;
  };
  const BytesCase cases[] = {
      {kStringEncode::ASCII, "Az09~", {0x41, 0x7A, 0x30, 0x39, 0x7E}},
      {kStringEncode::UTF8, "é😀", {0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80}},
      {kStringEncode::Unicode, "a", {0x61, 0x00}},
      {kStringEncode::Unicode, "é日", {0xE9, 0x00, 0xE5, 0x65}},
      {kStringEncode::Unicode, "😀", {0x3D, 0xD8, 0x00, 0xDE}},
      {kStringEncode::Unicode, "\U0010FFFF", {0xFF, 0xDB, 0xFF, 0xDF}},
      {kStringEncode::SJis, "Aあ日本", {0x41, 0x82, 0xA0, 0x93, 0xFA, 0x96, 0x7B}},
      {kStringEncode::SJis, "ｶﾅ", {0xB6, 0xC5}},
      {kStringEncode::EUC, "Aあ日本", {0x41, 0xA4, 0xA2, 0xC6, 0xFC, 0xCB, 0xDC}},
      {kStringEncode::EUC, "ｶﾅ", {0x8E, 0xB6, 0x8E, 0xC5}},
      // Backslash and tilde stay themselves, which ids and paths rely on.
      {kStringEncode::SJis, "\\~", {0x5C, 0x7E}},
      {kStringEncode::EUC, "\\~", {0x5C, 0x7E}},
      {kStringEncode::SJis, "\uFF5E", {0x81, 0x60}},
      {kStringEncode::EUC, "\uFF5E", {0xA1, 0xC1}},
  };
  for (const BytesCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(c.encode) << ": " << c.text);
    // An optional without a value never equals a vector, so a failed conversion is reported here
    // without being dereferenced.
    EXPECT_EQ(StringEncoder::ToByteBuffer(c.text, c.encode), c.bytes);
    EXPECT_EQ(StringEncoder::ToString(c.bytes, c.encode), std::string(c.text));
  }
}

// The result has to be a present but empty value; nullopt is kept for failure.
TEST(StringEncoder, EmptyTextIsAnEmptyBuffer) {
  for (const kStringEncode encode : ALL_ENCODINGS) {
    SCOPED_TRACE(static_cast<int>(encode));
    EXPECT_EQ(StringEncoder::ToByteBuffer("", encode), ByteVector{});
    EXPECT_EQ(StringEncoder::ToString({}, encode), std::string());
  }
}

TEST(StringEncoder, ByteOrderMarkIsNeitherAddedNorStripped) {
  const std::string withMark = "\uFEFFa";
  struct MarkCase {
    kStringEncode encode;
    ByteVector bytes;
  };
  const MarkCase cases[] = {
      {kStringEncode::UTF8, {0xEF, 0xBB, 0xBF, 0x61}},
      {kStringEncode::Unicode, {0xFF, 0xFE, 0x61, 0x00}},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encode));
    EXPECT_EQ(StringEncoder::ToString(c.bytes, c.encode), withMark);
    EXPECT_EQ(StringEncoder::ToByteBuffer(withMark, c.encode), c.bytes);
    // Without a mark in the text, the buffer starts with the text itself.
    const auto plain = StringEncoder::ToByteBuffer("a", c.encode);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->front(), 0x61);
  }
}

TEST(StringEncoder, UnknownEncodingGivesNoResult) {
  // A new encoding given one of these numbers would make this test fail.
  for (const int32_t value : {-1, 5, 6, 100, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
    SCOPED_TRACE(value);
    const auto encode = static_cast<kStringEncode>(value);
    EXPECT_EQ(StringEncoder::ToByteBuffer("abc", encode), std::nullopt);
    // Empty input must fail too, so the encoding has to be checked before any shortcut for empty
    // text.
    EXPECT_EQ(StringEncoder::ToByteBuffer("", encode), std::nullopt);
    EXPECT_EQ(StringEncoder::ToString(BytesOf("abc"), encode), std::nullopt);
    EXPECT_EQ(StringEncoder::ToString({}, encode), std::nullopt);
  }
}

TEST(StringEncoder, Utf8IsAByteCopyEvenWhenIllFormed) {
  // Mixes bytes that never occur in UTF-8 (FF, FE), a valid pair (C3 80), a stray continuation
  // byte, an encoded surrogate (ED A0 80) and a cut-off lead byte. Any validation or repair would
  // change the buffer.
  const ByteVector bytes = {0xFF, 0xFE, 0x61, 0xC3, 0x80, 0x80, 0xED, 0xA0, 0x80, 0xC3};
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(StringEncoder::ToByteBuffer(text, kStringEncode::UTF8), bytes);
  EXPECT_EQ(StringEncoder::ToString(bytes, kStringEncode::UTF8), text);
}

// Only encoding is checked, as a substitute no longer tells which character it replaced.
TEST(StringEncoder, CharactersTheTargetLacksBecomeItsSubstitute) {
  struct LossyCase {
    kStringEncode encode;
    std::string_view text;
    ByteVector bytes;
  };
  const LossyCase cases[] = {
      // One 0x1A per character, a character outside the BMP included.
      {kStringEncode::ASCII, "café", {0x63, 0x61, 0x66, 0x1A}},
      {kStringEncode::ASCII, "日本😀!", {0x1A, 0x1A, 0x1A, 0x21}},
      // Ill-formed UTF-8 in the input is read as U+FFFD before encoding.
      {kStringEncode::Unicode, "a\xFF", {0x61, 0x00, 0xFD, 0xFF}},
      {kStringEncode::Unicode, "\xC3", {0xFD, 0xFF}},
      // The Japanese code pages have no emoji and no U+301C wave dash.
      {kStringEncode::SJis, "あ😀い", {0x82, 0xA0, 0xFC, 0xFC, 0x82, 0xA2}},
      {kStringEncode::EUC, "あ😀い", {0xA4, 0xA2, 0xF4, 0xFE, 0xA4, 0xA4}},
      {kStringEncode::SJis, "\u301C", {0xFC, 0xFC}},
  };
  for (const LossyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(c.encode) << ": " << c.text);
    EXPECT_EQ(StringEncoder::ToByteBuffer(c.text, c.encode), c.bytes);
  }
}

TEST(StringEncoder, BytesInvalidInTheEncodingDecodeToASubstitute) {
  struct InvalidCase {
    kStringEncode encode;
    ByteVector bytes;
    std::string_view text;
  };
  // The substitute depends on the encoding: U+FFFD for ASCII and Unicode, 0x1A for the Japanese
  // ones. Decoding resumes right after the bad part: in 41 82 20 the lead byte 82 becomes 0x1A and
  // the 20 survives as a space.
  const InvalidCase cases[] = {
      {kStringEncode::ASCII, {0x63, 0x80, 0xFF, 0x21}, "c\uFFFD\uFFFD!"},
      {kStringEncode::Unicode, {0x00, 0xD8}, "\uFFFD"},               // lone high surrogate
      {kStringEncode::Unicode, {0x00, 0xDC, 0x61, 0x00}, "\uFFFDa"},  // lone low surrogate
      {kStringEncode::Unicode, {0x61, 0x00, 0x62}, "a\uFFFD"},        // odd trailing byte
      {kStringEncode::SJis, {0x41, 0x82}, "A\x1A"},                   // cut-off lead byte
      {kStringEncode::SJis, {0x41, 0x82, 0x20}, "A\x1A "},            // bad trail byte
      {kStringEncode::EUC, {0x41, 0xA4}, "A\x1A"},
      {kStringEncode::SJis, {0x80}, "\x1A"},
  };
  for (const InvalidCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding " << static_cast<int>(c.encode));
    EXPECT_EQ(StringEncoder::ToString(c.bytes, c.encode), std::string(c.text));
  }
}

}  // namespace
