/*
 * Exercises whole-file reads, atomic writes, renames, removals and path joining, using a temporary
 * folder where files are needed. The fault switches and the changed hook are shared state behind
 * free functions: once set they stay in force for later calls, so the tests that use them switch
 * them off again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  // The file holds 2048 bytes against a limit of 1024, and the read fails outright instead of
  // returning the first part.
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
  // An injected write fault reports itself with the system's text for a full disk.
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(engine::ReadWholeFile(path).value_or(""), "old");
  engine::GetFileFaults().failReads = true;
  EXPECT_FALSE(engine::ReadWholeFile(path));
  engine::GetFileFaults().failReads = false;
}

TEST(Files, JoinPath) {
  // Exactly one slash ends up at the joint, and an empty first part adds none, so "b" stays
  // relative.
  EXPECT_EQ(engine::JoinPath("a/", "/b"), "a/b");
  EXPECT_EQ(engine::JoinPath("a", "b/c"), "a/b/c");
  EXPECT_EQ(engine::JoinPath("", "b"), "b");
}

namespace {
// The hook is a plain function with no context argument, so the paths it receives are collected
// here.
std::vector<std::string> s_changed;
void RecordChange(const std::string& _path) { s_changed.push_back(_path); }
}  // namespace

// The hook hears of each completed change, once its file is whole (the browser persists then),
// and never of a write that failed.
TEST(Files, TheChangedHookHearsEveryCompletedChangeOnly) {
  TempDir dir;
  const std::string a = dir.path() + "/a.txt", b = dir.path() + "/b.txt";
  s_changed.clear();
  engine::SetFileChangedHook(&RecordChange);
  ASSERT_TRUE(engine::WriteFileAtomic(a, "one"));
  ASSERT_TRUE(engine::WriteFileKeepingBackup(a, "two"));
  engine::GetFileFaults().failWrites = true;
  EXPECT_FALSE(engine::WriteFileKeepingBackup(a, "three"));
  engine::GetFileFaults().failWrites = false;
  ASSERT_TRUE(engine::RenameFile(a, b));
  EXPECT_FALSE(engine::RemoveFile(a));
  EXPECT_TRUE(engine::RemoveFile(b));
  engine::SetFileChangedHook(nullptr);
  EXPECT_TRUE(engine::WriteFileAtomic(a, "unheard"));
  // The two good writes give a, a; the rename reports only its new path, b; the removal gives b.
  // The failed write, the removal of the missing a and the write after unhooking add nothing.
  EXPECT_EQ(s_changed, (std::vector<std::string>{a, a, b, b}));
}
