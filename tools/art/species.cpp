/*
 * Reads the species table into a list sorted by id and builds asset names from ids. LoadSpecies
 * checks the file, the XML, the table element and then each row, stopping at the first problem
 * with a message that says where it is. Callers should use the list only after a true result,
 * because a failure partway leaves the rows already read in it.
 */
#include "art/species.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace artgen {
namespace {

// A whole decimal number and nothing else.
bool ParseInt(const char* _text, int& _out) {
  if (_text == nullptr || *_text == '\0') return false;
  int value = 0;
  for (const char* c = _text; *c != '\0'; ++c) {
    // The limit is tested before multiplying, so value never passes 99999999 and can't overflow an
    // int. Signs and spaces are refused, leading zeros accepted: "00012" gives 12.
    if (*c < '0' || *c > '9' || value > 9999999) return false;
    value = value * 10 + (*c - '0');
  }
  _out = value;
  return true;
}

}  // namespace

bool LoadSpecies(const std::string& _path, std::vector<Species>& _out, std::string& _error) {
  _out.clear();
  // With an error code, a failed file lookup comes back as false instead of an exception.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(_path, ec)) {
    _error = "cannot read the species table " + _path + ": no such file";
    return false;
  }
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_file(_path.c_str());
  if (!parsed) {
    _error =
        "the species table " + _path + " is not valid XML: " + parsed.description() + " at byte " + std::to_string(parsed.offset);
    return false;
  }
  const pugi::xml_node table = doc.child("table");
  if (!table) {
    _error = "the species table " + _path + " has no <table> element";
    return false;
  }
  std::set<int> seen;
  int row = 0;
  for (const pugi::xml_node info : table.children("info")) {
    ++row;
    const std::string where = _path + ", <info> row " + std::to_string(row);
    Species s;
    // pugixml gives an empty string for a missing attribute, which ParseInt refuses, so missing
    // and malformed ids share this message. The lower bound of 10 keeps line() at 1 or more.
    if (!ParseInt(info.attribute("animaID").value(), s.id) || s.id < 10 || s.id > 99999) {
      _error = where + ": animaID must be a whole number from 10 to 99999, found \"" + info.attribute("animaID").value() + "\"";
      return false;
    }
    if (!ParseInt(info.attribute("type").value(), s.type) || s.type < 1 || s.type > 9) {
      _error = where + " (animaID " + std::to_string(s.id) + "): type must be a habitat from 1 to 9, found \"" +
               info.attribute("type").value() + "\"";
      return false;
    }
    const char* rare = info.attribute("rare").value();
    // Rarity is optional: a missing or empty value keeps the default of 1, but one that is present
    // must be valid.
    if (*rare != '\0' && (!ParseInt(rare, s.rare) || s.rare < 1 || s.rare > 5)) {
      _error = where + " (animaID " + std::to_string(s.id) + "): rare must be from 1 to 5, found \"" + rare + "\"";
      return false;
    }
    if (s.rare < 1) s.rare = 1;
    if (!seen.insert(s.id).second) {
      _error = where + ": animaID " + std::to_string(s.id) + " appears twice";
      return false;
    }
    // Copies the text, since the attribute's memory goes away with doc.
    s.name = info.attribute("name").value();
    _out.push_back(std::move(s));
  }
  if (_out.empty()) {
    _error = "the species table " + _path + " lists no species (no <info> rows under <table>)";
    return false;
  }
  std::sort(_out.begin(), _out.end(), [](const Species& _a, const Species& _b) { return _a.id < _b.id; });
  return true;
}

std::string ModelName(int _id) {
  // Room for the prefix, any int and the terminator; ids up to 99999 all give names of seven
  // characters.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "an%05d", _id);
  return buffer;
}

std::string SilhouetteName(int _id) { return ModelName(_id) + "_silhouette"; }

}  // namespace artgen
