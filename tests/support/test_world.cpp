/*
 * Gives tests throwaway folders and an engine that starts the same way each time. TestEngine
 * writes the given files into one TempDir, points the engine at it and at a second one for saves,
 * and fixes the clock and the seed before construction. The engine member is declared after both
 * folders, so it is destroyed before they are removed.
 */
#include "support/test_world.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testing_support {

TempDir::TempDir() {
  // mkdtemp replaces the six X characters in place, so the string has to be writable and holds the
  // real path afterwards.
  std::string tmpl = (std::filesystem::temp_directory_path() / "nappet-test-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
  m_path = tmpl;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_path, ec);
}

void TempDir::Write(const std::string& _relative, const std::string& _content) const {
  const auto full = std::filesystem::path(m_path) / _relative;
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary);
  out << _content;
}

std::string TempDir::Read(const std::string& _relative) const {
  // A file that cannot be opened reads as "", just like an empty one; use Exists to tell them
  // apart.
  std::ifstream in(std::filesystem::path(m_path) / _relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& _relative) const {
  return std::filesystem::exists(std::filesystem::path(m_path) / _relative);
}

TestEngine::TestEngine(std::map<std::string, std::string> _files, std::function<void(engine::Engine&)> _register,
                       bool _initialize) {
  if (!_files.contains("scenes/World.json")) _files["scenes/World.json"] = R"({"objects": []})";
  for (const auto& [path, content] : _files) m_data.Write(path, content);
  engine::EngineOptions options;
  options.folders = {.readOnly = m_data.path(), .writable = m_save.path()};
  options.virtualClock = true;
  options.clockStart = engine::WallClock::ParseLocal("2026-01-05T10:00:00");
  options.hasSeed = true;
  options.seed = 1;
  options.logFile.clear();
  m_engine = std::make_unique<engine::Engine>(std::move(options));
  // Registration must come before Initialize, which loads the world.
  if (_register) _register(*m_engine);
  if (_initialize) m_initialized = m_engine->Initialize(&m_initError);
}

TestEngine::~TestEngine() = default;

void TestEngine::Frames(int _count, float _deltaTime) {
  for (int i = 0; i < _count; ++i) m_engine->RunFrame(_deltaTime);
}

}  // namespace testing_support
