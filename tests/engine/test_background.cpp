// Start-up work beside the main thread: its answer arrives once, and its thread yields to the
// others.
#include "engine/background.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

TEST(RunInBackground, TheAnswerArrivesOnceOnAThreadThatYields) {
  std::atomic<int> runs{0};
  std::thread::id worker;
  int policy = -1;
  const auto answer = engine::RunInBackground([&] {
    ++runs;
    worker = std::this_thread::get_id();
#ifdef __linux__
    policy = ::sched_getscheduler(0);
#endif
    return std::string("found");
  });
  EXPECT_EQ(answer.get(), "found");
  EXPECT_EQ(answer.get(), "found") << "every wait has the one answer";
  EXPECT_EQ(runs.load(), 1);
  EXPECT_NE(worker, std::this_thread::get_id()) << "the work ran beside the caller";
#ifdef __linux__
  EXPECT_EQ(policy, SCHED_IDLE);
  EXPECT_NE(::sched_getscheduler(0), SCHED_IDLE) << "the caller keeps its own class";
#endif
}
