/*
 * Collects one text line for each of the four SDL libraries, SDL2, SDL2_ttf, SDL2_image and
 * SDL2_mixer, in that order. For each, a macro fills in the version compiled against, the library
 * itself is asked for the one running, and both go to a helper that words the line.
 */
#include "platform/sdl/versions.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <fmt/format.h>

#include "platform/sdl/image_library.h"
#include "platform/sdl/mixer_library.h"

namespace platform::sdl {
namespace {

// A null `_linked` makes the built version stand in for the running one, so no difference is
// reported. Built with 2.0.18 and running 2.0.20 gives "SDL2 2.0.20 (built with 2.0.18)".
std::string Line(const char* _name, const SDL_version& _built, const SDL_version* _linked) {
  const SDL_version& run = _linked ? *_linked : _built;
  std::string out = fmt::format("{} {}.{}.{}", _name, run.major, run.minor, run.patch);
  if (run.major != _built.major || run.minor != _built.minor || run.patch != _built.patch) {
    out += fmt::format(" (built with {}.{}.{})", _built.major, _built.minor, _built.patch);
  }
  return out;
}

}  // namespace

std::vector<std::string> LibraryVersions() {
  SDL_version built;
  SDL_VERSION(&built);
  SDL_version linked;
  SDL_GetVersion(&linked);
  std::vector<std::string> out{Line("SDL2", built, &linked)};
  SDL_TTF_VERSION(&built);
  out.push_back(Line("SDL2_ttf", built, TTF_Linked_Version()));
  SDL_IMAGE_VERSION(&built);
  // The image and sound libraries are opened on their first use; asking their versions opens them now.
  std::string imageError;
  const SDL_version* image = ImageLinkedVersion(&imageError);
  // A library that fails to open still gets its line, with the reason in place of the version.
  out.push_back(image ? Line("SDL2_image", built, image) : "SDL2_image: " + imageError);
  SDL_MIXER_VERSION(&built);
  std::string mixerError;
  const MixerLibrary* mixer = LoadMixerLibrary(&mixerError);
  out.push_back(mixer ? Line("SDL2_mixer", built, mixer->Linked_Version()) : "SDL2_mixer: " + mixerError);
  return out;
}

}  // namespace platform::sdl
