/*
 * Builds the text table and finds its rows by id or by the checksum of the text id. Build reads
 * and sorts the rows into a local table, then unescapes each text, computes the checksum and
 * records the row's position in the index. The table becomes visible to look-ups after all rows
 * have passed, so a bad escape leaves no half-converted table behind.
 */
#include "game/data/gds_text_data.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "game/data/crc32.h"
#include "game/data/utf8.h"

namespace game {
namespace {

int HexValue(char _c) noexcept {
  if (_c >= '0' && _c <= '9') return _c - '0';
  if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
  if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
  return -1;
}

bool IsAsciiLetter(char _c) noexcept { return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z'); }

// Length of the UTF-8 sequence that starts with `_lead` (the text is known to be valid).
size_t SequenceLength(unsigned char _lead) noexcept { return 1 + static_cast<size_t>(U8_COUNT_TRAIL_BYTES(_lead)); }

}  // namespace

std::optional<std::string> UnescapeText(std::string_view _text, std::string* _error) {
  auto fail = [&](size_t _at, const std::string& _what) -> std::optional<std::string> {
    if (_error) *_error = "character " + std::to_string(_at + 1) + ": " + _what;
    return std::nullopt;
  };
  std::string out;
  out.reserve(_text.size());
  size_t i = 0;
  const size_t n = _text.size();
  while (i < n) {
    const char c = _text[i];
    // Copying byte by byte keeps multi-byte characters whole, since no byte inside a UTF-8
    // sequence equals a backslash.
    if (c != '\\') {
      out.push_back(c);
      ++i;
      continue;
    }
    const size_t at = i;
    if (i + 1 >= n) return fail(at, "a backslash ends the text");
    const char e = _text[i + 1];
    i += 2;
    switch (e) {
      case 'n':
        out.push_back('\n');
        continue;
      case 'r':
        out.push_back('\r');
        continue;
      case 't':
        out.push_back('\t');
        continue;
      case 'a':
        out.push_back('\a');
        continue;
      case 'b':
        out.push_back('\b');
        continue;
      case 'e':
        out.push_back('\x1B');
        continue;
      case 'f':
        out.push_back('\f');
        continue;
      case 'v':
        out.push_back('\v');
        continue;
      default:
        break;
    }
    if (e == 'x' || e == 'u') {
      const size_t digits = e == 'x' ? 2 : 4;
      uint32_t value = 0;
      for (size_t k = 0; k < digits; ++k) {
        // A position past the end counts as a bad digit, so a text ending in "\x4" fails without
        // reading beyond it.
        const int h = i + k < n ? HexValue(_text[i + k]) : -1;
        if (h < 0) return fail(at, std::string("\\") + e + " needs " + std::to_string(digits) + " hex digits");
        value = value * 16 + static_cast<uint32_t>(h);
      }
      i += digits;
      if (value >= 0xD800 && value <= 0xDBFF) {
        // A high surrogate joins the low surrogate that must follow it into one character.
        uint32_t low = 0;
        bool paired = i + 6 <= n && _text[i] == '\\' && _text[i + 1] == 'u';
        for (size_t k = 0; paired && k < 4; ++k) {
          const int h = HexValue(_text[i + 2 + k]);
          if (h < 0) paired = false;
          low = low * 16 + static_cast<uint32_t>(h < 0 ? 0 : h);
        }
        if (!paired || low < 0xDC00 || low > 0xDFFF) return fail(at, "\\u of a high surrogate without its low surrogate");
        AppendUtf8(out, 0x10000 + ((value - 0xD800) << 10) + (low - 0xDC00));
        i += 6;
        continue;
      }
      if (value >= 0xDC00 && value <= 0xDFFF) return fail(at, "\\u of a low surrogate without its high surrogate");
      AppendUtf8(out, value);
      continue;
    }
    if (e >= '0' && e <= '7') {
      uint32_t value = static_cast<uint32_t>(e - '0');
      // Up to two more octal digits join the first: "\101" gives 1 * 64 + 0 * 8 + 1 = 65. Three
      // digits can reach 511, which the remainder below brings to 255.
      for (int k = 0; k < 2 && i < n && _text[i] >= '0' && _text[i] <= '7'; ++k, ++i) {
        value = value * 8 + static_cast<uint32_t>(_text[i] - '0');
      }
      AppendUtf8(out, value % 256);
      continue;
    }
    if (e == 'c') {
      if (i >= n || !IsAsciiLetter(_text[i])) return fail(at, "\\c needs a letter");
      // The low five bits are the same for both cases, so "\cA" and "\ca" both give 1.
      out.push_back(static_cast<char>(_text[i] & 0x1F));
      ++i;
      continue;
    }
    // Rejected so that a mistyped escape such as "\q" fails the build and does not quietly turn
    // into its letter.
    if (IsAsciiLetter(e) || e == '8' || e == '9' || e == '_') {
      return fail(at, std::string("\\") + e + " is not a known escape");
    }
    // Any other character stands for itself; it may be several bytes long.
    const size_t len = SequenceLength(static_cast<unsigned char>(e));
    // `i` is already one past the first byte of the character, hence the start at `i - 1` and the
    // advance by `len - 1`. A doubled backslash comes through here and yields one.
    out.append(_text.substr(i - 1, len));
    i += len - 1;
  }
  return out;
}

bool GDSTextData::Build() {
  static const std::vector<GDSField<GDSTextDataInfo>> fields = {
      {"id", &GDSTextDataInfo::id},
      {"str_id", &GDSTextDataInfo::strId},
      {"text", &GDSTextDataInfo::text, /*required=*/true},
  };
  // Reset before loading, so that a failed build leaves IsBuild false and the index empty.
  m_isBuild = false;
  m_crcIndex.clear();
  GDSTextDataInfoTable table;
  if (!BuildTable(GetFullPath(), fields, table, &GDSTextDataInfoTable::ltDataInfo, &GDSTextDataInfo::id)) {
    m_DataTable = {};
    return false;
  }
  for (size_t k = 0; k < table.ltDataInfo.size(); ++k) {
    GDSTextDataInfo& row = table.ltDataInfo[k];
    std::string error;
    auto text = UnescapeText(row.text, &error);
    if (!text) {
      // The rows are sorted by now and no longer match their line order in the file, so the
      // message names the row by its ids.
      SetError(FileLabel() + ": text \"" + row.strId + "\" (id " + std::to_string(row.id) + "): " + error);
      m_DataTable = {};
      m_crcIndex.clear();
      return false;
    }
    row.text = std::move(*text);
    row.strIdCrc = Crc32::CalcUtf8(row.strId);
    // An existing entry is kept, so the lowest position wins when checksums repeat. Positions are
    // final here because the sort is done.
    m_crcIndex.try_emplace(row.strIdCrc, k);
  }
  m_DataTable = std::move(table);
  m_isBuild = true;
  return true;
}

// Rows without an id attribute hold 0, so several may share it; the search gives the first of them
// in file order.
const GDSTextDataInfo* GDSTextData::SearchData(uint32_t _id) const {
  const auto& rows = m_DataTable.ltDataInfo;
  const auto it =
      std::lower_bound(rows.begin(), rows.end(), _id, [](const GDSTextDataInfo& _row, uint32_t _key) { return _row.id < _key; });
  return it != rows.end() && it->id == _id ? &*it : nullptr;
}

// The text id itself is not compared, so a match means an equal checksum. Before a good build the
// index is empty and the result is null.
const GDSTextDataInfo* GDSTextData::SearchDataByStrIdCrc(uint32_t _strIdCrc) const {
  const auto it = m_crcIndex.find(_strIdCrc);
  return it == m_crcIndex.end() ? nullptr : &m_DataTable.ltDataInfo[it->second];
}

}  // namespace game
