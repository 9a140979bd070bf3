/*
 * Turns the text of an XML table into rows of attribute names and values, each tagged with its
 * line in the file. In a table build, the result of LoadText goes through Deserialize to ParseRaw,
 * which rejects, in this order, empty text, invalid UTF-8, XML the parser refuses, XML that breaks
 * the stricter rules held here, and a wrong root element. The values stay text until the field
 * descriptions of a row type hand them to ParseUnsignedInt or ParseBoolean.
 */
#include "game/data/gds_builder.h"

#include <pugixml.hpp>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "engine/files.h"
#include "engine/log.h"
#include "game/data/utf8.h"

namespace game {
namespace {

// Shipped tables are small; anything near this is not a table of ours.
constexpr uint64_t MAX_TABLE_BYTES = 32ull * 1024 * 1024;

bool IsXmlSpace(char _c) noexcept { return _c == ' ' || _c == '\t' || _c == '\n' || _c == '\r'; }

// Returns a view into the caller's text, so that text must outlive the result. White space inside
// is kept, which makes "1 2" fail as a number.
std::string_view Collapse(std::string_view _text) noexcept {
  while (!_text.empty() && IsXmlSpace(_text.front())) _text.remove_prefix(1);
  while (!_text.empty() && IsXmlSpace(_text.back())) _text.remove_suffix(1);
  return _text;
}

// Lines count from 1: for "a\nb" and offset 2, one line break lies before it and the result is 2.
// A negative offset, the parser's sign for an unknown position, gives 0, and one past the end is
// cut to the size.
size_t LineOf(const std::string& _data, ptrdiff_t _offset) {
  if (_offset < 0) return 0;
  const auto end = _data.begin() + std::min<ptrdiff_t>(_offset, static_cast<ptrdiff_t>(_data.size()));
  return static_cast<size_t>(std::count(_data.begin(), end, '\n')) + 1;
}

// The reference at the start of `_text` ("&amp;", "&#65;", "&#x41;"), or why it is none.
// Only the five predefined entities exist: the tables declare no others.
std::optional<std::string> BadReference(std::string_view _text) {
  const size_t end = _text.find(';');
  const auto bare = [&] { return std::string("a bare '&' (write &amp;)"); };
  // Without a ';' there is no name to judge, and "&;" has an empty one; ruling both out also makes
  // `name.front()` below valid.
  if (end == std::string_view::npos || end == 1) return bare();
  const std::string_view name = _text.substr(1, end - 1);
  if (name.front() == '#') {
    const bool hex = name.size() > 1 && name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    // The limit of eight digits keeps `code` within 32 bits, the largest hex value being
    // 0xFFFFFFFF. For "&#x41;" the digits are "41" and the code becomes 4 * 16 + 1 = 65.
    if (digits.empty() || digits.size() > 8) return "an invalid character reference &" + std::string(name) + ";";
    uint32_t code = 0;
    for (const char c : digits) {
      uint32_t d = 0;
      if (c >= '0' && c <= '9')
        d = static_cast<uint32_t>(c - '0');
      else if (hex && c >= 'a' && c <= 'f')
        d = static_cast<uint32_t>(c - 'a' + 10);
      else if (hex && c >= 'A' && c <= 'F')
        d = static_cast<uint32_t>(c - 'A' + 10);
      else
        return "an invalid character reference &" + std::string(name) + ";";
      code = code * (hex ? 16 : 10) + d;
    }
    // The characters XML 1.0 allows: surrogates, the zero character and values above 0x10FFFF are
    // out, so "&#0;" fails.
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
                         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
    if (!allowed) return "a character reference &" + std::string(name) + "; to no allowed character";
    return std::nullopt;
  }
  for (const char* known : {"amp", "lt", "gt", "quot", "apos"}) {
    if (name == known) return std::nullopt;
  }
  // In "a & b; c" the ';' is plain punctuation and the name would be " b". The space shows that
  // the '&' stands alone, so the message speaks of a bare '&' and not of an undefined entity.
  const bool nameLike = std::all_of(name.begin(), name.end(), [](char _c) {
    return (_c >= 'a' && _c <= 'z') || (_c >= 'A' && _c <= 'Z') || (_c >= '0' && _c <= '9') || _c == '_' || _c == '-' ||
           _c == '.' || _c == ':' || static_cast<unsigned char>(_c) >= 0x80;
  });
  if (!nameLike) return bare();
  return "an undefined entity &" + std::string(name) + ";";
}

// What is wrong in raw (undecoded) character data, if anything.
std::optional<std::string> BadCharacterData(std::string_view _raw, bool _attribute) {
  for (size_t i = 0; i < _raw.size(); ++i) {
    if (_raw[i] == '<' && _attribute) return std::string("a raw '<' (write &lt;)");
    if (_raw[i] != '&') continue;
    if (auto why = BadReference(_raw.substr(i))) return why;
  }
  return std::nullopt;
}

// The rules of well-formed XML that the lenient parse does not hold: one root element and no
// text beside it, each attribute once per element, references only to entities that exist and
// no raw '<' in an attribute value. `_doc` is parsed as a fragment without decoding references,
// so text outside the root and the references as written are all still there.
std::optional<std::pair<ptrdiff_t, std::string>> WellFormedFault(const pugi::xml_document& _doc) {
  pugi::xml_node first;
  for (const pugi::xml_node top : _doc.children()) {
    if (top.type() == pugi::node_element) {
      if (first) return std::pair{top.offset_debug(), "a second root element <" + std::string(top.name()) + ">"};
      first = top;
    } else if (top.type() == pugi::node_pcdata || top.type() == pugi::node_cdata) {
      // Named at its first visible character, not at the line break that ends the line before.
      const std::string_view text = top.value();
      const size_t shown = std::min(text.find_first_not_of(" \t\r\n"), text.size());
      return std::pair{top.offset_debug() + static_cast<ptrdiff_t>(shown),
                       std::string(first ? "text after the root element" : "text before the root element")};
    }
  }
  if (!first) return std::pair{ptrdiff_t{0}, std::string("no root element")};
  // An explicit stack keeps deeply nested elements off the call stack. The last child pushed is
  // taken first, so among several faults the one reported need not be the first in the file.
  std::vector<pugi::xml_node> pending{first};
  std::vector<std::string_view> names;
  while (!pending.empty()) {
    const pugi::xml_node node = pending.back();
    pending.pop_back();
    if (node.type() == pugi::node_pcdata) {
      if (auto why = BadCharacterData(node.value(), false)) return std::pair{node.offset_debug(), *why};
      continue;
    }
    // CDATA sections are passed over here because '&' and '<' are literal inside them.
    if (node.type() != pugi::node_element) continue;
    names.clear();
    for (const pugi::xml_attribute a : node.attributes()) {
      const std::string_view name = a.name();
      if (std::find(names.begin(), names.end(), name) != names.end()) {
        return std::pair{node.offset_debug(), "attribute " + std::string(name) + " is given twice in <" + node.name() + ">"};
      }
      names.push_back(name);
      if (auto why = BadCharacterData(a.value(), true)) {
        return std::pair{node.offset_debug(), *why + " in the value of attribute " + std::string(name)};
      }
    }
    for (const pugi::xml_node child : node.children()) pending.push_back(child);
  }
  return std::nullopt;
}

}  // namespace

IGDSBuilder::IGDSBuilder(std::string _dataFolder) : m_dataFolder(std::move(_dataFolder)) {}

// The empty text is the failure signal: ParseRaw turns it into the last error, while the detailed
// reason goes to the log alone.
std::string IGDSBuilder::LoadText(const std::string& _filepath) {
  std::string error;
  auto text = engine::ReadWholeFile(_filepath, &error, MAX_TABLE_BYTES);
  if (!text) {
    engine::Log::Error("[Error]{}", error);
    return {};
  }
  return std::move(*text);
}

std::optional<uint32_t> IGDSBuilder::ParseUnsignedInt(std::string_view _text) noexcept {
  std::string_view t = Collapse(_text);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(c - '0');
    // Checked after each digit, so `value` is at most 4294967295 before the next step and cannot
    // overflow 64 bits. "4294967296" fails at its last digit.
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  // A minus sign is allowed only in front of a zero.
  if (negative && value != 0) return std::nullopt;
  return static_cast<uint32_t>(value);
}

std::optional<bool> IGDSBuilder::ParseBoolean(std::string_view _text) noexcept {
  const std::string_view t = Collapse(_text);
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  return std::nullopt;
}

bool IGDSBuilder::ParseRaw(const std::string& _data, std::string& _name, std::vector<RawRow>& _rows) {
  const std::string label = FileLabel();
  if (_data.empty()) {
    SetError(label + ": the file is missing or empty");
    return false;
  }
  size_t bad = 0;
  if (!IsValidUtf8(_data, &bad)) {
    SetError(label + ": line " + std::to_string(LineOf(_data, static_cast<ptrdiff_t>(bad))) + ": the text is not valid UTF-8");
    return false;
  }
  pugi::xml_document doc;
  // The parser works on its own copy, so `_data` stays intact for LineOf. Naming the encoding
  // turns detection off, which keeps the parser's offsets usable as byte positions in `_data`.
  const pugi::xml_parse_result result = doc.load_buffer(_data.data(), _data.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    SetError(label + ": line " + std::to_string(LineOf(_data, result.offset)) + ": malformed XML: " + result.description());
    return false;
  }
  {
    // Decoding would hide the faults looked for: after it, "&amp;" and a bare '&' are the same
    // character. This second tree serves the check alone; the rows come from `doc`.
    pugi::xml_document raw;
    const unsigned options = (pugi::parse_default | pugi::parse_fragment) & ~pugi::parse_escapes;
    if (raw.load_buffer(_data.data(), _data.size(), options, pugi::encoding_utf8)) {
      if (const auto fault = WellFormedFault(raw)) {
        SetError(label + ": line " + std::to_string(LineOf(_data, fault->first)) + ": malformed XML: " + fault->second);
        return false;
      }
    }
  }
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "table") {
    SetError(label + ": the root element is <" + std::string(root.name()) + ">, not <table>");
    return false;
  }
  // An absent attribute reads as the empty text, so a table without a name still loads.
  _name = root.attribute("name").value();
  _rows.clear();
  for (const pugi::xml_node info : root.children("info")) {
    RawRow row;
    // The offset is that of the tag name, so a row whose attributes run over several lines is
    // reported at the line it starts on.
    row.line = LineOf(_data, info.offset_debug());
    // Copied into strings because the names and values belong to `doc`, which is destroyed when
    // this call returns.
    for (const pugi::xml_attribute a : info.attributes()) row.attributes.emplace_back(a.name(), a.value());
    _rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace game
