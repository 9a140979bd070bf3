// The layout loader fed arbitrary scene files.
//
// The loader reads from the build's data folder, so a fuzzed scene can copy the shipped
// templates; components are the engine's own UI components, whose fields layouts set.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/layout.h"
#include "engine/log.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

#ifndef NAPPET_FUZZ_DATA_DIR
#error "NAPPET_FUZZ_DATA_DIR names the build's data folder"
#endif

namespace {

engine::ComponentRegistry* s_registry = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetSink([](engine::LogLevel, std::string_view) {}, /*_quiet=*/true);
  s_registry = new engine::ComponentRegistry();
  engine::RegisterUiComponents(*s_registry);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _data, size_t _size) {
  const std::string text(reinterpret_cast<const char*>(_data), _size);
  // A fresh loader each time: its template cache must not carry one input into the next.
  engine::LayoutLoader loader(*s_registry, NAPPET_FUZZ_DATA_DIR);
  engine::Scene scene("Fuzz");
  std::string error;
  (void)loader.BuildSceneFromText(scene, "scenes/Fuzz.json", text, &error);
  return 0;
}
