// The world keeps what it derives from the tree (the frame's components, the cameras, the
// drawing order, finds by name, components by type) until the tree changes. Each case changes
// the tree one way between frames or look-ups and checks that the next answer sees it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/draw_list.h"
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
  // By place among the components, each answer is the component's own As and dynamic_cast's;
  // asked first of a type that met none of these targets yet (Text) and in another order.
  auto* text = p->AddComponent<engine::Text>();
  for (engine::GameObject* obj : {p, o}) {
    for (size_t i = 0; i < obj->components().size(); ++i) {
      engine::Component* c = obj->components()[i].get();
      SCOPED_TRACE(i);
      EXPECT_EQ(obj->ComponentAs<engine::ICameraListener>(i), dynamic_cast<engine::ICameraListener*>(c));
      EXPECT_EQ(obj->ComponentAs<engine::Text>(i), dynamic_cast<engine::Text*>(c));
      EXPECT_EQ(obj->ComponentAs<engine::Graphic>(i), dynamic_cast<engine::Graphic*>(c));
      EXPECT_EQ(obj->ComponentAs<Counter>(i), dynamic_cast<Counter*>(c));
      EXPECT_EQ(obj->ComponentAs<engine::Graphic>(i), c->As<engine::Graphic>());
    }
  }
  EXPECT_EQ(p->GetComponent<engine::Graphic>(), text);
}

// The frame runs its kept list of components without asking each whether it still exists while
// the tree is as listed: a component's end, however it comes, changes the tree.
TEST(TreeCaches, AComponentsEndChangesTheTree) {
  TestEngine te;
  engine::World& w = te.world();
  auto loose = std::make_unique<engine::GameObject>("Loose");
  loose->AddComponent<Counter>();
  const uint64_t before = w.treeVersion();
  loose.reset();
  EXPECT_NE(w.treeVersion(), before);

  // Destroyed between frames: the next frame runs only the components that are left.
  engine::GameObject* a = w.CreateObject("A");
  engine::GameObject* b = w.CreateObject("B");
  auto* kept = a->AddComponent<Counter>();
  b->AddComponent<Counter>();
  w.Frame(0.0f);
  w.Destroy(b);
  w.Frame(0.0f);
  w.Frame(0.0f);
  EXPECT_EQ(kept->updates, 3);
}

namespace {

// Looks for the object's other components while it is destroyed.
class Lookout : public engine::Component {
 public:
  std::vector<const engine::Image*>* seen = nullptr;
  ~Lookout() override {
    if (seen) seen->push_back(gameObject().GetComponent<engine::Image>());
  }
};

}  // namespace

// Components go in reverse order of attachment; one going finds those still there by type, and
// none that went before it.
TEST(TreeCaches, AComponentGoingFindsTheComponentsStillThere) {
  std::vector<const engine::Image*> seen;
  engine::Image* image = nullptr;
  {
    TestEngine te;
    engine::GameObject* o = te.world().CreateObject("O");
    o->AddComponent<Lookout>()->seen = &seen;
    image = o->AddComponent<engine::Image>();
    o->AddComponent<Lookout>()->seen = &seen;
    o->AddComponent<engine::Image>();
    o->AddComponent<Lookout>()->seen = &seen;
    (void)image;
    te.world().Destroy(o);
    te.world().Frame(0.0f);
    ASSERT_EQ(seen.size(), 3u);
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], image) << "the last: both images still there, the first found";
  EXPECT_EQ(seen[1], image);
  EXPECT_EQ(seen[2], nullptr) << "the first: both images gone";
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

namespace {

// A parent of `_count` inactive children "c0".."cN", each with an update counter logging its
// name and an image whose sprite name is its name.
engine::GameObject* MakeRow(engine::World& _w, size_t _count, std::vector<std::string>& _log) {
  engine::GameObject* parent = _w.CreateObject("Row");
  for (size_t i = 0; i < _count; ++i) {
    const std::string name = "c" + std::to_string(i);
    engine::GameObject* child = parent->CreateChild(name);
    child->transform().size = {10.0f, 10.0f};
    child->SetActive(false);
    auto* counter = child->AddComponent<Counter>();
    counter->log = &_log;
    counter->tag = name;
    child->AddComponent<engine::Image>()->m_sprite = name;
  }
  return parent;
}

std::vector<std::string> Names(const std::vector<engine::GameObject*>& _objects) {
  std::vector<std::string> names;
  for (const engine::GameObject* o : _objects) names.push_back(o->name());
  return names;
}

std::vector<std::string> DrawnSprites(engine::World& _w) {
  engine::DrawList list;
  engine::BuildDrawList(_w, list);
  std::vector<std::string> sprites;
  for (const auto& c : list.commands) {
    if (c.kind == engine::DrawCommand::Kind::IMAGE) sprites.push_back(c.sprite);
  }
  return sprites;
}

}  // namespace

// Children turned on and off, one at a time and in any order, join and leave the kept list of
// active children at their sibling place; the frame's walk and the draw list see exactly those.
TEST(TreeCaches, ChildrenTurnedOnAndOffJoinAndLeaveTheFrameAndTheDrawing) {
  using Names_ = std::vector<std::string>;
  struct Step {
    const char* what;
    std::function<void(engine::World&, engine::GameObject& _row)> change;
    Names_ active;
  };
  const auto on = [](std::initializer_list<size_t> _which, bool _active) {
    std::vector<size_t> which(_which);
    return [which, _active](engine::World&, engine::GameObject& _row) {
      for (size_t i : which) _row.GetChild(i)->SetActive(_active);
    };
  };
  const std::vector<Step> steps = {
      {"nothing on", [](auto&, auto&) {}, {}},
      {"one in the middle", on({5}, true), {"c5"}},
      {"before and after it, the later first", on({8, 2}, true), {"c2", "c5", "c8"}},
      {"the first and the last", on({0, 9}, true), {"c0", "c2", "c5", "c8", "c9"}},
      {"one turned off", on({5}, false), {"c0", "c2", "c8", "c9"}},
      {"one turned on twice, and the first", on({5, 5, 0}, true), {"c0", "c2", "c5", "c8", "c9"}},
      {"off again", on({0, 9}, false), {"c2", "c5", "c8"}},
      {"siblings reordered",
       [](auto&, engine::GameObject& _row) { _row.ReorderChildren({_row.GetChild(8), _row.GetChild(7)}); },
       {"c8", "c2", "c5"}},
      {"on after the reorder (c7 is now second)", on({1}, true), {"c8", "c7", "c2", "c5"}},
      {"a child made active", [](auto&, engine::GameObject& _row) { _row.CreateChild("new"); }, {"c8", "c7", "c2", "c5", "new"}},
      {"a child destroyed", [](engine::World& _w, engine::GameObject& _row) { _w.Destroy(_row.GetChild(0)); }, {"c7", "c2", "c5", "new"}},
      {"a child moved away",
       [](engine::World& _w, engine::GameObject& _row) {
         engine::GameObject* off = _w.CreateObject("Off");
         off->SetActive(false);
         _row.GetChild(0)->SetParent(off);
       },
       {"c2", "c5", "new"}},
  };
  TestEngine te;
  std::vector<std::string> log;
  engine::GameObject* row = MakeRow(te.world(), 10, log);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(te.world(), *row);
    EXPECT_EQ(Names(row->activeChildren()), s.active);
    log.clear();
    te.Frames(1);
    Names_ expectedLog;
    for (const std::string& n : s.active) {
      if (n != "new") expectedLog.push_back(n);
    }
    EXPECT_EQ(log, expectedLog) << "updated in the frame";
    EXPECT_EQ(DrawnSprites(te.world()), expectedLog) << "drawn";
  }
}

// Children with a depth are drawn farthest first in the places such children hold; inactive
// ones, deep or flat, change nothing of the order of the active ones.
TEST(TreeCaches, InactiveChildrenWithADepthLeaveTheDrawingOrderAsItWas) {
  TestEngine te;
  std::vector<std::string> log;
  engine::GameObject* row = MakeRow(te.world(), 4, log);
  row->GetChild(0)->transform().position.z = 2.0f;  // stays off
  row->GetChild(1)->SetActive(true);
  row->GetChild(2)->SetActive(true);
  EXPECT_EQ(DrawnSprites(te.world()), (std::vector<std::string>{"c1", "c2"})) << "flat children in sibling order";
  row->GetChild(1)->transform().position.z = 1.0f;
  row->GetChild(3)->transform().position.z = 3.0f;
  row->GetChild(3)->SetActive(true);
  // The deep children c0, c1, c3 hold places 0, 1, 3, filled farthest first: c3, c0, c1; c0 is off.
  EXPECT_EQ(DrawnSprites(te.world()), (std::vector<std::string>{"c3", "c2", "c1"}));
  std::vector<engine::GameObject*> ordered;
  engine::ActiveChildrenInDrawOrder(*row, ordered);
  EXPECT_EQ(Names(ordered), (std::vector<std::string>{"c3", "c2", "c1"})) << "touches search the same order";
}
