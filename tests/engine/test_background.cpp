// Start-up work beside the main thread: its answer arrives once, made on another thread.
#include "engine/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

TEST(RunInBackground, TheAnswerArrivesOnceFromAnotherThread) {
  std::atomic<int> runs{0};
  std::thread::id worker;
  const auto answer = engine::RunInBackground([&] {
    ++runs;
    worker = std::this_thread::get_id();
    return std::string("found");
  });
  EXPECT_EQ(answer.get(), "found");
  EXPECT_EQ(answer.get(), "found") << "every wait has the one answer";
  EXPECT_EQ(runs.load(), 1);
  EXPECT_NE(worker, std::this_thread::get_id()) << "the work ran beside the caller";
}
