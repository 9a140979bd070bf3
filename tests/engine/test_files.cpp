#include <gtest/gtest.h>

#include "engine/files.h"
#include "support/test_world.h"

using testing_support::TempDir;

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.path() + "/a.txt";
  ASSERT_TRUE(engine::WriteFileAtomic(path, "first"));
  ASSERT_TRUE(engine::WriteFileAtomic(path, "second, longer"));
  EXPECT_EQ(engine::ReadWholeFile(path).value_or(""), "second, longer");
  EXPECT_FALSE(dir.Exists("a.txt.tmp"));
}

TEST(Files, ReadsRefuseWhatTheyCannotOrShouldNotTake) {
  TempDir dir;
  dir.Write("big.bin", std::string(2048, 'x'));
  std::string error;
  EXPECT_FALSE(engine::ReadWholeFile(dir.path() + "/big.bin", &error, 1024));
  EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
  EXPECT_FALSE(engine::ReadWholeFile(dir.path() + "/none", &error));
  EXPECT_NE(error.find("none"), std::string::npos);
  EXPECT_FALSE(engine::ReadWholeFile(dir.path(), &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos);
}

TEST(Files, InjectedFaultsLeaveTheOldFile) {
  TempDir dir;
  const std::string path = dir.path() + "/a.txt";
  ASSERT_TRUE(engine::WriteFileAtomic(path, "old"));
  engine::GetFileFaults().failWrites = true;
  std::string error;
  EXPECT_FALSE(engine::WriteFileAtomic(path, "new", &error));
  engine::GetFileFaults().failWrites = false;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(engine::ReadWholeFile(path).value_or(""), "old");
  engine::GetFileFaults().failReads = true;
  EXPECT_FALSE(engine::ReadWholeFile(path));
  engine::GetFileFaults().failReads = false;
}

TEST(Files, JoinPath) {
  EXPECT_EQ(engine::JoinPath("a/", "/b"), "a/b");
  EXPECT_EQ(engine::JoinPath("a", "b/c"), "a/b/c");
  EXPECT_EQ(engine::JoinPath("", "b"), "b");
}
