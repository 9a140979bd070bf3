// Building the draw list from the scene tree: fades, depth, press states and layers.
#include "engine/draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/material.h"
#include "engine/ui.h"
#include "support/test_world.h"

using engine::Color;
using engine::DrawCommand;
using engine::GameObject;
using engine::Rect;
using engine::Vec2;
using testing_support::TestEngine;

namespace {

using Kind = DrawCommand::Kind;

GameObject* Box(engine::World& _w, GameObject* _parent, const char* _name, Vec2 _pos, Vec2 _size, float _z = 0.0f) {
  GameObject* o = _parent ? _parent->CreateChild(_name) : _w.CreateObject(_name);
  o->transform().position = {_pos.x, _pos.y, _z};
  o->transform().size = _size;
  return o;
}

engine::Image* Paint(GameObject* _o, Color _color) {
  auto* img = _o->AddComponent<engine::Image>();
  img->m_color = _color;
  return img;
}

engine::Text* Label(GameObject* _o, const std::string& _text, float _size = 26.0f) {
  auto* t = _o->AddComponent<engine::Text>();
  t->m_text = _text;
  t->m_fontSize = _size;
  return t;
}

std::vector<DrawCommand> Build(TestEngine& _te) {
  engine::DrawList list;
  engine::BuildDrawList(_te.world(), list);
  return list.commands;
}

std::vector<std::string> Texts(const std::vector<DrawCommand>& _commands) {
  std::vector<std::string> out;
  for (const auto& c : _commands) {
    if (c.kind == Kind::TEXT) out.push_back(c.text);
  }
  return out;
}

const DrawCommand* FindText(const std::vector<DrawCommand>& _commands, const std::string& _text) {
  for (const auto& c : _commands) {
    if (c.kind == Kind::TEXT && c.text == _text) return &c;
  }
  return nullptr;
}

void ExpectRectNear(const Rect& _actual, const Rect& _expected) {
  EXPECT_NEAR(_actual.x, _expected.x, 1e-3f);
  EXPECT_NEAR(_actual.y, _expected.y, 1e-3f);
  EXPECT_NEAR(_actual.w, _expected.w, 1e-3f);
  EXPECT_NEAR(_actual.h, _expected.h, 1e-3f);
}

constexpr Color PRIMARY{0x7C / 255.0f, 0x6C / 255.0f, 0xF2 / 255.0f, 1.0f};
constexpr Color PRIMARY_PRESSED{0x5F / 255.0f, 0x50 / 255.0f, 0xD6 / 255.0f, 1.0f};

void ExpectColorNear(const Color& _actual, const Color& _expected) {
  EXPECT_NEAR(_actual.r, _expected.r, 0.5f / 255.0f);
  EXPECT_NEAR(_actual.g, _expected.g, 0.5f / 255.0f);
  EXPECT_NEAR(_actual.b, _expected.b, 0.5f / 255.0f);
  EXPECT_NEAR(_actual.a, _expected.a, 0.5f / 255.0f);
}

}  // namespace

// ---- opacity groups

TEST(DrawListGroups, FadesMultiplyDownTheTreeIntoEveryKindOfElement) {
  TestEngine te;
  GameObject* root = Box(te.world(), nullptr, "Root", {0, 0}, {400, 400});
  root->AddComponent<engine::CanvasGroup>()->m_alpha = 0.5f;
  GameObject* panel = Box(te.world(), root, "Panel", {0, 0}, {300, 300});
  panel->AddComponent<engine::CanvasGroup>()->m_alpha = 0.4f;
  engine::Image* shade = Paint(panel, {1, 0, 0, 0.5f});
  shade->m_gradient = true;
  shade->m_colorBottom = {0, 0, 1, 1};
  GameObject* icon = Box(te.world(), panel, "Icon", {0, 0}, {50, 50});
  Paint(icon, {1, 1, 1, 1})->m_sprite = "Icon_Star";
  Label(Box(te.world(), panel, "Caption", {0, 100}, {200, 40}), "Zzz")->m_color = {0, 0, 0, 0.5f};

  const auto list = Build(te);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].kind, Kind::RECT);
  EXPECT_FLOAT_EQ(list[0].color.a, 0.5f * 0.5f * 0.4f);
  EXPECT_FLOAT_EQ(list[0].colorBottom.a, 0.5f * 0.4f);
  EXPECT_FLOAT_EQ(list[0].color.r, 1.0f);  // a fade changes opacity only
  EXPECT_EQ(list[1].kind, Kind::IMAGE);
  EXPECT_FLOAT_EQ(list[1].color.a, 0.5f * 0.4f);
  EXPECT_EQ(list[2].kind, Kind::TEXT);
  EXPECT_FLOAT_EQ(list[2].color.a, 0.5f * 0.5f * 0.4f);
}

TEST(DrawListGroups, AFullyFadedGroupDrawsNothingBelowIt) {
  TestEngine te;
  GameObject* root = Box(te.world(), nullptr, "Root", {0, 0}, {400, 400});
  Paint(root, {1, 1, 1, 1});
  GameObject* hidden = Box(te.world(), root, "Hidden", {0, 0}, {100, 100});
  hidden->AddComponent<engine::CanvasGroup>()->m_alpha = 0.0f;
  Paint(hidden, {1, 1, 1, 1});
  Label(Box(te.world(), hidden, "Deep", {0, 0}, {100, 100}), "gone");
  const auto list = Build(te);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(Texts(list).empty());
}

// ---- depth

TEST(DrawListDepth, FlatElementsKeepTheirLayoutRectsExactly) {
  TestEngine te;
  GameObject* root = Box(te.world(), nullptr, "Root", {13.3f, -7.1f}, {400, 300});
  root->transform().scale = {1.5f, 1.5f};
  GameObject* child = Box(te.world(), root, "Child", {21.7f, 9.9f}, {100, 40});
  Paint(child, {1, 1, 1, 1})->m_cornerRadius = 10.0f;
  Label(child, "flat", 20.0f);
  const auto list = Build(te);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].rect, engine::ScreenRect(*child));
  EXPECT_EQ(engine::DisplayRect(*child), engine::ScreenRect(*child));
  // Corners and type grow with every parent's scale, like the box.
  EXPECT_FLOAT_EQ(list[0].cornerRadius, 15.0f);
  EXPECT_FLOAT_EQ(list[1].fontSize, 30.0f);
}

struct DepthCase {
  float z;
  float scale;
};

class DrawListProjection : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DrawListProjection, ScalesByDistanceAndPullsTowardTheCentre) {
  const DepthCase c = GetParam();
  EXPECT_NEAR(engine::DepthScale(c.z), c.scale, 1e-6f);

  TestEngine te;
  // 200 right of and 300 above the screen's centre, 100 x 60, with a label and a child that
  // sits at the same depth.
  GameObject* model = Box(te.world(), nullptr, "Model", {200, -300}, {100, 60}, c.z);
  Paint(model, {1, 1, 1, 1})->m_cornerRadius = 20.0f;
  Label(model, "model", 40.0f);
  GameObject* part = Box(te.world(), model, "Part", {40, 0}, {10, 10});
  Paint(part, {1, 0, 0, 1});

  const auto list = Build(te);
  ASSERT_EQ(list.size(), 3u);
  const float s = c.scale;
  ExpectRectNear(list[0].rect, {360 + 200 * s - 50 * s, 640 - 300 * s - 30 * s, 100 * s, 60 * s});
  EXPECT_NEAR(list[0].cornerRadius, 20.0f * s, 1e-4f);
  EXPECT_NEAR(list[1].fontSize, 40.0f * s, 1e-4f);
  ExpectRectNear(list[2].rect, {360 + 240 * s - 5 * s, 640 - 300 * s - 5 * s, 10 * s, 10 * s});
  EXPECT_FLOAT_EQ(engine::DepthOf(*part), c.z);
  ExpectRectNear(engine::DisplayRect(*part), list[2].rect);
}

INSTANTIATE_TEST_SUITE_P(Depths, DrawListProjection,
                         ::testing::Values(DepthCase{1000.0f, 0.5f}, DepthCase{250.0f, 0.8f}, DepthCase{-500.0f, 2.0f},
                                           DepthCase{-200.0f, 1.25f}));

TEST(DrawListDepth, NothingIsDrawnAtOrBehindTheNearPlane) {
  EXPECT_EQ(engine::DepthScale(-engine::CAMERA_DISTANCE), 0.0f);
  EXPECT_EQ(engine::DepthScale(-engine::CAMERA_DISTANCE + engine::NEAR_PLANE), 0.0f);
  EXPECT_GT(engine::DepthScale(-engine::CAMERA_DISTANCE + engine::NEAR_PLANE + 1.0f), 0.0f);

  TestEngine te;
  GameObject* close = Box(te.world(), nullptr, "Close", {0, 0}, {100, 100}, -980.0f);
  Paint(close, {1, 1, 1, 1});
  // A child brought back to a visible depth still shows: each object is seen at its own depth.
  GameObject* back = Box(te.world(), close, "Back", {0, 0}, {100, 100}, 980.0f);
  Label(back, "back");
  const auto list = Build(te);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].text, "back");
  EXPECT_EQ(engine::DisplayRect(*close).w, 0.0f);
}

TEST(DrawListDepth, DeepSiblingsDrawFarthestFirstInThePlacesTheyHeld) {
  TestEngine te;
  GameObject* ring = Box(te.world(), nullptr, "Ring", {0, 0}, {720, 1280});
  const std::vector<std::pair<const char*, float>> children = {{"Back", 0.0f}, {"A", 100.0f}, {"Mid", 0.0f},  {"B", 300.0f},
                                                               {"C", -50.0f},  {"D", 100.0f}, {"Front", 0.0f}};
  for (const auto& [name, z] : children) Label(Box(te.world(), ring, name, {0, 0}, {100, 100}, z), name);
  // Flat siblings stay where the layout put them; the deep ones fill their places far to near,
  // equal depths in layout order.
  EXPECT_EQ(Texts(Build(te)), (std::vector<std::string>{"Back", "B", "Mid", "A", "D", "C", "Front"}));

  // A turn of the ring reorders them, frame by frame.
  ring->FindChild("C")->transform().position.z = 500.0f;
  EXPECT_EQ(Texts(Build(te)), (std::vector<std::string>{"Back", "C", "Mid", "B", "A", "D", "Front"}));
}

TEST(DrawListDepth, TouchesMeetDeepObjectsWhereTheyAreDrawnInDrawingOrder) {
  TestEngine te;
  GameObject* ring = Box(te.world(), nullptr, "Ring", {0, 0}, {720, 1280});
  // Half size at z = 1000: drawn 100 x 100 at (460, 640) instead of 200 x 200 at (560, 640).
  GameObject* far = Box(te.world(), ring, "Far", {200, 0}, {200, 200}, 1000.0f);
  Paint(far, {1, 1, 1, 1});
  EXPECT_EQ(engine::EventSystem::Raycast(te.world(), {460, 640}), far);
  EXPECT_EQ(engine::EventSystem::Raycast(te.world(), {620, 640}), nullptr);

  // Listed first but nearer: it is drawn last and so takes the touch where both overlap. At
  // z = -100 it is drawn 111 wide round x 471, from 415.6 on.
  GameObject* near = Box(te.world(), ring, "Near", {100, 0}, {100, 100}, -100.0f);
  Paint(near, {1, 1, 1, 1});
  near->SetSiblingIndex(0);
  EXPECT_EQ(engine::EventSystem::Raycast(te.world(), {480, 640}), near);
  EXPECT_EQ(engine::EventSystem::Raycast(te.world(), {412, 640}), far);
  EXPECT_EQ(engine::EventSystem::Raycast(te.world(), {520, 640}), near);
}

// ---- press states

class DrawListPress : public ::testing::Test {
 protected:
  void Press(Vec2 _p) {
    m_te.engine().input().FingerDown(0, _p);
    m_te.Frames(1);
  }
  void Release() {
    m_te.engine().input().FingerUp(0);
    m_te.Frames(1);
  }
  const DrawCommand& First() {
    m_list = Build(m_te);
    return m_list.at(0);
  }

  TestEngine m_te;
  std::vector<DrawCommand> m_list;
};

TEST_F(DrawListPress, AHeldButtonDrawsItsImageInThePressedColourAndItsLabelAsIs) {
  GameObject* b = Box(m_te.world(), nullptr, "Start", {0, 0}, {280, 80});
  Paint(b, PRIMARY);
  b->AddComponent<engine::Button>();
  Label(Box(m_te.world(), b, "Label", {0, 0}, {280, 80}), "Start")->m_color = {1, 1, 1, 1};

  ExpectColorNear(First().color, PRIMARY);
  Press({360, 640});
  ExpectColorNear(First().color, PRIMARY_PRESSED);
  ExpectColorNear(FindText(m_list, "Start")->color, {1, 1, 1, 1});
  Release();
  ExpectColorNear(First().color, PRIMARY);
}

TEST_F(DrawListPress, TheTintIsTheButtonsOwnAndNeedsAnInteractableButton) {
  GameObject* b = Box(m_te.world(), nullptr, "B", {0, 0}, {200, 200});
  Paint(b, {1, 1, 1, 0.8f});
  auto* button = b->AddComponent<engine::Button>();
  button->m_pressedTint = {0.5f, 0.25f, 1.0f, 0.5f};
  Press({360, 640});
  ExpectColorNear(First().color, {0.5f, 0.25f, 1.0f, 0.4f});
  // Turned off while held: it no longer looks pressed.
  button->m_interactable = false;
  ExpectColorNear(First().color, {1, 1, 1, 0.8f});
  Release();
  // Pressed while not interactable: no pressed look at all.
  Press({360, 640});
  ExpectColorNear(First().color, {1, 1, 1, 0.8f});
  Release();
}

TEST_F(DrawListPress, TogglesShowThePressAndSlidersOnTheirHandle) {
  GameObject* t = Box(m_te.world(), nullptr, "T", {0, -300}, {100, 100});
  Paint(t, PRIMARY);
  t->AddComponent<engine::Toggle>();
  GameObject* s = Box(m_te.world(), nullptr, "S", {0, 300}, {400, 40});
  Paint(s, {1, 1, 1, 1});
  GameObject* handle = Box(m_te.world(), s, "Handle", {0, 0}, {40, 40});
  Paint(handle, PRIMARY);
  s->AddComponent<engine::Slider>()->m_handleRect = handle;

  Press({360, 340});
  ExpectColorNear(First().color, PRIMARY_PRESSED);
  Release();
  Press({360, 940});
  const auto list = Build(m_te);
  ASSERT_EQ(list.size(), 3u);
  ExpectColorNear(list[0].color, PRIMARY);
  ExpectColorNear(list[1].color, {1, 1, 1, 1});  // the track stays as it is
  ExpectColorNear(list[2].color, PRIMARY_PRESSED);
  Release();
  ExpectColorNear(Build(m_te)[2].color, PRIMARY);
}

TEST_F(DrawListPress, APressThatEndedWhileHiddenDoesNotShowWhenShownAgain) {
  GameObject* b = Box(m_te.world(), nullptr, "OK", {0, 0}, {200, 200});
  Paint(b, PRIMARY);
  auto* button = b->AddComponent<engine::Button>();
  Press({360, 640});
  ASSERT_TRUE(button->isPressed());
  b->SetActive(false);  // the window closed under the finger
  Release();
  b->SetActive(true);
  EXPECT_FALSE(button->isPressed());
  ExpectColorNear(First().color, PRIMARY);
}

// ---- layers

TEST(DrawListLayers, ALayerWrapsItsSubtreeAndTakesItsFades) {
  TestEngine te;
  GameObject* root = Box(te.world(), nullptr, "Root", {0, 0}, {720, 1280});
  root->AddComponent<engine::CanvasGroup>()->m_alpha = 0.5f;
  Paint(Box(te.world(), root, "Before", {0, 0}, {10, 10}), {1, 1, 1, 1});
  GameObject* model = Box(te.world(), root, "Model", {0, 0}, {100, 100});
  model->AddComponent<engine::CanvasGroup>()->m_alpha = 0.5f;
  model->AddComponent<engine::RenderLayer>()->m_tint = {1, 0, 0, 0.8f};
  Paint(model, {1, 1, 1, 0.5f});
  GameObject* arm = Box(te.world(), model, "Arm", {100, 0}, {100, 20});
  arm->transform().rotation = 90.0f;
  Paint(arm, {1, 1, 1, 1});
  Paint(Box(te.world(), root, "After", {0, 0}, {10, 10}), {1, 1, 1, 1});

  const auto list = Build(te);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].kind, Kind::RECT);
  EXPECT_FLOAT_EQ(list[0].color.a, 0.5f);
  EXPECT_EQ(list[1].kind, Kind::LAYER_BEGIN);
  // Inside, every fade is left to the picture.
  EXPECT_FLOAT_EQ(list[2].color.a, 0.5f);
  EXPECT_FLOAT_EQ(list[3].color.a, 1.0f);
  EXPECT_EQ(list[4].kind, Kind::LAYER_END);
  ExpectColorNear(list[4].color, {1, 0, 0, 0.8f * 0.25f});
  EXPECT_FLOAT_EQ(list[5].color.a, 0.5f);
  // The layer covers its content, the turned arm's box included: the body 310..410 across,
  // the arm upright (20 wide, 100 tall) round (460, 640).
  ExpectRectNear(list[1].rect, {310, 590, 160, 100});
}

TEST(DrawListLayers, ALayerWithNothingToShowOrSwitchedOffIsNoLayer) {
  TestEngine te;
  GameObject* empty = Box(te.world(), nullptr, "Empty", {0, 0}, {100, 100});
  empty->AddComponent<engine::RenderLayer>();
  Label(Box(te.world(), empty, "Blank", {0, 0}, {10, 10}), "");
  GameObject* off = Box(te.world(), nullptr, "Off", {0, 0}, {100, 100});
  off->AddComponent<engine::RenderLayer>()->SetEnabled(false);
  Paint(off, {1, 1, 1, 1});
  const auto list = Build(te);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, Kind::RECT);
}

TEST(DrawListLayers, LayoutsSetLayersAndPressedTints) {
  TestEngine te(testing_support::Files{{"scenes/World.json", R"({"objects": [
      {"name": "Model", "size": [100, 100], "components": [{"type": "RenderLayer", "tint": "#FF000080"}, {"type": "Image"}]},
      {"name": "B", "size": [100, 100], "components": [{"type": "Button", "pressedTint": [0.5, 0.5, 0.5]}]},
      {"name": "T", "size": [100, 100], "components": [{"type": "Toggle", "pressedTint": "#808080"}]},
      {"name": "S", "size": [100, 100], "components": [{"type": "Slider", "pressedTint": "#000000"}]}]})"}});
  ASSERT_TRUE(te.initialized()) << te.initError();
  ExpectColorNear(te.world().Find("Model")->GetComponent<engine::RenderLayer>()->m_tint, {1, 0, 0, 128 / 255.0f});
  ExpectColorNear(te.world().Find("B")->GetComponent<engine::Button>()->m_pressedTint, {0.5f, 0.5f, 0.5f, 1});
  ExpectColorNear(te.world().Find("T")->GetComponent<engine::Toggle>()->m_pressedTint,
                  {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1});
  ExpectColorNear(te.world().Find("S")->GetComponent<engine::Slider>()->m_pressedTint, {0, 0, 0, 1});
}

// ---- the frame a screen shows: a still screen is told apart from a changed one

namespace {

engine::DrawList SampleFrame() {
  engine::DrawList list;
  DrawCommand rect;
  rect.rect = {10, 20, 100, 50};
  rect.color = {1, 0, 0, 1};
  DrawCommand text;
  text.kind = Kind::TEXT;
  text.rect = {0, 0, 200, 40};
  text.text = "29:59";
  list.commands = {rect, text};
  engine::CameraPass pass;
  engine::RenderCommand blit;
  blit.kind = engine::RenderCommand::Kind::BLIT;
  blit.material = std::make_shared<engine::Material>("Outline");
  pass.steps[0].push_back(blit);
  list.cameras.push_back(pass);
  return list;
}

}  // namespace

TEST(ShownFrame, MatchesOnlyTheKeptPictureAndNothingBeforeAFrameIsKept) {
  engine::ShownFrame shown;
  const engine::DrawList frame = SampleFrame();
  EXPECT_FALSE(shown.Matches(frame));
  shown.Keep(frame);
  EXPECT_TRUE(shown.Matches(frame));
  EXPECT_TRUE(shown.Matches(engine::DrawList(frame)));  // an equal copy, same sprites and materials

  struct Change {
    const char* what;
    void (*apply)(engine::DrawList&);
  };
  const Change changes[] = {
      {"the text", [](engine::DrawList& _l) { _l.commands[1].text = "29:58"; }},
      {"a colour's opacity", [](engine::DrawList& _l) { _l.commands[0].color.a = 0.99f; }},
      {"a place", [](engine::DrawList& _l) { _l.commands[0].rect.x += 0.5f; }},
      {"a command more", [](engine::DrawList& _l) { _l.commands.push_back(_l.commands[0]); }},
      {"the clear colour", [](engine::DrawList& _l) { _l.clearColor.r = 0.5f; }},
      {"another material",
       [](engine::DrawList& _l) { _l.cameras[0].steps[0][0].material = std::make_shared<engine::Material>(); }},
      {"a camera step more", [](engine::DrawList& _l) { _l.cameras[0].steps[2].emplace_back(); }},
  };
  for (const Change& c : changes) {
    engine::DrawList changed = frame;
    c.apply(changed);
    EXPECT_FALSE(shown.Matches(changed)) << c.what;
  }
}

TEST(ShownFrame, AMaterialChangedInPlaceOrAForgottenPictureIsDrawnAgain) {
  engine::ShownFrame shown;
  const engine::DrawList frame = SampleFrame();
  shown.Keep(frame);
  frame.cameras[0].steps[0][0].material->SetFloat("_OutlineWidth", 4.0f);
  EXPECT_FALSE(shown.Matches(frame));
  shown.Keep(frame);
  EXPECT_TRUE(shown.Matches(frame));
  shown.Forget();
  EXPECT_FALSE(shown.isKept());
  EXPECT_FALSE(shown.Matches(frame));
}

// A list that differs from the kept one only in places, turns and colours drifted; anything
// else is no drift.
TEST(ShownFrame, ADriftIsTheLargestMoveOrColourChangeAndNothingElseIsOne) {
  engine::ShownFrame shown;
  engine::DrawList frame = SampleFrame();
  EXPECT_FALSE(shown.Drift(frame).has_value()) << "nothing kept";
  shown.Keep(frame);
  ASSERT_TRUE(shown.Drift(frame).has_value());
  EXPECT_EQ(shown.Drift(frame)->place, 0.0f);
  EXPECT_EQ(shown.Drift(frame)->colour, 0.0f);

  engine::DrawList breathed = frame;
  breathed.commands[0].rect.y -= 0.25f;  // the top edge moves a quarter, the bottom stays
  breathed.commands[0].rect.h += 0.25f;
  breathed.commands[1].rect.x += 0.1f;
  ASSERT_TRUE(shown.Drift(breathed).has_value());
  EXPECT_FLOAT_EQ(shown.Drift(breathed)->place, 0.25f);
  EXPECT_FALSE(shown.Matches(breathed));
  std::vector<engine::ShownFrame::Drifted> each;
  ASSERT_TRUE(shown.DriftOfEach(breathed, each));
  ASSERT_EQ(each.size(), breathed.commands.size());
  EXPECT_FLOAT_EQ(each[0].place, 0.25f);
  EXPECT_NEAR(each[1].place, 0.1f, 1e-4f) << "each command its own";

  engine::DrawList faded = frame;
  faded.commands[0].color.a = 0.9f;
  ASSERT_TRUE(shown.Drift(faded).has_value());
  EXPECT_NEAR(shown.Drift(faded)->colour, 0.1f, 1e-6f);
  EXPECT_EQ(shown.Drift(faded)->place, 0.0f);

  engine::DrawList turned = frame;
  turned.commands[0].rotation = 1.0f;  // a 100 x 50 rect: its corners move 55.9 * pi / 180
  ASSERT_TRUE(shown.Drift(turned).has_value());
  EXPECT_NEAR(shown.Drift(turned)->place, 0.5f * std::hypot(100.0f, 50.0f) * 3.14159265f / 180.0f, 1e-4f);

  struct Change {
    const char* what;
    void (*apply)(engine::DrawList&);
  };
  const Change others[] = {
      {"the text", [](engine::DrawList& _l) { _l.commands[1].text = "29:58"; }},
      {"a fill", [](engine::DrawList& _l) { _l.commands[0].filled = true; }},
      {"a corner", [](engine::DrawList& _l) { _l.commands[0].cornerRadius = 4.0f; }},
      {"a command more", [](engine::DrawList& _l) { _l.commands.push_back(_l.commands[0]); }},
      {"the clear colour", [](engine::DrawList& _l) { _l.clearColor.r = 0.5f; }},
      {"another material",
       [](engine::DrawList& _l) { _l.cameras[0].steps[0][0].material = std::make_shared<engine::Material>(); }},
      {"a place that is no number", [](engine::DrawList& _l) { _l.commands[0].rect.x = std::nanf(""); }},
  };
  for (const Change& c : others) {
    engine::DrawList changed = frame;
    c.apply(changed);
    EXPECT_FALSE(shown.Drift(changed).has_value()) << c.what;
    each.assign(1, {});
    EXPECT_FALSE(shown.DriftOfEach(changed, each)) << c.what;
    EXPECT_TRUE(each.empty()) << c.what;
  }
}

// A frame drawn because one part drifted far enough keeps the parts that drifted less where
// they are shown: a camera (or layer) as a whole, other commands one by one.
TEST(ShownFrame, HeldDriftsStayWhereTheyAreShownAndACameraMovesWhole) {
  engine::DrawList frame;
  DrawCommand begin;
  begin.kind = Kind::CAMERA_BEGIN;
  begin.rect = {300, 500, 100, 200};
  begin.camera = 0;
  DrawCommand body;
  body.rect = {300, 500, 100, 200};
  DrawCommand eye = body;
  eye.rect = {320, 560, 20, 20};
  DrawCommand end;
  end.kind = Kind::CAMERA_END;
  end.camera = 0;
  DrawCommand sign;
  sign.rect = {400, 560, 18, 23};
  sign.color = {1, 1, 1, 0.5f};
  frame.commands = {begin, body, eye, end, sign};
  frame.cameras.emplace_back();
  engine::ShownFrame shown;
  shown.Keep(frame);

  engine::DrawList next = frame;
  next.commands[1].rect.y -= 0.3f;  // the body breathes a little, its eye a little less
  next.commands[2].rect.y -= 0.2f;
  next.commands[4].color.a = 0.6f;  // the sign fades a whole step
  engine::DrawList held = next;
  shown.HoldDrifts(held, 0.5f, 0.05f);
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(held.commands[k], frame.commands[k]) << "the camera stays as shown: " << k;
  EXPECT_EQ(held.commands[4], next.commands[4]) << "the sign that faded a step is drawn anew";

  next.commands[2].rect.y -= 0.4f;  // now the eye moved a step: the whole camera goes with it
  held = next;
  shown.HoldDrifts(held, 0.5f, 0.05f);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(held.commands[k], next.commands[k]) << k;

  engine::DrawList retold = next;
  retold.commands.push_back(sign);
  held = retold;
  shown.HoldDrifts(held, 0.5f, 0.05f);
  EXPECT_EQ(held.commands, retold.commands) << "no drift: nothing held";

  // A lone command may go along from a smaller move than a camera.
  engine::DrawList rising = frame;
  rising.commands[1].rect.y -= 0.3f;
  rising.commands[4].rect.y -= 0.3f;
  held = rising;
  shown.HoldDrifts(held, 0.5f, 0.05f, 0.25f);
  EXPECT_EQ(held.commands[1], frame.commands[1]) << "the camera moved less than its limit";
  EXPECT_EQ(held.commands[4], rising.commands[4]) << "the sign moved past its own";
  held = rising;
  shown.HoldDrifts(held, 0.5f, 0.05f);
  EXPECT_EQ(held.commands, frame.commands) << "without its own limit, the sign has the camera's";
}

// Held with the drifts already measured: the same list as measuring them again, and the drifts
// handed back are what DriftOfEach finds once the held list is kept (nothing for what was drawn
// anew), so a screen need not measure twice.
TEST(ShownFrame, HoldingMeasuredDriftsGivesTheSameListAndTheDriftsLeftFromIt) {
  engine::DrawList frame;
  DrawCommand begin;
  begin.kind = Kind::LAYER_BEGIN;
  begin.rect = {300, 500, 100, 200};
  DrawCommand body;
  body.rect = {300, 500, 100, 200};
  DrawCommand end;
  end.kind = Kind::LAYER_END;
  DrawCommand sign;
  sign.rect = {400, 560, 18, 23};
  sign.color = {1, 1, 1, 0.5f};
  DrawCommand star = sign;
  star.rect = {40, 60, 10, 10};
  frame.commands = {begin, body, end, sign, star};
  engine::ShownFrame shown;
  shown.Keep(frame);

  struct Case {
    const char* what;
    void (*apply)(engine::DrawList&);
  };
  const Case cases[] = {
      {"the sign fades a step, the layer breathes a little",
       [](engine::DrawList& _l) {
         _l.commands[1].rect.y -= 0.3f;
         _l.commands[3].color.a = 0.6f;
       }},
      {"the layer moves a step, the star a little",
       [](engine::DrawList& _l) {
         _l.commands[1].rect.y -= 0.7f;
         _l.commands[4].rect.x += 0.1f;
       }},
      {"all drift a little", [](engine::DrawList& _l) { for (DrawCommand& c : _l.commands) c.rect.x += 0.2f; }},
      {"nothing drifts", [](engine::DrawList&) {}},
  };
  for (const Case& c : cases) {
    engine::DrawList next = frame;
    c.apply(next);
    engine::DrawList measuredAgain = next;
    shown.HoldDrifts(measuredAgain, 0.5f, 0.05f, 0.25f);
    std::vector<engine::ShownFrame::Drifted> drifts;
    ASSERT_TRUE(shown.DriftOfEach(next, drifts)) << c.what;
    engine::DrawList held = next;
    shown.HoldDrifts(held, drifts, 0.5f, 0.05f, 0.25f);
    EXPECT_EQ(held.commands, measuredAgain.commands) << c.what;

    engine::ShownFrame after;
    after.Keep(held);
    std::vector<engine::ShownFrame::Drifted> left;
    ASSERT_TRUE(after.DriftOfEach(next, left)) << c.what;
    ASSERT_EQ(left.size(), drifts.size()) << c.what;
    for (size_t k = 0; k < left.size(); ++k) {
      EXPECT_EQ(drifts[k].place, left[k].place) << c.what << ", command " << k;
      EXPECT_EQ(drifts[k].colour, left[k].colour) << c.what << ", command " << k;
    }
  }

  // Drifts that are not this list's change nothing.
  engine::DrawList next = frame;
  next.commands[3].color.a = 0.6f;
  engine::DrawList held = next;
  std::vector<engine::ShownFrame::Drifted> none;
  shown.HoldDrifts(held, none, 0.5f, 0.05f);
  EXPECT_EQ(held.commands, next.commands);
  std::vector<engine::ShownFrame::Drifted> shorter(2);
  shown.HoldDrifts(held, shorter, 0.5f, 0.05f);
  EXPECT_EQ(held.commands, next.commands);
}

// A list kept by handing over its storage is kept exactly as a copy would be, and the list given
// back holds the frame kept before.
TEST(ShownFrame, AListKeptByMoveIsKeptAsACopyIsAndGivesBackTheOldFrame) {
  engine::ShownFrame shown;
  const engine::DrawList frame = SampleFrame();
  shown.Keep(frame);
  engine::DrawList next = frame;
  next.commands[0].rect.x += 5.0f;
  const engine::DrawList nextCopy = next;
  shown.Keep(std::move(next));
  EXPECT_TRUE(shown.Matches(nextCopy));
  EXPECT_FALSE(shown.Matches(frame));
  EXPECT_EQ(next.commands, frame.commands) << "the frame kept before comes back";
  // The versions of the materials are those at the keep.
  nextCopy.cameras[0].steps[0][0].material->SetFloat("_OutlineWidth", 2.0f);
  EXPECT_FALSE(shown.Matches(nextCopy));
}

TEST(ShownFrame, AChangedPartCoversTheChangeAndAChangedTextOrCountRedrawsEverything) {
  engine::ShownFrame shown;
  engine::DrawList frame = SampleFrame();
  frame.cameras.clear();
  shown.Keep(frame);
  engine::DrawList moved = frame;
  moved.commands[0].rect.x += 30.0f;
  const std::optional<engine::Rect> part = shown.ChangedPart(moved);
  ASSERT_TRUE(part.has_value());
  EXPECT_FLOAT_EQ(part->x, 10.0f);
  EXPECT_FLOAT_EQ(part->w, 130.0f);  // the old place and the new one
  EXPECT_FLOAT_EQ(part->y, 20.0f);
  EXPECT_FLOAT_EQ(part->h, 50.0f);

  engine::DrawList retold = frame;
  retold.commands[1].text = "29:58";
  EXPECT_FALSE(shown.ChangedPart(retold).has_value()) << "text may spill out of its rect";
  engine::DrawList more = frame;
  more.commands.push_back(frame.commands[0]);
  EXPECT_FALSE(shown.ChangedPart(more).has_value());
  engine::DrawList everywhere = frame;
  everywhere.commands[0].rect = {0, 0, 720, 1280};
  EXPECT_FALSE(shown.ChangedPart(everywhere).has_value()) << "most of the screen: drawn whole";
}

namespace {

// A rest screen in miniature: a background, a count-down near the top, two small parts near each
// other at the bottom, a turned card in the middle (a clip through it would not draw what a whole
// draw does) and small marks on a diagonal across the screen.
engine::DrawList ScreenOfParts() {
  engine::DrawList list;
  DrawCommand back;
  back.rect = {0, 0, 720, 1280};
  back.color = {0.9f, 0.9f, 1, 1};
  DrawCommand count;
  count.kind = Kind::TEXT;
  count.rect = {200, 100, 320, 90};
  count.text = "29:59";
  DrawCommand lower;
  lower.rect = {300, 1000, 60, 60};
  lower.color = {1, 0, 0, 1};
  DrawCommand beside = lower;
  beside.rect = {380, 1000, 40, 40};
  DrawCommand card;
  card.rect = {300, 560, 120, 120};
  card.rotation = 20.0f;
  card.color = {0, 0, 1, 1};
  list.commands = {back, count, lower, beside, card};
  for (int i = 0; i < 6; ++i) {
    DrawCommand mark;
    mark.rect = {20.0f + 130.0f * static_cast<float>(i), 40.0f + 200.0f * static_cast<float>(i), 16, 16};
    mark.color = {0, 1, 0, 1};
    list.commands.push_back(mark);
  }
  return list;
}

bool Inside(const engine::Rect& _r, const engine::Rect& _in) {
  return _r.x >= _in.x && _r.y >= _in.y && _r.x + _r.w <= _in.x + _in.w && _r.y + _r.h <= _in.y + _in.h;
}

bool Overlap(const engine::Rect& _a, const engine::Rect& _b) {
  return _a.x < _b.x + _b.w && _b.x < _a.x + _a.w && _a.y < _b.y + _b.h && _b.y < _a.y + _a.h;
}

}  // namespace

// Changes far apart are redrawn as parts of their own, each holding its change and none cutting
// the turned card; changes close together, or more than a few, are merged; the renderer's text
// boxes, changes off the screen and changes over most of it are answered as ChangedPart answers.
TEST(ShownFrame, ChangedPartsKeepChangesFarApartInPartsOfTheirOwn) {
  const engine::DrawList frame = ScreenOfParts();
  engine::ShownFrame shown;
  shown.Keep(frame);
  // The renderer lays the count-down out inside its rect.
  const engine::ShownFrame::TextBox textBox = [](const DrawCommand& _c) { return std::optional<engine::Rect>(_c.rect); };
  // What the turned card covers: 120 wide turned by 20 degrees about its centre (360, 620).
  const float side = 120.0f * (std::cos(20.0f * 3.14159265f / 180.0f) + std::sin(20.0f * 3.14159265f / 180.0f));
  const engine::Rect card{360.0f - side / 2 + 0.01f, 620.0f - side / 2 + 0.01f, side - 0.02f, side - 0.02f};
  struct Case {
    const char* what;
    void (*apply)(engine::DrawList&);
    size_t parts;                       // how many parts
    std::vector<engine::Rect> changes;  // each inside one part
  };
  const Case cases[] = {
      {"the count-down and a part below",
       [](engine::DrawList& _l) {
         _l.commands[1].text = "29:58";
         _l.commands[2].rect.y += 4.0f;
       },
       2,
       {{200, 100, 320, 90}, {300, 1000, 60, 64}}},
      {"two parts side by side",
       [](engine::DrawList& _l) {
         _l.commands[2].rect.y += 4.0f;
         _l.commands[3].rect.y -= 4.0f;
       },
       1,
       {{300, 996, 120, 68}}},
      {"a part moved onto the turned card",
       [](engine::DrawList& _l) { _l.commands[3].rect = {380, 640, 40, 40}; },
       2,
       {{380, 1000, 40, 40}, {380, 640, 40, 40}}},
      {"six marks far apart",
       [](engine::DrawList& _l) {
         for (size_t k = 5; k < 11; ++k) _l.commands[k].color.r = 1.0f;
       },
       4,
       {{20, 40, 16, 16}, {150, 240, 16, 16}, {280, 440, 16, 16}, {410, 640, 16, 16}, {540, 840, 16, 16}, {670, 1040, 16, 16}}},
  };
  for (const Case& c : cases) {
    engine::DrawList next = frame;
    c.apply(next);
    std::vector<engine::Rect> parts;
    ASSERT_TRUE(shown.ChangedParts(next, parts, textBox)) << c.what;
    EXPECT_EQ(parts.size(), c.parts) << c.what;
    for (const engine::Rect& change : c.changes) {
      bool held = false;
      for (const engine::Rect& p : parts) held = held || Inside(change, p);
      EXPECT_TRUE(held) << c.what << ": a change outside every part";
    }
    float area = 0.0f;
    for (const engine::Rect& p : parts) {
      area += p.w * p.h;
      // The turned card is in a part whole, or not at all.
      EXPECT_TRUE(!Overlap(p, card) || Inside(card, p)) << c.what;
      EXPECT_TRUE(Inside(p, {0, 0, 720, 1280})) << c.what;
    }
    // Never more than the one part around everything (which may be most of the screen).
    if (const std::optional<engine::Rect> whole = shown.ChangedPart(next, textBox)) {
      EXPECT_LE(area, whole->w * whole->h * 1.0001f) << c.what;
    }
  }

  // Answered as ChangedPart answers: a text the renderer cannot place, another shape, most of the
  // screen (whole), a change off the screen (nothing).
  std::vector<engine::Rect> parts{{1, 2, 3, 4}};
  engine::DrawList retold = frame;
  retold.commands[1].text = "29:58";
  EXPECT_FALSE(shown.ChangedParts(retold, parts)) << "without the renderer's text box";
  EXPECT_TRUE(parts.empty());
  engine::DrawList more = frame;
  more.commands.push_back(frame.commands[2]);
  EXPECT_FALSE(shown.ChangedParts(more, parts, textBox));
  engine::DrawList spread = frame;
  spread.commands[2].rect = {0, 0, 700, 500};
  spread.commands[3].rect = {0, 700, 700, 500};
  EXPECT_FALSE(shown.ChangedParts(spread, parts, textBox)) << "most of the screen, in two parts: drawn whole";
  engine::DrawList away = frame;
  away.commands[2].rect = {900, 1000, 60, 60};
  away.commands[3].rect = {960, 1000, 40, 40};
  engine::ShownFrame awayShown;
  awayShown.Keep(away);
  engine::DrawList awayMoved = away;
  awayMoved.commands[2].rect.x += 10.0f;
  EXPECT_TRUE(awayShown.ChangedParts(awayMoved, parts, textBox));
  EXPECT_TRUE(parts.empty()) << "off the screen: nothing to draw";
  EXPECT_FALSE(engine::ShownFrame().ChangedParts(frame, parts)) << "nothing kept";

  // Many places changed at once (two columns of a list scrolling) are the one part around them
  // all, as ChangedPart draws them.
  engine::DrawList rows;
  for (int i = 0; i < 40; ++i) {
    DrawCommand row;
    row.rect = {i % 2 == 0 ? 20.0f : 300.0f, 12.0f * static_cast<float>(i), 16, 10};
    row.color = {0, 0, 1, 1};
    rows.commands.push_back(row);
  }
  engine::ShownFrame rowsShown;
  rowsShown.Keep(rows);
  engine::DrawList scrolled = rows;
  for (DrawCommand& row : scrolled.commands) row.rect.y += 3.0f;
  ASSERT_TRUE(rowsShown.ChangedParts(scrolled, parts));
  ASSERT_EQ(parts.size(), 1u);
  const std::optional<engine::Rect> around = rowsShown.ChangedPart(scrolled);
  ASSERT_TRUE(around.has_value());
  EXPECT_EQ(parts[0], *around);
}
