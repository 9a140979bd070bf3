// The automation script parser fed arbitrary scripts.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/automation.h"
#include "engine/log.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
  const std::string text(reinterpret_cast<const char*>(_data), _size);
  std::vector<engine::ScriptCommand> commands;
  std::string error;
  (void)engine::ScriptRunner::Parse("fuzz.txt", text, commands, &error);
  // A dotted state path is parsed from script text as well.
  static const nlohmann::json s_doc = nlohmann::json::parse(R"({"user":{"coinNum":5},"box":[{"level":1}]})");
  for (const engine::ScriptCommand& c : commands) {
    for (const std::string& arg : c.args) (void)engine::ScriptRunner::Lookup(s_doc, arg);
  }
  return 0;
}
