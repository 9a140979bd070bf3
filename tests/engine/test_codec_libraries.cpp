// libzip and libcrypto opened beside the start: every function of the tables is there and is
// the library's own (a digest and an archive round trip through them).
#include "engine/codec_libraries.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

// The loading is started first and the Load calls then hand out the finished tables. Both pointers
// are asserted before the macros below read through them.
TEST(CodecLibraries, EveryFunctionOfBothTablesIsFound) {
  engine::StartCodecLibraries();
  std::string why;
  const engine::ZipLibrary* zip = engine::LoadZipLibrary(&why);
  ASSERT_NE(zip, nullptr) << why;
  const engine::CryptoLibrary* crypto = engine::LoadCryptoLibrary(&why);
  ASSERT_NE(crypto, nullptr) << why;
// The function list expands this once per entry, so a function added to the list is checked
// without touching the test, and a failure names it.
#define NAPPET_EXPECT_ZIP(name) EXPECT_NE(zip->name, nullptr) << "zip_" #name;
  NAPPET_ZIP_FUNCTIONS(NAPPET_EXPECT_ZIP)
#undef NAPPET_EXPECT_ZIP
#define NAPPET_EXPECT_CRYPTO(name) EXPECT_NE(crypto->name, nullptr) << #name;
  NAPPET_CRYPTO_FUNCTIONS(NAPPET_EXPECT_CRYPTO)
#undef NAPPET_EXPECT_CRYPTO
  EXPECT_EQ(&engine::Zip(), zip) << "one table for the process";
  EXPECT_EQ(&engine::Crypto(), crypto);
}

TEST(CodecLibraries, TheCryptoTableDigestsAsSha256) {
  const engine::CryptoLibrary& c = engine::Crypto();
  const std::string text = "abc";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ASSERT_EQ(c.EVP_Digest(text.data(), text.size(), digest, &length, c.EVP_sha256(), nullptr), 1);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // Two hex digits and the terminator.
    char b[3];
    std::snprintf(b, sizeof b, "%02x", digest[i]);
    hex += b;
  }
  EXPECT_EQ(hex, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(CodecLibraries, TheZipTableWritesAndReadsAnArchive) {
  const engine::ZipLibrary& z = engine::Zip();
  // The process id keeps test runs going on at the same time out of each other's file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("nappet-codec-libraries-" + std::to_string(::getpid()) + ".zip");
  // ZIP_EXCL makes the open fail if the file exists, so a leftover has to go first.
  std::filesystem::remove(file);
  int error = 0;
  zip_t* out = z.open(file.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
  ASSERT_NE(out, nullptr) << error;
  // libzip does not copy this buffer and reads it only when the archive is closed, so it must live
  // until then. Without the terminator it is 8 bytes.
  static const char content[] = "sleeping";
  zip_source_t* source = z.source_buffer(out, content, sizeof content - 1, 0);
  ASSERT_NE(source, nullptr);
  ASSERT_GE(z.file_add(out, "entry.txt", source, ZIP_FL_ENC_UTF_8), 0) << z.strerror(out);
  // Closing is what writes the archive to disk; it must succeed before the file is opened for
  // reading.
  ASSERT_EQ(z.close(out), 0);

  zip_t* in = z.open(file.c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(in, nullptr) << error;
  EXPECT_EQ(z.get_num_entries(in, 0), 1);
  const zip_int64_t index = z.name_locate(in, "entry.txt", 0);
  ASSERT_GE(index, 0);
  zip_file_t* f = z.fopen_index(in, static_cast<zip_uint64_t>(index), 0);
  ASSERT_NE(f, nullptr);
  // Reading 8 bytes into 16 zeroed ones leaves a terminator for the string comparison.
  char back[16] = {};
  EXPECT_EQ(z.fread(f, back, sizeof back), 8);
  EXPECT_STREQ(back, "sleeping");
  EXPECT_EQ(z.fclose(f), 0);
  z.discard(in);
  std::filesystem::remove(file);
}
