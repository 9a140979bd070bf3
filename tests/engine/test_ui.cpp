/*
 * Checks the UI layer from the outside: where objects land on the screen, which of them a touch
 * hits, and how buttons, toggles and sliders answer it. Each test builds objects in the world of a
 * fresh TestEngine, feeds finger events into its input and runs frames so that they are handled
 * before the result is read. The numbers rest on a 720 by 1280 screen: a root object's position is
 * an offset from the centre {360, 640}, so a root at 0, 0 is hit there.
 */
#include <gtest/gtest.h>

#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "support/test_world.h"

using engine::GameObject;
using engine::Vec2;
using testing_support::TestEngine;

namespace {

// The Image is what makes the object catch raycasts and appear in the draw list. With a parent, _w
// goes unused and the position counts from the parent's centre; without one, the object becomes a
// root of _w.
GameObject* Box(engine::World& _w, GameObject* _parent, const char* _name, float _x, float _y, float _wd, float _h) {
  GameObject* o = _parent ? _parent->CreateChild(_name) : _w.CreateObject(_name);
  o->transform().position = {_x, _y, 0};
  o->transform().size = {_wd, _h};
  o->AddComponent<engine::Image>();
  return o;
}

// Press and release get a frame each, so the press is handled while the finger is still down. The
// release takes no position: it happens where the finger was last.
void Tap(TestEngine& _te, Vec2 _p) {
  _te.engine().input().FingerDown(0, _p);
  _te.Frames(1);
  _te.engine().input().FingerUp(0);
  _te.Frames(1);
}

}  // namespace

TEST(Ui, ScreenRectFollowsParentsOffsetScaleAndStretch) {
  TestEngine te;
  GameObject* root = te.world().CreateObject("Root");
  root->transform().size = {200, 100};
  root->transform().position = {10, -20, 0};
  root->transform().scale = {2, 2};
  GameObject* child = root->CreateChild("Child");
  child->transform().size = {10, 10};
  child->transform().position = {5, 5, 0};
  GameObject* fill = root->CreateChild("Fill");
  fill->transform().stretch = true;

  // The centre is 360 + 10 by 640 - 20. The scale doubles 200 by 100 to 400 by 200, and the rect
  // begins half of that to the left and above.
  EXPECT_EQ(engine::ScreenRect(*root), (engine::Rect{370 - 200, 620 - 100, 400, 200}));
  // The parent's scale applies to the child's offset as well as to its size: 5 becomes 10, which
  // puts the centre at {380, 630}, and 10 by 10 becomes 20 by 20.
  EXPECT_EQ(engine::ScreenRect(*child), (engine::Rect{370 + 10 - 10, 620 + 10 - 10, 20, 20}));
  EXPECT_EQ(engine::ScreenRect(*fill), engine::ScreenRect(*root));
}

TEST(Ui, RaycastTakesTheTopmostCatcher) {
  TestEngine te;
  engine::World& w = te.world();
  GameObject* low = Box(w, nullptr, "Low", 0, 0, 200, 200);
  GameObject* lowChild = Box(w, low, "LowChild", 0, 0, 50, 50);
  GameObject* high = Box(w, nullptr, "High", 150, 0, 200, 200);
  const Vec2 centre{360, 640};
  // Low covers x from 260 to 460 and High from 410 to 610, so 440 lies in both, and it misses
  // LowChild, which ends at 385.
  const Vec2 overlap{360 + 80, 640};
  EXPECT_EQ(engine::EventSystem::Raycast(w, centre), lowChild);  // children draw over parents
  EXPECT_EQ(engine::EventSystem::Raycast(w, overlap), high);     // later roots draw on top
  high->SetSortingOrder(-1);
  EXPECT_EQ(engine::EventSystem::Raycast(w, overlap), low);  // unless they sort below
  lowChild->SetActive(false);
  EXPECT_EQ(engine::EventSystem::Raycast(w, centre), low);  // inactive ones catch nothing
  low->GetComponent<engine::Image>()->m_raycastTarget = false;
  EXPECT_EQ(engine::EventSystem::Raycast(w, centre), nullptr);
  low->GetComponent<engine::Image>()->m_raycastTarget = true;
  auto* group = high->AddComponent<engine::CanvasGroup>();
  // High goes back on top, so Low can win at the overlap only because the group stops High from
  // catching.
  high->SetSortingOrder(5);
  group->m_blocksRaycasts = false;
  EXPECT_EQ(engine::EventSystem::Raycast(w, overlap), low);  // a group that lets touches through
}

// A nested object with its own sorting draws and catches touches at that place among the
// roots (under a higher root, over a lower one), and still fades with the groups above it.
TEST(Ui, OverrideSortingPlacesANestedObjectAmongTheRoots) {
  TestEngine te;
  engine::World& w = te.world();
  GameObject* canvas = Box(w, nullptr, "Canvas", 0, 0, 720, 1280);
  canvas->SetSortingOrder(20);
  // The canvas fills the screen at order 20, so its own image would otherwise catch the touches
  // meant for the model and the cover.
  canvas->GetComponent<engine::Image>()->m_raycastTarget = false;
  auto* group = canvas->AddComponent<engine::CanvasGroup>();
  group->m_alpha = 0.5f;
  GameObject* cover = Box(w, canvas, "Cover", 0, 0, 720, 1280);
  cover->SetOverrideSorting(true);
  cover->SetSortingOrder(5);
  GameObject* model = Box(w, nullptr, "Model", 0, 0, 100, 100);
  model->SetSortingOrder(10);
  // Without a sorting of its own the button belongs to the canvas's place, 20, and so lies above
  // the model.
  GameObject* button = Box(w, canvas, "Button", 200, 200, 100, 100);

  const std::vector<GameObject*> order = w.RootsInDrawOrder();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], cover);
  EXPECT_EQ(order[1], model);
  EXPECT_EQ(order[2], canvas);

  EXPECT_EQ(engine::EventSystem::Raycast(w, {360, 640}), model);   // the model lies over the cover
  EXPECT_EQ(engine::EventSystem::Raycast(w, {560, 840}), button);  // the canvas over both
  EXPECT_EQ(engine::EventSystem::Raycast(w, {50, 50}), cover);     // searched once, at its own place

  engine::DrawList list;
  engine::BuildDrawList(w, list);
  ASSERT_EQ(list.commands.size(), 4u);  // cover, model, canvas, button: the cover once only
  // The cover is drawn first, apart from its canvas, yet keeps the 0.5 of the canvas's group; the
  // model is under no group and stays at 1.
  EXPECT_FLOAT_EQ(list.commands[0].color.a, 0.5f);
  EXPECT_FLOAT_EQ(list.commands[1].color.a, 1.0f);

  cover->SetActive(false);
  EXPECT_EQ(w.RootsInDrawOrder().size(), 2u);
  canvas->SetActive(false);
  cover->SetActive(true);
  // Two again, though the canvas is now inactive: a root keeps its place in the list, while the
  // nested cover drops out with its parent.
  EXPECT_EQ(w.RootsInDrawOrder().size(), 2u);  // hidden with its parent
}

TEST(Ui, ButtonClicksOnReleaseOverItselfOnly) {
  TestEngine te;
  GameObject* b = Box(te.world(), nullptr, "B", 0, 0, 100, 100);
  auto* button = b->AddComponent<engine::Button>();
  int clicks = 0;
  button->m_onClick.AddListener([&] { ++clicks; });

  Tap(te, {360, 640});
  EXPECT_EQ(clicks, 1);

  // Pressed on the button, released outside it: no click.
  te.engine().input().FingerDown(0, {360, 640});
  te.Frames(1);
  EXPECT_TRUE(button->isPressed());
  // The button spans 310 to 410 across, so x 10 is well outside. Move and release come without a
  // frame between them, so the release has to be judged at the new place.
  te.engine().input().FingerMove(0, {10, 10});
  te.engine().input().FingerUp(0);
  te.Frames(2);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->isPressed());

  button->m_interactable = false;
  Tap(te, {360, 640});
  EXPECT_EQ(clicks, 1);
  // Switched back on so that the group's flag alone has to stop the next click.
  button->m_interactable = true;
  b->AddComponent<engine::CanvasGroup>()->m_interactable = false;
  Tap(te, {360, 640});
  EXPECT_EQ(clicks, 1);
}

TEST(Ui, ChildGraphicPassesThePressToItsButton) {
  TestEngine te;
  GameObject* b = Box(te.world(), nullptr, "B", 0, 0, 100, 100);
  // The label covers the button's centre and takes the raycast there, but has no Button itself, so
  // the press must reach the one on its parent.
  Box(te.world(), b, "Label", 0, 0, 80, 40);
  int clicks = 0;
  b->AddComponent<engine::Button>()->m_onClick.AddListener([&] { ++clicks; });
  Tap(te, {360, 640});
  EXPECT_EQ(clicks, 1);
}

TEST(Ui, FullScreenMaskSwallowsTouches) {
  TestEngine te;
  GameObject* b = Box(te.world(), nullptr, "B", 0, 0, 100, 100);
  int clicks = 0;
  b->AddComponent<engine::Button>()->m_onClick.AddListener([&] { ++clicks; });
  GameObject* mask = te.world().CreateObject("Mask");
  mask->SetSortingOrder(300);
  // For a root, stretching means filling the screen, so the mask needs no size.
  mask->transform().stretch = true;
  mask->AddComponent<engine::Image>();
  Tap(te, {360, 640});
  EXPECT_EQ(clicks, 0);
  mask->SetActive(false);
  Tap(te, {360, 640});
  EXPECT_EQ(clicks, 1);
}

TEST(Ui, ToggleFlipsAndNotifies) {
  TestEngine te;
  GameObject* t = Box(te.world(), nullptr, "T", 0, 0, 100, 100);
  GameObject* check = t->CreateChild("Check");
  auto* toggle = t->AddComponent<engine::Toggle>();
  toggle->m_graphic = check;
  std::vector<bool> seen;
  toggle->m_onValueChanged.AddListener([&](bool _on) { seen.push_back(_on); });
  Tap(te, {360, 640});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(check->activeSelf());
  // The check mark follows the value even when the listeners are not told.
  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(check->activeSelf());
  toggle->SetIsOn(false);  // no change, no notice
  Tap(te, {360, 640});
  // One notice for each tap; both calls in between add none.
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));
}

// The handle (40 wide) sticks out 20 px past either end of a 240 px track of 24 steps, 10 px each.
TEST(Ui, SliderHandleTakesAPressAnywhereOnItAndFollowsTheFingerFromThere) {
  struct Case {
    const char* name;
    float value;       // before the press
    float pressDx;     // from the handle's centre
    float dragDx;      // then moved by this much
    float afterPress;  // the value once pressed
    float afterDrag;
  };
  // In the second case the press is at 240 - 19 = 221, off the track but on the handle. Moving 35
  // px is 3.5 steps, which rounds to 4. In the fourth, a press at 375 would read as 13.5 steps if
  // the handle jumped to the finger; it must stay at 12.
  const Case cases[] = {
      {"outer half at the start", 0, -15, 100, 0, 10},
      {"outer edge at the start", 0, -19, 35, 0, 4},
      {"outer half at the end", 24, 15, -60, 24, 18},
      {"off centre in the middle", 12, 15, 0, 12, 12},
      {"off centre, dragged past the end", 12, -12, 400, 12, 24},
  };
  for (const Case& c : cases) {
    TestEngine te;
    GameObject* s = Box(te.world(), nullptr, "S", 0, 0, 240, 40);
    GameObject* handle = Box(te.world(), s, "Handle", 0, 0, 40, 40);
    auto* slider = s->AddComponent<engine::Slider>();
    slider->m_maxValue = 24;
    slider->m_wholeNumbers = true;
    slider->m_handleRect = handle;
    // The handle was made at the track's centre. It has to be moved to the value's place before
    // the press, or the presses beyond the ends would hit nothing.
    slider->SetValueWithoutNotify(c.value);
    const float handleX = 360 - 120 + c.value * 10;
    te.engine().input().FingerDown(0, {handleX + c.pressDx, 640});
    te.Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), c.afterPress) << c.name;
    // The finger also moves 12 px in y, which must not change the value.
    te.engine().input().FingerMove(0, {handleX + c.pressDx + c.dragDx, 652});
    te.Frames(1);
    te.engine().input().FingerUp(0);
    te.Frames(1);
    EXPECT_FLOAT_EQ(slider->value(), c.afterDrag) << c.name;
  }
}

TEST(Ui, SliderFollowsTheFingerInWholeSteps) {
  TestEngine te;
  GameObject* s = Box(te.world(), nullptr, "S", 0, 0, 240, 40);
  auto* slider = s->AddComponent<engine::Slider>();
  slider->m_minValue = 0;
  slider->m_maxValue = 24;
  slider->m_wholeNumbers = true;
  std::vector<float> seen;
  slider->m_onValueChanged.AddListener([&](float _v) { seen.push_back(_v); });
  // The track is 240 px wide around x 360, so it begins at 240 and each of the 24 steps takes 10
  // px.
  const float left = 360 - 120;
  te.engine().input().FingerDown(0, {left + 55, 640});  // 5.5 steps in: rounds to 6
  te.Frames(1);
  EXPECT_FLOAT_EQ(slider->value(), 6);
  te.engine().input().FingerMove(0, {left + 200, 640});  // a drag past the threshold
  te.Frames(1);
  EXPECT_FLOAT_EQ(slider->value(), 20);
  te.engine().input().FingerMove(0, {left + 900, 640});  // beyond the end: clamped
  te.Frames(1);
  te.engine().input().FingerUp(0);
  te.Frames(1);
  EXPECT_FLOAT_EQ(slider->value(), 24);
  // One notice for each change of value; the frame of the release adds none.
  EXPECT_EQ(seen, (std::vector<float>{6, 20, 24}));
  slider->SetValue(-3);
  EXPECT_FLOAT_EQ(slider->value(), 0);
}
