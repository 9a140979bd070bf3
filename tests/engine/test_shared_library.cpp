// The opener of shared libraries: its errors name the library or the function that is missing,
// a library goes with its object unless it is kept open for the process.
#include "engine/shared_library.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace engine {
namespace {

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
  EXPECT_EQ(zlib.error(), "libz.so.1 has no function nappet_no_such_function");
}

// In a process of its own (the case runs again in a new one), with liblzma, which nothing of
// this program links: it leaves the process with the object that opened it, but not when that
// object kept it open, and a function bound from the kept one still runs after the object went.
TEST(SharedLibrary, ALibraryKeptOpenOutlivesItsObject) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        constexpr const char* LZMA = "liblzma.so.5";
        if (SharedLibrary::IsLoaded(LZMA)) std::exit(2);
        {
          const SharedLibrary closed(LZMA);
          if (!closed.ok() || !SharedLibrary::IsLoaded(LZMA)) std::exit(3);
        }
        if (SharedLibrary::IsLoaded(LZMA)) std::exit(4);
        const char* (*version)() = nullptr;
        {
          SharedLibrary kept(LZMA);
          kept.KeepOpen();
          kept.Bind(version, "lzma_version_string");
          if (!kept.ok()) std::exit(5);
        }
        if (!SharedLibrary::IsLoaded(LZMA)) std::exit(6);
        if (std::string(version()).rfind("5.", 0) != 0) std::exit(7);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace engine
