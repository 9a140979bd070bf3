#include "game/data/gds_builder.h"

#include <pugixml.hpp>

#include <algorithm>

#include "engine/files.h"
#include "engine/log.h"
#include "game/data/utf8.h"

namespace game {
namespace {

// Shipped tables are small; anything near this is not a table of ours.
constexpr uint64_t MAX_TABLE_BYTES = 32ull * 1024 * 1024;

bool IsXmlSpace(char _c) noexcept { return _c == ' ' || _c == '\t' || _c == '\n' || _c == '\r'; }

std::string_view Collapse(std::string_view _text) noexcept {
  while (!_text.empty() && IsXmlSpace(_text.front())) _text.remove_prefix(1);
  while (!_text.empty() && IsXmlSpace(_text.back())) _text.remove_suffix(1);
  return _text;
}

size_t LineOf(const std::string& _data, ptrdiff_t _offset) {
  if (_offset < 0) return 0;
  const auto end = _data.begin() + std::min<ptrdiff_t>(_offset, static_cast<ptrdiff_t>(_data.size()));
  return static_cast<size_t>(std::count(_data.begin(), end, '\n')) + 1;
}

}  // namespace

IGDSBuilder::IGDSBuilder(std::string _dataFolder) : m_dataFolder(std::move(_dataFolder)) {}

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
  const pugi::xml_parse_result result =
      doc.load_buffer(_data.data(), _data.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result) {
    SetError(label + ": line " + std::to_string(LineOf(_data, result.offset)) + ": malformed XML: " + result.description());
    return false;
  }
  const pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "table") {
    SetError(label + ": the root element is <" + std::string(root.name()) + ">, not <table>");
    return false;
  }
  _name = root.attribute("name").value();
  _rows.clear();
  for (const pugi::xml_node info : root.children("info")) {
    RawRow row;
    row.line = LineOf(_data, info.offset_debug());
    for (const pugi::xml_attribute a : info.attributes()) row.attributes.emplace_back(a.name(), a.value());
    _rows.push_back(std::move(row));
  }
  return true;
}

}  // namespace game
