/*
 * Checks the world that holds the game objects: the order of component notices, searching by name,
 * parents and child order, weak references, scene loading and step sequences. Components defined
 * here write what happens to them into a list owned by the fixture, and the tests compare that
 * list, or the world's own state, after running a chosen number of frames. What is done between
 * frames often takes effect at once, while what is done inside one may wait for its end or for the
 * next, so the places of the Frames calls matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/world.h"
#include "support/test_world.h"

using testing_support::TestEngine;

namespace {

// Points at the running test's list, since the engine calls the components without any way to pass
// it. It is null outside a WorldTest, so the components below that write through it can be used in
// that fixture only.
std::vector<std::string>* s_events = nullptr;

// Writes each notice as its tag and the notice's name. On an active object Awake runs inside
// AddComponent, before the caller can set the tag, so that entry reads ":awake" with nothing in
// front.
class Recorder : public engine::Component {
 public:
  std::string tag;
  void Awake() override { s_events->push_back(tag + ":awake"); }
  void Start() override { s_events->push_back(tag + ":start"); }
  void Update(float) override { s_events->push_back(tag + ":update"); }
  void OnDestroy() override { s_events->push_back(tag + ":destroy"); }
  void OnApplicationPause(bool _p) override { s_events->push_back(tag + (_p ? ":pause" : ":resume")); }
};

// Makes another object during its Update, and destroys a third one.
class Spawner : public engine::Component {
 public:
  engine::GameObject* victim = nullptr;
  void Update(float) override {
    // Update runs every frame; the flag limits the making and the destroying to the first one.
    if (made) return;
    made = true;
    auto* r = world().CreateObject("Spawned")->AddComponent<Recorder>();
    r->tag = "spawned";
    if (victim) world().Destroy(victim);
  }
  bool made = false;
};

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override { s_events = &events; }
  // A test's local TestEngine is gone by now, so the notices sent while it is torn down still find
  // the list.
  void TearDown() override { s_events = nullptr; }
  std::vector<std::string> events;
};

}  // namespace

TEST_F(WorldTest, LifecycleNoticesInOrder) {
  TestEngine te;
  engine::GameObject* o = te.world().CreateObject("A");
  auto* r = o->AddComponent<Recorder>();
  r->tag = "a";
  // Start comes in the first frame, right before that frame's Update, so two frames give one start
  // and two updates.
  te.Frames(2);
  te.engine().Pause(false);
  te.engine().Resume();
  te.world().Destroy(o);  // outside a frame: at once
  EXPECT_EQ(events, (std::vector<std::string>{":awake", "a:start", "a:update", "a:update", "a:pause", "a:resume", "a:destroy"}));
}

TEST_F(WorldTest, InactiveObjectWakesWhenFirstActivated) {
  TestEngine te;
  engine::GameObject* o = te.world().CreateObject("A");
  // Switched off before the component is added, so Awake is held back. By the time it runs the tag
  // is set, and the entry reads "a:awake".
  o->SetActive(false);
  o->AddComponent<Recorder>()->tag = "a";
  te.Frames(1);
  EXPECT_TRUE(events.empty());
  o->SetActive(true);
  te.Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a:awake", "a:start", "a:update"}));
}

TEST_F(WorldTest, ObjectsMadeDuringAFrameRunFromTheNextAndDestructionWaitsForTheEnd) {
  TestEngine te;
  engine::GameObject* victim = te.world().CreateObject("Victim");
  victim->AddComponent<Recorder>()->tag = "victim";
  // Made after the victim, so the victim's Update comes first in the frame.
  auto* spawner = te.world().CreateObject("Spawner")->AddComponent<Spawner>();
  spawner->victim = victim;
  // Drops the victim's own ":awake", so the one expected below can only be the spawned object's.
  events.clear();
  te.Frames(1);
  // The victim updated before the spawner ran; its destruction came at the frame's end. The
  // spawned object woke at once but took no part in the frame.
  EXPECT_EQ(events, (std::vector<std::string>{"victim:start", "victim:update", ":awake", "victim:destroy"}));
  events.clear();
  te.Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"spawned:start", "spawned:update"}));
  EXPECT_EQ(te.world().Find("Victim"), nullptr);
}

TEST_F(WorldTest, FindingByName) {
  TestEngine te;
  engine::GameObject* root = te.world().CreateObject("Root");
  engine::GameObject* a = root->CreateChild("A");
  engine::GameObject* hidden = root->CreateChild("Hidden");
  hidden->SetActive(false);
  engine::GameObject* deep = hidden->CreateChild("Deep");
  engine::GameObject* b = a->CreateChild("B");

  EXPECT_EQ(te.world().Find("B"), b);
  EXPECT_EQ(te.world().Find("Hidden"), nullptr);  // only active objects
  EXPECT_EQ(te.world().Find("Deep"), nullptr);    // an inactive parent hides it
  EXPECT_EQ(root->FindChild("Hidden"), hidden);   // children, inactive included
  EXPECT_EQ(root->FindChild("B"), nullptr);       // direct children only
  EXPECT_EQ(root->FindDescendant("Deep", true), deep);
  EXPECT_EQ(root->FindDescendant("Deep", false), nullptr);
  EXPECT_EQ(root->FindPath("Hidden/Deep"), deep);
  EXPECT_EQ(deep->PathName(), "Root/Hidden/Deep");
  // Deep itself was never switched off; Hidden above it makes it inactive.
  EXPECT_FALSE(deep->activeInHierarchy());
}

// Listed children come first in the listed order; unlisted ones follow in their order; strangers
// and repeats are skipped.
TEST_F(WorldTest, ReorderChildrenPutsTheListedOnesFirst) {
  TestEngine te;
  engine::GameObject* root = te.world().CreateObject("Root");
  engine::GameObject* a = root->CreateChild("A");
  engine::GameObject* b = root->CreateChild("B");
  engine::GameObject* c = root->CreateChild("C");
  engine::GameObject* d = root->CreateChild("D");
  engine::GameObject* stranger = te.world().CreateObject("Stranger");
  // C goes first, the stranger is passed over, A follows and the second C is ignored. B and D then
  // keep their order, giving C, A, B, D.
  root->ReorderChildren({c, stranger, a, c});
  std::vector<std::string> names;
  for (const auto& child : root->children()) names.push_back(child->name());
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B", "D"}));
  EXPECT_EQ(c->GetSiblingIndex(), 0u);
  EXPECT_EQ(d->GetSiblingIndex(), 3u);
  EXPECT_EQ(b->parent(), root);
  EXPECT_EQ(stranger->parent(), nullptr);
}

// A list that names the children in the order they already have (all of them or the first few)
// changes nothing, not even the children's version; any other list does.
TEST_F(WorldTest, ReorderChildrenIntoTheOrderTheyHaveChangesNothing) {
  TestEngine te;
  engine::GameObject* root = te.world().CreateObject("Root");
  engine::GameObject* a = root->CreateChild("A");
  engine::GameObject* b = root->CreateChild("B");
  engine::GameObject* c = root->CreateChild("C");
  struct Case {
    const char* what;
    std::vector<engine::GameObject*> order;
    bool changes;
    std::vector<std::string> after;
  };
  // The cases share one root and run in this order: the fourth leaves B, A, C, and the fifth
  // counts as a change only because of that. In the last the names end up as before, but the
  // list's second entry is not B, so the version still moves.
  const Case cases[] = {
      {"all, in their order", {a, b, c}, false, {"A", "B", "C"}},
      {"the first two", {a, b}, false, {"A", "B", "C"}},
      {"nothing listed", {}, false, {"A", "B", "C"}},
      {"a later one first", {b}, true, {"B", "A", "C"}},
      {"back in the first order", {a, b, c}, true, {"A", "B", "C"}},
      {"the same child twice", {a, a}, true, {"A", "B", "C"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Read anew for each case, as the cases before may have raised it.
    const uint64_t before = root->childrenVersion();
    root->ReorderChildren(k.order);
    EXPECT_EQ(root->childrenVersion() != before, k.changes);
    std::vector<std::string> names;
    for (const auto& child : root->children()) names.push_back(child->name());
    EXPECT_EQ(names, k.after);
  }
}

TEST_F(WorldTest, WeakReferencesGoEmptyWhenTheTargetIsDestroyed) {
  TestEngine te;
  engine::GameObject* o = te.world().CreateObject("A");
  engine::Weak<engine::GameObject> ref(o);
  engine::Weak<Recorder> comp(o->AddComponent<Recorder>());
  EXPECT_EQ(ref.Get(), o);
  te.world().Destroy(o);
  EXPECT_EQ(ref.Get(), nullptr);
  EXPECT_EQ(comp.Get(), nullptr);
  // Stale means that there was a target and it is gone; a reference that never had one is empty
  // but not stale.
  EXPECT_TRUE(ref.IsStale());
  EXPECT_FALSE(engine::Weak<engine::GameObject>().IsStale());
}

TEST_F(WorldTest, ReparentingMovesOwnershipAndRefusesCycles) {
  TestEngine te;
  engine::GameObject* a = te.world().CreateObject("A");
  engine::GameObject* b = te.world().CreateObject("B");
  engine::GameObject* c = a->CreateChild("C");
  c->SetParent(b);
  EXPECT_EQ(c->parent(), b);
  EXPECT_EQ(a->childCount(), 0u);
  engine::ScopedLogCapture capture;
  // C sits under B by now, so this would close a loop. The call is refused with a log line and B
  // stays a root.
  b->SetParent(c);  // under its own child
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_TRUE(capture.Contains("own descendant"));
  // No parent means a root again, in the world's own scene.
  c->SetParent(nullptr);
  EXPECT_EQ(te.world().worldScene().FindRoot("C"), c);
}

TEST_F(WorldTest, SceneLoadAndUnloadCompleteOnALaterFrame) {
  TestEngine te(testing_support::Files{{"scenes/Extra.json", R"({"objects": [{"name": "ExtraRoot"}]})"}});
  bool loaded = false;
  auto op = te.world().LoadSceneAsync("Extra");
  // The listener is added before any frame has run, so the load cannot have finished yet.
  op->OnCompleted([&] { loaded = true; });
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(te.world().Find("ExtraRoot"), nullptr);
  te.Frames(1);
  EXPECT_TRUE(loaded);
  EXPECT_NE(te.world().Find("ExtraRoot"), nullptr);
  // The world's own scene is not among these names; the list holds what was loaded by name.
  EXPECT_EQ(te.world().ContentSceneNames(), (std::vector<std::string>{"Extra"}));

  // Unloading has two steps: the objects can no longer be found from the call on, but the
  // operation is done only after a frame.
  auto unload = te.world().UnloadSceneAsync("Extra");
  EXPECT_EQ(te.world().Find("ExtraRoot"), nullptr);  // no longer found while it unloads
  EXPECT_FALSE(unload->isDone());
  te.Frames(1);
  EXPECT_TRUE(unload->isDone());
  EXPECT_TRUE(te.world().ContentSceneNames().empty());
}

// The preferences are written at every scene change but not for the run's first scene, whose
// values were read at the start.
TEST_F(WorldTest, ThePreferencesAreWrittenAtSceneChangesAfterTheFirstScene) {
  TestEngine te(testing_support::Files{{"scenes/Extra.json", R"({"objects": [{"name": "ExtraRoot"}]})"},
                                      {"scenes/Other.json", R"({"objects": [{"name": "OtherRoot"}]})"}});
  const std::string prefs = te.save().path() + "/prefs.json";
  // Set before the first scene is loaded, so there is a value to save and a missing file really
  // shows that nothing was written.
  te.engine().prefs().SetInt("visits", 1);
  (void)te.world().LoadSceneAsync("Extra");
  te.Frames(2);
  ASSERT_NE(te.world().Find("ExtraRoot"), nullptr);
  EXPECT_FALSE(engine::FileExists(prefs)) << "the first scene writes nothing";

  (void)te.world().UnloadSceneAsync("Extra");
  (void)te.world().LoadSceneAsync("Other");
  te.Frames(2);
  ASSERT_NE(te.world().Find("OtherRoot"), nullptr);
  ASSERT_TRUE(engine::FileExists(prefs)) << "a change of scene is written";
  // A separate object, so the value can only have come from the file.
  engine::Preferences read;
  read.Load(prefs);
  EXPECT_EQ(read.GetInt("visits"), 1);
}

TEST_F(WorldTest, FailedSceneLoadReportsTheFile) {
  TestEngine te;
  engine::ScopedLogCapture capture;
  // The engine has no such scene file. The failure still completes the operation, so code waiting
  // on isDone does not hang and has to look at failed as well.
  auto op = te.world().LoadSceneAsync("Missing");
  te.Frames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_TRUE(op->failed());
  EXPECT_NE(op->error().find("Missing.json"), std::string::npos) << op->error();
  EXPECT_TRUE(capture.Contains("scene 'Missing' could not be loaded"));
}

TEST_F(WorldTest, DrawOrderFollowsSortingOrderThenScene) {
  TestEngine te;
  engine::GameObject* top = te.world().CreateObject("Top");
  // Made first but sorted last: 10 outranks the default of the other two, which keep the order
  // they were made in.
  top->SetSortingOrder(10);
  engine::GameObject* first = te.world().CreateObject("First");
  engine::GameObject* second = te.world().CreateObject("Second");
  EXPECT_EQ(te.world().RootsInDrawOrder(), (std::vector<engine::GameObject*>{first, second, top}));
}

TEST_F(WorldTest, ChosenLeaveCountsEvenWhenAlreadyPaused) {
  TestEngine te;
  te.engine().Pause(false);  // hidden by the system first
  // The engine is already paused, so this call changes nothing but the reason, and that must still
  // be recorded.
  te.engine().Pause(true);   // then minimised: the player's choice
  EXPECT_TRUE(te.engine().isUserLeave());
  te.engine().Resume();
  EXPECT_FALSE(te.engine().isPaused());
  te.engine().clearUserLeave();
  EXPECT_FALSE(te.engine().isUserLeave());
}

// ---- step sequences of no component

namespace {

// Marks the events list when its sequence's frame is destroyed.
struct EndMark {
  std::vector<std::string>* events;
  std::string tag;
  ~EndMark() { events->push_back(tag + ":ended"); }
};

// Writes a number, then waits, once for each of _frames. The last wait comes after the last
// number, so with 2 it writes 0 at the start and 1 at the first resume, and ends at the second.
// The tag is taken by value so that the sequence keeps its own copy across the waits.
engine::Task CountFrames(std::vector<std::string>* _events, std::string _tag, int _frames) {
  EndMark mark{_events, _tag};
  for (int i = 0; i < _frames; ++i) {
    _events->push_back(_tag + ":" + std::to_string(i));
    co_await engine::NextFrame();
  }
}

engine::Task ThrowAfterOneFrame() {
  // Waiting first puts the throw into a later frame's resume instead of the StartTask call.
  co_await engine::NextFrame();
  throw std::runtime_error("the kettle boiled dry");
}

// A component sequence beside the world's, to see which resumes first.
class Stepper : public engine::Component {
 public:
  // With 100 steps it is still running whenever a test here looks.
  void Start() override { StartCoroutine(CountFrames(s_events, "component", 100)); }
};

// Starts a world sequence from inside its own Update.
class TaskStarter : public engine::Component {
 public:
  std::shared_ptr<const engine::TaskStatus> status;
  void Update(float) override {
    // The kept status doubles as the mark that the sequence was begun, so later Updates start no
    // second one.
    if (!status) status = world().StartTask(CountFrames(s_events, "late", 2));
  }
};

}  // namespace

TEST_F(WorldTest, WorldSequencesBeginAtOnceAndResumeAfterTheComponentsOnes) {
  TestEngine te;
  te.world().CreateObject("S")->AddComponent<Stepper>();
  te.Frames(1);  // the component's sequence begins in its Start (and is resumed in that frame)
  events.clear();
  auto status = te.world().StartTask(CountFrames(&events, "world", 2));
  EXPECT_EQ(events, std::vector<std::string>{"world:0"}) << "begun at once";
  EXPECT_FALSE(status->done);
  EXPECT_EQ(te.world().runningTaskCount(), 1u);
  te.Frames(1);
  // The component's sequence wrote 0 and 1 in the first frame, so it goes on with 2, ahead of the
  // world's.
  EXPECT_EQ(events, (std::vector<std::string>{"world:0", "component:2", "world:1"}));
  EXPECT_FALSE(status->done);
  te.Frames(1);
  // The second resume leaves the loop, and the mark is written as the sequence's locals go.
  EXPECT_EQ(events.back(), "world:ended");
  EXPECT_TRUE(status->done);
  EXPECT_EQ(te.world().runningTaskCount(), 0u);
}

TEST_F(WorldTest, AWorldSequenceBegunInAFrameWaitsForTheNextToResume) {
  TestEngine te;
  auto* starter = te.world().CreateObject("S")->AddComponent<TaskStarter>();
  te.Frames(1);
  // Only the first step, though the frame went on after the Update that began it. The second frame
  // brings the next number and the third the end.
  EXPECT_EQ(events, std::vector<std::string>{"late:0"});
  te.Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"late:0", "late:1"}));
  te.Frames(1);
  EXPECT_TRUE(starter->status->done);
}

TEST_F(WorldTest, AFailingWorldSequenceIsLoggedAndDone) {
  TestEngine te;
  engine::ScopedLogCapture log;
  auto status = te.world().StartTask(ThrowAfterOneFrame());
  EXPECT_FALSE(status->done);
  // The exception must not come out of the frame: the world catches it, logs its text and drops
  // the sequence.
  te.Frames(1);
  EXPECT_TRUE(status->done);
  EXPECT_EQ(te.world().runningTaskCount(), 0u);
  EXPECT_TRUE(log.Contains("step sequence on the world failed: the kettle boiled dry")) << log.text();
}

TEST_F(WorldTest, WorldSequencesEndWithTheWorld) {
  // Declared outside the block so that the status can still be read once the engine and its world
  // are gone.
  std::shared_ptr<const engine::TaskStatus> status;
  {
    TestEngine te;
    status = te.world().StartTask(CountFrames(&events, "world", 100));
    te.Frames(2);
    EXPECT_FALSE(status->done);
  }
  // Nowhere near its 100 steps, the sequence counts as done, and its suspended frame was
  // destroyed, not leaked, as the mark shows.
  EXPECT_TRUE(status->done);
  EXPECT_EQ(events.back(), "world:ended");
}
