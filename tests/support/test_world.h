// Test helpers: temporary folders and an engine built on a small data folder of the test's own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace testing_support {

using Files = std::map<std::string, std::string>;

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  [[nodiscard]] const std::string& path() const noexcept { return m_path; }
  // Writes a file below the folder, making its folders.
  void Write(const std::string& _relative, const std::string& _content) const;
  [[nodiscard]] std::string Read(const std::string& _relative) const;
  [[nodiscard]] bool Exists(const std::string& _relative) const;

 private:
  std::string m_path;
};

// An engine over a data folder holding `_files` (relative path to content). "scenes/World.json"
// defaults to an empty world scene. `_register` adds component types before the world loads.
class TestEngine {
 public:
  explicit TestEngine(std::map<std::string, std::string> _files = {}, std::function<void(engine::Engine&)> _register = {},
                      bool _initialize = true);
  ~TestEngine();

  [[nodiscard]] engine::Engine& engine() noexcept { return *m_engine; }
  [[nodiscard]] engine::World& world() noexcept { return m_engine->world(); }
  [[nodiscard]] const TempDir& data() const noexcept { return m_data; }
  [[nodiscard]] const TempDir& save() const noexcept { return m_save; }
  [[nodiscard]] const std::string& initError() const noexcept { return m_initError; }
  [[nodiscard]] bool initialized() const noexcept { return m_initialized; }

  void Frames(int _count, float _deltaTime = 1.0f / 60.0f);

 private:
  TempDir m_data;
  TempDir m_save;
  std::unique_ptr<engine::Engine> m_engine;
  std::string m_initError;
  bool m_initialized = false;
};

}  // namespace testing_support
