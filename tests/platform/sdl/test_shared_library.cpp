// Libraries opened on their first use: the opener's errors, and that the sound mixer and
// fontconfig are not in the process until a sound device opens and the fonts are looked up.
#include "platform/sdl/shared_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/mixer_library.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {
namespace {

constexpr const char* MIXER = "libSDL2_mixer-2.0.so.0";

TEST(SharedLibrary, AMissingLibraryOrFunctionIsNamed) {
  const SharedLibrary missing("libnappet-no-such-library.so.0");
  EXPECT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("libnappet-no-such-library.so.0"), std::string::npos) << missing.error();

  SharedLibrary zlib("libz.so.1");
  ASSERT_TRUE(zlib.ok()) << zlib.error();
  unsigned long (*crc)(unsigned long, const unsigned char*, unsigned) = nullptr;
  zlib.Bind(crc, "crc32");
  ASSERT_NE(crc, nullptr);
  EXPECT_EQ(crc(0, reinterpret_cast<const unsigned char*>("123456789"), 9), 0xCBF43926UL);
  EXPECT_TRUE(zlib.ok());

  void (*none)() = nullptr;
  zlib.Bind(none, "nappet_no_such_function");
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(zlib.ok());
  EXPECT_NE(zlib.error().find("nappet_no_such_function"), std::string::npos) << zlib.error();
}

// In a process of its own (the case runs again in a new one), so that no earlier case has
// opened a device.
TEST(SharedLibrary, TheMixerIsLoadedWithTheFirstSoundDeviceAndNotBefore) {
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
TEST(SharedLibrary, FontconfigIsLoadedByTheFontLookupAndNotBefore) {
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
