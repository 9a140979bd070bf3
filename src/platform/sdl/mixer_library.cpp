#include "platform/sdl/mixer_library.h"

#include "engine/assert.h"
#ifndef __EMSCRIPTEN__
#include "engine/shared_library.h"
#endif

namespace platform::sdl {
namespace {

struct LoadedMixer {
  MixerLibrary functions;
  std::string error;  // empty when every function was found
};

LoadedMixer Load() {
  LoadedMixer loaded;
#ifdef __EMSCRIPTEN__
  // One module: the mixer is linked in.
#define NAPPET_MIXER_TAKE(name) loaded.functions.name = &::Mix_##name;
  NAPPET_MIXER_FUNCTIONS(NAPPET_MIXER_TAKE)
#undef NAPPET_MIXER_TAKE
#else
  // Kept open for the process: clips may be freed until the very end.
  engine::SharedLibrary library("libSDL2_mixer-2.0.so.0");
  library.KeepOpen();
#define NAPPET_MIXER_BIND(name) library.Bind(loaded.functions.name, "Mix_" #name);
  NAPPET_MIXER_FUNCTIONS(NAPPET_MIXER_BIND)
#undef NAPPET_MIXER_BIND
  if (!library.ok()) loaded.error = "the sound mixer library cannot be used: " + library.error();
#endif
  return loaded;
}

}  // namespace

const MixerLibrary* LoadMixerLibrary(std::string* _error) {
  static const LoadedMixer s_loaded = Load();
  if (!s_loaded.error.empty()) {
    if (_error) *_error = s_loaded.error;
    return nullptr;
  }
  return &s_loaded.functions;
}

const MixerLibrary& Mixer() {
  const MixerLibrary* mixer = LoadMixerLibrary();
  NAPPET_ASSERT(mixer, "the mixer is used only after it was loaded");
  return *mixer;
}

}  // namespace platform::sdl
