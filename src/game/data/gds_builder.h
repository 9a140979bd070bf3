// The table loader shared by the game's XML tables.
//
// A table file is an XML document whose root element `table` carries a `name` and holds one
// `info` element per row, the row's values as attributes. Values are strict: numbers are
// XML Schema `unsignedInt` (optional "+", decimal digits, surrounding white space allowed),
// truth values the XML Schema booleans true, false, 1 and 0. Anything else fails the load with
// a message that names the file, the line and the attribute. Attributes and elements a row does
// not name are ignored; a missing attribute leaves its field at 0, false or the empty text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace game {

// How one attribute fills one field of a row type: a number, a truth value or a text.
template <typename Row>
struct GDSField {
  GDSField(const char* _attribute, uint32_t Row::*_member, bool _required = false)
      : attribute(_attribute), member(_member), required(_required), assign(&AssignAs<uint32_t>) {}
  GDSField(const char* _attribute, bool Row::*_member, bool _required = false)
      : attribute(_attribute), member(_member), required(_required), assign(&AssignAs<bool>) {}
  GDSField(const char* _attribute, std::string Row::*_member, bool _required = false)
      : attribute(_attribute), member(_member), required(_required), assign(&AssignAs<std::string>) {}

  const char* attribute;
  std::variant<uint32_t Row::*, bool Row::*, std::string Row::*> member;
  bool required;  // a row without the attribute fails the load
  // Stores the value in the row; false, with what was expected, for a value of the wrong form.
  bool (*assign)(const GDSField&, Row&, const std::string&, const char*&);

 private:
  template <typename T>
  static bool AssignAs(const GDSField& _field, Row& _row, const std::string& _value, const char*& _expected);
};

// Rules a table puts on its rows beyond their value forms, checked when the table loads.
template <typename Row>
struct GDSRowRules {
  // Names the row's key ("animaID 10"); two rows with the same name fail the load.
  std::function<std::string(const Row&)> uniqueKey;
  // What is wrong with the row's values; empty when nothing is.
  std::function<std::string(const Row&)> check;
};

class IGDSBuilder {
 public:
  // `_dataFolder` is the read-only data folder; table paths are appended to it directly.
  explicit IGDSBuilder(std::string _dataFolder);
  virtual ~IGDSBuilder() = default;

  // Reads the whole file. A file that cannot be found writes "[Error]{0}" to the log and gives
  // the empty text.
  [[nodiscard]] std::string LoadText(const std::string& _filepath);

  // Why the last build failed; empty after a good build.
  [[nodiscard]] const std::string& GetLastError() const noexcept { return m_lastError; }
  [[nodiscard]] const std::string& GetDataFolder() const noexcept { return m_dataFolder; }

  // Strict value forms (exposed for tests and for the other loaders).
  [[nodiscard]] static std::optional<uint32_t> ParseUnsignedInt(std::string_view _text) noexcept;
  [[nodiscard]] static std::optional<bool> ParseBoolean(std::string_view _text) noexcept;

 protected:
  // Parses `_data` into the root's name and the rows; false with `m_lastError` set.
  template <typename Row>
  bool Deserialize(const std::string& _data, const std::vector<GDSField<Row>>& _fields, std::string& _name,
                   std::vector<Row>& _rows);

  // The whole build of a table: read the file at `_fullPath`, parse it, and sort the rows by
  // `_key` keeping rows with equal keys in file order. On failure the table is left empty.
  template <typename Table, typename Row, typename Key>
  bool BuildTable(const std::string& _fullPath, const std::vector<GDSField<Row>>& _fields, Table& _table,
                  std::vector<Row> Table::*_rows, Key Row::*_key, const GDSRowRules<Row>& _rules = {}) {
    SetError({});
    Table table;
    if (!Deserialize(LoadText(_fullPath), _fields, table.name, table.*_rows) || !CheckRows(table.*_rows, _rules)) {
      _table = Table{};
      return false;
    }
    std::stable_sort((table.*_rows).begin(), (table.*_rows).end(),
                     [_key](const Row& _a, const Row& _b) { return _a.*_key < _b.*_key; });
    _table = std::move(table);
    return true;
  }

  // Applies `_rules` to the rows of the last `Deserialize`, still in file order; false with
  // `m_lastError` naming the line of the first bad row.
  template <typename Row>
  bool CheckRows(const std::vector<Row>& _rows, const GDSRowRules<Row>& _rules);

  // The file's path relative to the data folder, for messages ("game_data/text_data.xml").
  [[nodiscard]] virtual std::string FileLabel() const = 0;
  void SetError(std::string _error) { m_lastError = std::move(_error); }

 private:
  struct RawRow {
    size_t line = 0;
    std::vector<std::pair<std::string, std::string>> attributes;
  };
  // The untyped reading step: well-formed UTF-8 XML with a `table` root.
  bool ParseRaw(const std::string& _data, std::string& _name, std::vector<RawRow>& _rows);

  std::string m_dataFolder;
  std::string m_lastError;
  std::vector<size_t> m_rowLines;  // the line of each row of the last `Deserialize`
};

template <typename Row>
bool IGDSBuilder::CheckRows(const std::vector<Row>& _rows, const GDSRowRules<Row>& _rules) {
  std::vector<std::pair<std::string, size_t>> keys;  // key name, line
  for (size_t i = 0; i < _rows.size(); ++i) {
    const size_t line = i < m_rowLines.size() ? m_rowLines[i] : 0;
    const std::string where = FileLabel() + ": line " + std::to_string(line) + ": ";
    if (_rules.check) {
      if (std::string why = _rules.check(_rows[i]); !why.empty()) {
        SetError(where + why);
        return false;
      }
    }
    if (_rules.uniqueKey) keys.emplace_back(_rules.uniqueKey(_rows[i]), line);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& _a, const auto& _b) { return _a.first < _b.first; });
  for (size_t i = 1; i < keys.size(); ++i) {
    if (keys[i].first == keys[i - 1].first) {
      SetError(FileLabel() + ": line " + std::to_string(keys[i].second) + ": " + keys[i].first + " repeats the row of line " +
               std::to_string(keys[i - 1].second));
      return false;
    }
  }
  return true;
}

template <typename Row>
bool IGDSBuilder::Deserialize(const std::string& _data, const std::vector<GDSField<Row>>& _fields, std::string& _name,
                              std::vector<Row>& _rows) {
  std::vector<RawRow> raw;
  m_rowLines.clear();
  if (!ParseRaw(_data, _name, raw)) return false;
  _rows.clear();
  _rows.reserve(raw.size());
  for (const RawRow& r : raw) {
    m_rowLines.push_back(r.line);
    Row row{};
    for (const GDSField<Row>& f : _fields) {
      if (!f.required) continue;
      const bool present =
          std::any_of(r.attributes.begin(), r.attributes.end(), [&](const auto& _a) { return _a.first == f.attribute; });
      if (!present) {
        SetError(FileLabel() + ": line " + std::to_string(r.line) + ": the row has no attribute " + f.attribute);
        return false;
      }
    }
    for (const auto& [key, value] : r.attributes) {
      for (const GDSField<Row>& f : _fields) {
        if (key != f.attribute) continue;
        const char* expected = "";
        const bool ok = f.assign(f, row, value, expected);
        if (!ok) {
          SetError(FileLabel() + ": line " + std::to_string(r.line) + ": attribute " + key + "=\"" + value + "\" is not " +
                   expected);
          return false;
        }
        break;
      }
    }
    _rows.push_back(std::move(row));
  }
  return true;
}

template <typename Row>
template <typename T>
bool GDSField<Row>::AssignAs(const GDSField& _field, Row& _row, const std::string& _value, const char*& _expected) {
  T Row::*member = std::get<T Row::*>(_field.member);
  if constexpr (std::is_same_v<T, uint32_t>) {
    _expected = "an unsigned 32-bit number";
    const auto v = IGDSBuilder::ParseUnsignedInt(_value);
    if (!v) return false;
    _row.*member = *v;
  } else if constexpr (std::is_same_v<T, bool>) {
    _expected = "true, false, 1 or 0";
    const auto v = IGDSBuilder::ParseBoolean(_value);
    if (!v) return false;
    _row.*member = *v;
  } else {
    _row.*member = _value;
  }
  return true;
}

}  // namespace game
