/*
 * Holds preferences in memory as strings, floats and ints by key, and keeps them in a JSON file.
 * Load replaces everything in memory, the setters change only memory and mark it dirty, and Tick
 * calls Save when a flush was requested or changes have waited long enough. Each value is stored
 * under a letter for its type, such as {"i": 3}, so that it comes back as the type it was.
 */
#include "engine/prefs.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

#include "engine/files.h"
#include "engine/log.h"

namespace engine {

using nlohmann::json;

void Preferences::Load(std::string _path) {
  // Remembered even when no file exists yet, so that a later Save can create it.
  m_path = std::move(_path);
  m_values.clear();
  m_dirty = false;
  if (!FileExists(m_path)) return;
  std::string error;
  auto text = ReadWholeFile(m_path, &error, 4 * 1024 * 1024);
  bool ok = false;
  if (text) {
    try {
      const json doc = json::parse(*text);
      if (doc.is_object()) {
        ok = true;
        // Stops at the first bad value. In {"a": {"i": 3}, "b": 7} the entry a is read, b fails,
        // and both are dropped below.
        for (auto it = doc.begin(); it != doc.end() && ok; ++it) {
          const json& v = it.value();
          if (v.is_object() && v.size() == 1 && v.contains("s") && v["s"].is_string()) {
            m_values[it.key()] = v["s"].get<std::string>();
          } else if (v.is_object() && v.size() == 1 && v.contains("f") && v["f"].is_number()) {
            // Whole numbers pass as well: {"f": 1} loads as 1.0.
            m_values[it.key()] = v["f"].get<float>();
          } else if (v.is_object() && v.size() == 1 && v.contains("i") && v["i"].is_number_integer()) {
            m_values[it.key()] = v["i"].get<int>();
          } else {
            ok = false;
            error = "value of \"" + it.key() + "\" is not {\"s\"|\"f\"|\"i\": value}";
          }
        }
      } else {
        error = "not a JSON object";
      }
    } catch (const json::exception& e) {
      error = e.what();
    }
  }
  if (!ok) {
    m_values.clear();
    const std::string aside = m_path + ".damaged";
    // Moved out of the way so that the next Save does not write over it. A file that could not be
    // read takes this path too.
    std::rename(m_path.c_str(), aside.c_str());
    Log::Warning("preferences file '{}' is damaged ({}); kept as '{}', starting with empty preferences", m_path, error, aside);
  }
}

// Types are not converted, here or in the other getters: a key holding the int 3 gives GetFloat
// its default.
std::string Preferences::GetString(const std::string& _key, const std::string& _default) const {
  auto it = m_values.find(_key);
  if (it == m_values.end()) return _default;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return _default;
}

float Preferences::GetFloat(const std::string& _key, float _default) const {
  auto it = m_values.find(_key);
  if (it == m_values.end()) return _default;
  if (const auto* f = std::get_if<float>(&it->second)) return *f;
  return _default;
}

int Preferences::GetInt(const std::string& _key, int _default) const {
  auto it = m_values.find(_key);
  if (it == m_values.end()) return _default;
  if (const auto* i = std::get_if<int>(&it->second)) return *i;
  return _default;
}

void Preferences::SetString(const std::string& _key, std::string_view _value) {
  Value& slot = m_values[_key];
  // A text written every frame reuses the room of the one before.
  if (auto* text = std::get_if<std::string>(&slot))
    text->assign(_value);
  else
    slot = std::string(_value);
  m_dirty = true;
}
void Preferences::SetFloat(const std::string& _key, float _value) {
  // JSON has no such numbers; the library would write null, and the next Load would then reject
  // the whole file.
  if (!std::isfinite(_value)) {
    Log::Error("preferences: \"{}\" cannot be {}; its value stays as it was", _key, std::isnan(_value) ? "NaN" : "infinite");
    return;
  }
  m_values[_key] = _value;
  m_dirty = true;
}
void Preferences::SetInt(const std::string& _key, int _value) {
  m_values[_key] = _value;
  m_dirty = true;
}
void Preferences::DeleteKey(const std::string& _key) {
  if (m_values.erase(_key) > 0) m_dirty = true;
}
void Preferences::DeleteAll() {
  // Checked before the clear, while it still shows whether there was anything to delete.
  if (!m_values.empty()) m_dirty = true;
  m_values.clear();
}

bool Preferences::Save() {
  // Reset before the attempt, so after a failure Tick waits a full interval or for a new request
  // instead of retrying on each call.
  m_sinceFlush = 0.0f;
  m_isFlushRequested = false;
  // Nothing to write, or no path to write to, counts as success.
  if (!m_dirty || m_path.empty()) return true;
  json doc = json::object();
  for (const auto& [key, value] : m_values) {
    if (const auto* s = std::get_if<std::string>(&value))
      doc[key] = {{"s", *s}};
    else if (const auto* f = std::get_if<float>(&value))
      doc[key] = {{"f", *f}};
    else
      doc[key] = {{"i", std::get<int>(value)}};
  }
  std::string error;
  if (!WriteFileAtomic(m_path, doc.dump(), &error)) {
    // A full or read-only disk fails every flush until it changes; one line says so.
    if (!m_isSaveFailing) Log::Error("preferences could not be saved: {}", error);
    m_isSaveFailing = true;
    return false;
  }
  if (m_isSaveFailing) Log::Info("preferences saved again");
  m_isSaveFailing = false;
  // Cleared only after a successful write; a failed one leaves the changes marked for the next
  // try.
  m_dirty = false;
  ++m_writes;
  return true;
}

void Preferences::Tick(float _wallSeconds) {
  // Time adds up even while nothing has changed, so the first change after a long quiet spell is
  // saved at the next Tick, and steady changes once per interval.
  m_sinceFlush += _wallSeconds;
  if (m_isFlushRequested || (m_dirty && m_sinceFlush >= FLUSH_INTERVAL_SECONDS)) Save();
}

}  // namespace engine
