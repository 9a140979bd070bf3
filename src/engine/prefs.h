// A key-value store of texts, floats and integers kept in memory and flushed to one file: on
// pause, on quit, at the moments the game names (a rest's end, a scene change) and once a minute
// of wall-clock time while something changed; never a write per frame. Values written every
// frame (the play-time totals) thus cost a file write a minute, not one every few seconds.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class Preferences {
 public:
  static constexpr float FLUSH_INTERVAL_SECONDS = 60.0f;

  // Reads the file. A missing file is an empty store; a damaged one is kept aside as
  // "<file>.damaged", logged, and the store starts empty.
  void Load(std::string _path);
  [[nodiscard]] const std::string& path() const noexcept { return m_path; }

  [[nodiscard]] bool HasKey(const std::string& _key) const { return m_values.contains(_key); }
  [[nodiscard]] std::string GetString(const std::string& _key, const std::string& _default = {}) const;
  [[nodiscard]] float GetFloat(const std::string& _key, float _default = 0.0f) const;
  [[nodiscard]] int GetInt(const std::string& _key, int _default = 0) const;
  void SetString(const std::string& _key, std::string_view _value);
  // A value that is not finite is refused (logged): the file could not hold it as a number.
  void SetFloat(const std::string& _key, float _value);
  void SetInt(const std::string& _key, int _value);
  void DeleteKey(const std::string& _key);
  void DeleteAll();

  // Writes the file now when something changed. False (and logged) when the write failed; the
  // values stay in memory and the next flush tries again.
  bool Save();
  // Asks for a flush at the end of this frame (a moment worth keeping: a rest ended, a scene
  // changed); nothing is written when nothing changed.
  void RequestFlush() noexcept { m_isFlushRequested = true; }
  // Called once a frame with the wall-clock seconds since the last call (0 on a virtual clock,
  // whose minutes pass in no time): flushes when asked, and every FLUSH_INTERVAL_SECONDS while
  // dirty.
  void Tick(float _wallSeconds);
  [[nodiscard]] bool dirty() const noexcept { return m_dirty; }
  [[nodiscard]] int writeCount() const noexcept { return m_writes; }

 private:
  using Value = std::variant<std::string, float, int>;
  std::map<std::string, Value> m_values;
  std::string m_path;
  bool m_dirty = false;
  float m_sinceFlush = 0.0f;
  bool m_isFlushRequested = false;
  int m_writes = 0;
  bool m_isSaveFailing = false;  // told once per episode of failing writes
};

}  // namespace engine
