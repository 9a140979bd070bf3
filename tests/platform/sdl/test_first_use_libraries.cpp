// Libraries opened on their first use: the sound mixer and fontconfig are not in the process
// until a sound device opens and the fonts are looked up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/shared_library.h"
#include "platform/sdl/mixer_library.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {
namespace {

using engine::SharedLibrary;

constexpr const char* MIXER = "libSDL2_mixer-2.0.so.0";

// In a process of its own (the case runs again in a new one), so that no earlier case has
// opened a device.
TEST(FirstUseLibraries, TheMixerIsLoadedWithTheFirstSoundDeviceAndNotBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (SharedLibrary::IsLoaded(MIXER)) std::exit(2);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        {
          const SdlAudio audio;
          if (audio.isSilent()) std::exit(3);
          if (!SharedLibrary::IsLoaded(MIXER)) std::exit(4);
          std::string error;
          if (!LoadMixerLibrary(&error)) std::exit(5);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// In a process of its own, as above: fontconfig comes into the process with the lookup.
TEST(FirstUseLibraries, FontconfigIsLoadedByTheFontLookupAndNotBefore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        constexpr const char* FONTCONFIG = "libfontconfig.so.1";
        if (SharedLibrary::IsLoaded(FONTCONFIG)) std::exit(2);
        FontFiles files;
        std::string error;
        if (!LocateFontFiles(files, &error)) std::exit(3);
        if (!SharedLibrary::IsLoaded(FONTCONFIG)) std::exit(4);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(EarlyFontLookup, TheLookupBegunEarlyFindsWhatTheSystemsSourcesName) {
  StartFontLookup();
  StartFontLookup();  // once per process, however often asked
  FontFiles early;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(early, &error)) << error;
  FontFiles direct;
  ASSERT_TRUE(LocateFontFilesIn(SystemFontSources(), direct, &error)) << error;
  EXPECT_EQ(early.regular, direct.regular);
  EXPECT_EQ(early.bold, direct.bold);
}

}  // namespace
}  // namespace platform::sdl
