// The world keeps what it derives from the tree (the frame's components, the cameras, the
// drawing order, finds by name, components by type) until the tree changes. Each case changes
// the tree one way between frames or look-ups and checks that the next answer sees it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "support/test_world.h"

using testing_support::TestEngine;

namespace {

class Counter : public engine::Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::string tag;
  int updates = 0;
  void Update(float) override {
    ++updates;
    if (log) log->push_back(tag);
  }
};

class Listener : public engine::Component, public engine::ICameraListener {
 public:
  int preCulls = 0;
  void OnPreCull() override { ++preCulls; }
};

// Deactivates another object in its Update: the change must hold within the same frame.
class Deactivator : public engine::Component {
 public:
  engine::GameObject* target = nullptr;
  void Update(float) override {
    if (target) target->SetActive(false);
  }
};

std::vector<engine::Camera*> Cameras(engine::World& _w) {
  std::vector<engine::Camera*> found;
  engine::FindCameras(_w, found);
  return found;
}

}  // namespace

// One frame first so that every list is made; then each change, then the next frame.
TEST(TreeCaches, TheFrameSeesEveryChangeOfTheTree) {
  struct Case {
    const char* what;
    std::function<void(engine::World&, engine::GameObject& _root, engine::GameObject& _obj, Counter& _counter)> change;
    bool updatesAfter;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](auto&, auto&, auto&, auto&) {}, true},
      {"object deactivated", [](auto&, auto&, engine::GameObject& _o, auto&) { _o.SetActive(false); }, false},
      {"ancestor deactivated", [](auto&, engine::GameObject& _r, auto&, auto&) { _r.SetActive(false); }, false},
      {"component disabled", [](auto&, auto&, auto&, Counter& _c) { _c.SetEnabled(false); }, false},
      {"object destroyed", [](engine::World& _w, auto&, engine::GameObject& _o, auto&) { _w.Destroy(&_o); }, false},
      {"reparented under an inactive object",
       [](engine::World& _w, auto&, engine::GameObject& _o, auto&) {
         engine::GameObject* off = _w.CreateObject("Off");
         off->SetActive(false);
         _o.SetParent(off);
       },
       false},
      {"reparented to the root", [](auto&, auto&, engine::GameObject& _o, auto&) { _o.SetParent(nullptr); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestEngine te;
    engine::GameObject* root = te.world().CreateObject("Root");
    engine::GameObject* obj = root->CreateChild("Obj");
    auto* counter = obj->AddComponent<Counter>();
    te.Frames(1);
    ASSERT_EQ(counter->updates, 1);
    const engine::Weak<Counter> alive(counter);  // before the change: it may free the component
    c.change(te.world(), *root, *obj, *counter);
    te.Frames(1);
    if (!alive) {
      EXPECT_FALSE(c.updatesAfter);
      continue;
    }
    EXPECT_EQ(counter->updates, c.updatesAfter ? 2 : 1);
  }
}

TEST(TreeCaches, ComponentsComeBackAndJoinWhenTheTreeChangesAgain) {
  TestEngine te;
  engine::GameObject* obj = te.world().CreateObject("Obj");
  auto* first = obj->AddComponent<Counter>();
  te.Frames(1);
  obj->SetActive(false);
  te.Frames(1);
  obj->SetActive(true);
  auto* added = obj->AddComponent<Counter>();  // a component added to a running object
  te.Frames(1);
  EXPECT_EQ(first->updates, 2);
  EXPECT_EQ(added->updates, 1);
  first->SetEnabled(false);
  first->SetEnabled(true);  // back as it was: still updated
  te.Frames(1);
  EXPECT_EQ(first->updates, 3);
}

TEST(TreeCaches, UpdateOrderFollowsSiblingChanges) {
  TestEngine te;
  std::vector<std::string> log;
  engine::GameObject* root = te.world().CreateObject("Root");
  engine::GameObject* a = root->CreateChild("A");
  engine::GameObject* b = root->CreateChild("B");
  auto* ca = a->AddComponent<Counter>();
  auto* cb = b->AddComponent<Counter>();
  ca->log = cb->log = &log;
  ca->tag = "a";
  cb->tag = "b";
  te.Frames(1);
  b->SetSiblingIndex(0);
  te.Frames(1);
  root->ReorderChildren({a, b});
  te.Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b", "a", "a", "b"}));
}

TEST(TreeCaches, AChangeDuringTheFrameHoldsForTheRestOfIt) {
  TestEngine te;
  engine::GameObject* first = te.world().CreateObject("First");
  engine::GameObject* second = te.world().CreateObject("Second");
  auto* deactivator = first->AddComponent<Deactivator>();
  auto* counter = second->AddComponent<Counter>();
  te.Frames(1);
  EXPECT_EQ(counter->updates, 1);
  deactivator->target = second;
  te.Frames(1);  // First runs before Second and switches it off in the middle of the frame
  EXPECT_EQ(counter->updates, 1);
  deactivator->target = nullptr;
  second->SetActive(true);
  te.Frames(1);
  EXPECT_EQ(counter->updates, 2);
}

TEST(TreeCaches, CamerasFollowEnablingActivityAdditionAndRemoval) {
  TestEngine te;
  engine::World& w = te.world();
  engine::GameObject* holder = w.CreateObject("Holder");
  engine::GameObject* a = holder->CreateChild("CamA");
  auto* camA = a->AddComponent<engine::Camera>();
  auto* listener = a->AddComponent<Listener>();
  EXPECT_EQ(Cameras(w), (std::vector<engine::Camera*>{camA}));

  engine::GameObject* b = w.CreateObject("CamB");
  auto* camB = b->AddComponent<engine::Camera>();  // added
  EXPECT_EQ(Cameras(w), (std::vector<engine::Camera*>{camA, camB}));
  b->SetSortingOrder(-1);  // drawn first now
  EXPECT_EQ(Cameras(w), (std::vector<engine::Camera*>{camB, camA}));

  camA->SetEnabled(false);  // disabled
  EXPECT_EQ(Cameras(w), (std::vector<engine::Camera*>{camB}));
  te.Frames(1);
  EXPECT_EQ(listener->preCulls, 0);
  camA->SetEnabled(true);
  te.Frames(1);
  EXPECT_EQ(listener->preCulls, 1);

  holder->SetActive(false);  // an ancestor deactivated
  EXPECT_EQ(Cameras(w), (std::vector<engine::Camera*>{camB}));
  holder->SetActive(true);
  a->SetParent(b);  // reparented: found under its new parent
  EXPECT_EQ(Cameras(w), (std::vector<engine::Camera*>{camB, camA}));

  w.Destroy(b);  // removed, with the camera below it
  EXPECT_TRUE(Cameras(w).empty());
}

TEST(TreeCaches, FindSeesNamesActivityCreationAndDestruction) {
  TestEngine te;
  engine::World& w = te.world();
  engine::GameObject* root = w.CreateObject("Root");
  engine::GameObject* late = root->CreateChild("Late");
  EXPECT_EQ(w.Find("Target"), nullptr);  // a miss is kept too, until the tree changes
  engine::GameObject* target = late->CreateChild("Target");
  EXPECT_EQ(w.Find("Target"), target);
  engine::GameObject* earlier = root->CreateChild("Early");
  earlier->SetSiblingIndex(0);
  engine::GameObject* second = earlier->CreateChild("Other");
  second->SetName("Target");  // renamed, and earlier in the tree
  EXPECT_EQ(w.Find("Target"), second);
  EXPECT_EQ(w.Find("Other"), nullptr);
  earlier->SetActive(false);
  EXPECT_EQ(w.Find("Target"), target);
  target->SetParent(earlier);  // moved under the inactive one
  EXPECT_EQ(w.Find("Target"), nullptr);
  earlier->SetActive(true);
  EXPECT_EQ(w.Find("Target"), second);
  w.Destroy(second);
  EXPECT_EQ(w.Find("Target"), target);

  // More names than the finds kept: every answer is still the tree's.
  std::vector<engine::GameObject*> many;
  for (int i = 0; i < 40; ++i) many.push_back(root->CreateChild("N" + std::to_string(i)));
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) EXPECT_EQ(w.Find("N" + std::to_string(i)), many[static_cast<size_t>(i)]);
  }
}

TEST(TreeCaches, ComponentsByTypeTagExactBaseAndSideTypes) {
  TestEngine te;
  engine::GameObject* o = te.world().CreateObject("O");
  auto* counter = o->AddComponent<Counter>();
  auto* image = o->AddComponent<engine::Image>();
  auto* listener = o->AddComponent<Listener>();
  for (int round = 0; round < 2; ++round) {  // the second round answers from what was learnt
    SCOPED_TRACE(round);
    EXPECT_EQ(o->GetComponent<Counter>(), counter);
    EXPECT_EQ(o->GetComponent<engine::Image>(), image);
    EXPECT_EQ(o->GetComponent<engine::Graphic>(), image);  // a base class
    EXPECT_EQ(o->GetComponent<engine::ICameraListener>(), static_cast<engine::ICameraListener*>(listener));  // a side base
    EXPECT_EQ(o->GetComponent<engine::Camera>(), nullptr);
    EXPECT_EQ(o->GetComponents<engine::Component>().size(), 3u);
  }
  // Another object of the same types: the learnt offsets hold for it as well.
  engine::GameObject* p = te.world().CreateObject("P");
  auto* listener2 = p->AddComponent<Listener>();
  EXPECT_EQ(p->GetComponent<engine::ICameraListener>(), static_cast<engine::ICameraListener*>(listener2));
  EXPECT_EQ(p->GetComponent<engine::Graphic>(), nullptr);
}

namespace {

// No Update of its own: once started, the frame passes it over unless a sequence runs on it.
class Quiet : public engine::Component {
 public:
  int starts = 0;
  int steps = 0;
  void Start() override { ++starts; }
  engine::Task Count(int _frames) {
    for (int i = 0; i < _frames; ++i) {
      co_await engine::NextFrame();
      ++steps;
    }
  }
};

}  // namespace

TEST(TreeCaches, AComponentWithoutUpdateStartsAndRunsItsSequencesAndHearsPauses) {
  TestEngine te;
  engine::GameObject* o = te.world().CreateObject("O");
  auto* quiet = o->AddComponent<Quiet>();
  te.Frames(3);
  EXPECT_EQ(quiet->starts, 1);
  quiet->StartCoroutine(quiet->Count(2));  // begun while the frame passes it over
  te.Frames(3);
  EXPECT_EQ(quiet->steps, 2);
  EXPECT_EQ(quiet->RunningCoroutineCount(), 0u);
  struct Pauses : engine::Component {
    int heard = 0;
    void OnApplicationPause(bool) override { ++heard; }
  };
  auto* pauses = o->AddComponent<Pauses>();
  te.Frames(2);
  te.engine().Pause(false);
  te.engine().Resume();
  EXPECT_EQ(pauses->heard, 2);
}
