// SDL2_mixer's functions, taken from the library when the first sound device opens (see
// engine/shared_library.h): a headless run, which never opens one, does not load it at all.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace platform::sdl {

// The mixer functions the sound backend calls, named as in SDL_mixer.h without "Mix_".
#define NAPPET_MIXER_FUNCTIONS(X)                                                                             \
  X(OpenAudio) X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(LoadWAV_RW) X(LoadMUS_RW) X(FreeChunk)      \
  X(FreeMusic) X(MusicDuration) X(PlayChannel) X(PlayMusic) X(HaltChannel) X(HaltMusic) X(Playing)          \
  X(PlayingMusic) X(GetChunk) X(Volume) X(VolumeMusic) X(Linked_Version)

struct MixerLibrary {
#define NAPPET_MIXER_POINTER(name) decltype(&::Mix_##name) name = nullptr;
  NAPPET_MIXER_FUNCTIONS(NAPPET_MIXER_POINTER)
#undef NAPPET_MIXER_POINTER
};

// The mixer's functions, loaded on the first call and kept for the process; nullptr with the
// reason in `_error` (on every call) when the library or one of them cannot be found.
[[nodiscard]] const MixerLibrary* LoadMixerLibrary(std::string* _error = nullptr);

// The mixer after a LoadMixerLibrary that succeeded: what the sound backend calls once its device
// is open.
[[nodiscard]] const MixerLibrary& Mixer();

}  // namespace platform::sdl
