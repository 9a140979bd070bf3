/*
 * Tests sequences written as coroutines, first stepped by hand, then run by a world on a
 * component. Begin runs a task up to its first wait, and each Step resumes it for one frame and
 * returns whether it is still unfinished. A task awaited by another runs inside it, so only the
 * outer one is stepped.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/log.h"
#include "engine/task.h"
#include "engine/world.h"
#include "support/test_world.h"

using engine::Task;

namespace {

// Logs before each wait and -1 after the last, so a count of 3 takes Begin and three Steps to end.
// The coroutine keeps a reference to the vector, which must outlive the task.
Task CountFrames(std::vector<int>& _log, int _n) {
  for (int i = 0; i < _n; ++i) {
    _log.push_back(i);
    co_await engine::NextFrame();
  }
  _log.push_back(-1);
}

Task Nested(std::vector<int>& _log) {
  _log.push_back(100);
  co_await CountFrames(_log, 2);
  _log.push_back(200);
}

Task Throws(std::vector<int>& _log) {
  _log.push_back(1);
  co_await engine::NextFrame();
  throw std::runtime_error("boom");
}

Task ThrowsNested(std::vector<int>& _log) {
  co_await Throws(_log);
  _log.push_back(999);  // never reached: the failed child ends the chain
}

}  // namespace

TEST(Task, RunsToFirstSuspensionThenOneStepPerFrame) {
  std::vector<int> log;
  Task t = CountFrames(log, 3);
  EXPECT_TRUE(log.empty());  // made suspended
  EXPECT_TRUE(t.Begin());
  EXPECT_EQ(log, (std::vector<int>{0}));
  EXPECT_TRUE(t.Step(0.016f));
  EXPECT_EQ(log, (std::vector<int>{0, 1}));
  EXPECT_TRUE(t.Step(0.016f));
  EXPECT_FALSE(t.Step(0.016f));
  EXPECT_EQ(log, (std::vector<int>{0, 1, 2, -1}));
  EXPECT_TRUE(t.done());
  EXPECT_FALSE(t.Step(0.016f));
}

TEST(Task, NestedSequenceRunsInsideItsParent) {
  std::vector<int> log;
  Task t = Nested(log);
  t.Begin();
  EXPECT_EQ(log, (std::vector<int>{100, 0}));
  t.Step(0.0f);
  EXPECT_EQ(log, (std::vector<int>{100, 0, 1}));
  EXPECT_FALSE(t.Step(0.0f));
  // The child's end resumes the parent in the same frame.
  EXPECT_EQ(log, (std::vector<int>{100, 0, 1, -1, 200}));
}

TEST(Task, WaitSecondsCountsGameTime) {
  int stage = 0;
  // The state comes in as a parameter because parameters are kept in the coroutine's frame, while
  // a lambda's captures stay in the lambda object.
  auto seq = [](int& _stage) -> Task {
    co_await engine::WaitSeconds(0.5f);
    _stage = 1;
  };
  Task t = seq(stage);
  t.Begin();
  int frames = 0;
  // The cap of 100 frames makes a wait that does not end fail the test instead of hanging it.
  while (stage == 0 && frames < 100) {
    t.Step(0.1f);
    ++frames;
  }
  EXPECT_EQ(frames, 5);  // 0.1 s a frame: the fifth frame reaches 0.5 s
}

TEST(Task, WaitUntilChecksOncePerFrame) {
  bool flag = false;
  int checks = 0;
  bool done = false;
  auto seq = [](bool& _flag, int& _checks, bool& _done) -> Task {
    co_await engine::WaitUntil([&] {
      ++_checks;
      return _flag;
    });
    _done = true;
  };
  Task t = seq(flag, checks, done);
  t.Begin();
  EXPECT_EQ(checks, 1);  // a condition already true would not suspend at all
  t.Step(0.0f);
  t.Step(0.0f);
  EXPECT_EQ(checks, 3);
  EXPECT_FALSE(done);
  flag = true;
  EXPECT_FALSE(t.Step(0.0f));
  EXPECT_TRUE(done);
}

TEST(Task, ExceptionEndsTheWholeChain) {
  std::vector<int> log;
  Task t = ThrowsNested(log);
  t.Begin();
  // The child throws after its wait, inside this Step. The exception does not leave Step but is
  // kept as the outer task's error.
  EXPECT_FALSE(t.Step(0.0f));
  EXPECT_TRUE(t.error() != nullptr);
  EXPECT_EQ(log, (std::vector<int>{1}));
}

TEST(Task, DestroyingTheTaskEndsItAndItsChildren) {
  // A local of this type in a coroutine counts it as alive until its frame is destroyed. The child
  // loops forever, so only destruction can bring the count back to 0.
  struct Probe {
    int* alive;
    explicit Probe(int* _a) : alive(_a) { ++*alive; }
    ~Probe() { --*alive; }
  };
  int alive = 0;
  auto child = [](int* _alive) -> Task {
    Probe p(_alive);
    for (;;) co_await engine::NextFrame();
  };
  // The child lambda is a capture, read from this lambda object when the body runs, so the object
  // must still exist then.
  auto parent = [child](int* _alive) -> Task {
    Probe p(_alive);
    co_await child(_alive);
  };
  {
    Task t = parent(&alive);
    t.Begin();
    EXPECT_EQ(alive, 2);
  }
  EXPECT_EQ(alive, 0);
}

// Sequences on components: resumed by the world, paused with their object, ended with it.
namespace {

class Stepper : public engine::Component {
 public:
  int steps = 0;
  Task Run() {
    for (;;) {
      ++steps;
      co_await engine::NextFrame();
    }
  }
};

}  // namespace

TEST(Task, ComponentSequencesFollowTheirObject) {
  testing_support::TestEngine te;
  engine::GameObject* o = te.world().CreateObject("Runner");
  auto* s = o->AddComponent<Stepper>();
  s->StartCoroutine(s->Run());
  EXPECT_EQ(s->steps, 1);
  te.Frames(3);
  EXPECT_EQ(s->steps, 4);
  o->SetActive(false);
  te.Frames(3);
  EXPECT_EQ(s->steps, 4);  // inactive objects do not run their sequences
  // The sequence goes on from where it stopped: one frame makes 5, and the three frames missed are
  // not made up.
  o->SetActive(true);
  te.Frames(1);
  EXPECT_EQ(s->steps, 5);
  te.world().Destroy(o);
  te.Frames(1);
  EXPECT_EQ(te.world().Find("Runner"), nullptr);
}

TEST(Task, FailingComponentSequenceIsLoggedAndDropped) {
  testing_support::TestEngine te;
  engine::GameObject* o = te.world().CreateObject("Runner");
  auto* s = o->AddComponent<Stepper>();
  std::vector<int> log;
  engine::ScopedLogCapture capture;
  // Runs to its first wait here; the throw comes in the first of the two frames and must not
  // escape from Frames.
  s->StartCoroutine(Throws(log));
  te.Frames(2);
  EXPECT_TRUE(capture.Contains("boom"));
  EXPECT_EQ(s->RunningCoroutineCount(), 0u);
}
