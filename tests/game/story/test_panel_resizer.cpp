#include <gtest/gtest.h>

#include "engine/world.h"
#include "game/game_module.h"
#include "game/story/panel_resizer.h"
#include "support/test_world.h"

namespace {

// A 200 x 200 panel in the middle of the screen with a 40 x 40 handle at its lower right;
// the handle's own panel (scaled by 2) in "Scaled".
testing_support::TestEngine ResizerWorld() {
  return testing_support::TestEngine(testing_support::Files{{"scenes/World.json", R"({"objects": [
        {"name": "Panel", "size": [200, 200], "components": [{"type": "Image", "color": "#FFFFFF"}], "children": [
          {"name": "Handle", "pos": [80, 80], "size": [40, 40], "components": [
            {"type": "Image", "color": "#7C6CF2"}, {"type": "PanelResizer", "target": "Panel"}]}]},
        {"name": "Loose", "pos": [0, 500], "size": [40, 40], "components": [
          {"type": "Image", "color": "#7C6CF2"}, {"type": "PanelResizer"}]}]})"}},
                                     [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
}

}  // namespace

TEST(PanelResizer, StartsWithItsDefaultLimits) {
  game::PanelResizer resizer;
  EXPECT_EQ(resizer.minSize, (engine::Vec2{100.0f, 100.0f}));
  EXPECT_EQ(resizer.maxSize, (engine::Vec2{400.0f, 400.0f}));
}

// Dragging right widens the panel, dragging down makes it taller; the size stays within its
// limits however far the finger goes.
TEST(PanelResizer, DragResizesWithinTheLimits) {
  struct Case {
    engine::Vec2 move;
    engine::Vec2 size;
  };
  const Case cases[] = {
      {{50.0f, 30.0f}, {250.0f, 230.0f}},     {{-60.0f, -20.0f}, {140.0f, 180.0f}},  {{900.0f, 900.0f}, {400.0f, 400.0f}},
      {{-900.0f, -900.0f}, {100.0f, 100.0f}}, {{900.0f, -900.0f}, {400.0f, 100.0f}}, {{0.0f, 150.0f}, {200.0f, 350.0f}},
  };
  for (const Case& c : cases) {
    testing_support::TestEngine te = ResizerWorld();
    ASSERT_TRUE(te.initialized()) << te.initError();
    engine::Input& input = te.engine().input();
    const engine::Vec2 handle{360.0f + 80.0f, 640.0f + 80.0f};
    input.FingerDown(0, handle);
    te.Frames(1);
    input.FingerMove(0, {handle.x + c.move.x, handle.y + c.move.y});
    te.Frames(1);
    EXPECT_EQ(te.world().Find("Panel")->transform().size, c.size) << c.move.x << "," << c.move.y;
    input.FingerUp(0);
    te.Frames(1);
  }
}

// A second drag starts from the size the first one left.
TEST(PanelResizer, EachPressStartsFromTheCurrentSize) {
  testing_support::TestEngine te = ResizerWorld();
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::Input& input = te.engine().input();
  engine::GameObject* panel = te.world().Find("Panel");
  const engine::Vec2 handle{440.0f, 720.0f};
  input.FingerDown(0, handle);
  te.Frames(1);
  input.FingerMove(0, {handle.x + 40.0f, handle.y + 40.0f});
  te.Frames(1);
  input.FingerUp(0);
  te.Frames(1);
  ASSERT_EQ(panel->transform().size, (engine::Vec2{240.0f, 240.0f}));
  // The handle keeps its place from the panel's centre, which the resize does not move.
  input.FingerDown(0, handle);
  te.Frames(1);
  input.FingerMove(0, {handle.x - 100.0f, handle.y + 20.0f});
  te.Frames(1);
  EXPECT_EQ(panel->transform().size, (engine::Vec2{140.0f, 260.0f}));
}

TEST(PanelResizer, WithoutAPanelPressAndDragDoNothing) {
  testing_support::TestEngine te = ResizerWorld();
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::Input& input = te.engine().input();
  input.FingerDown(0, {360.0f, 1140.0f});
  te.Frames(1);
  input.FingerMove(0, {460.0f, 1240.0f});
  te.Frames(1);
  EXPECT_EQ(te.world().Find("Loose")->transform().size, (engine::Vec2{40.0f, 40.0f}));
  EXPECT_EQ(te.world().Find("Panel")->transform().size, (engine::Vec2{200.0f, 200.0f}));
}

TEST(PanelResizer, PointsAreConvertedIntoThePanelsOwnUnits) {
  testing_support::TestEngine te = ResizerWorld();
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* panel = te.world().Find("Panel");
  EXPECT_EQ(game::PanelResizer::ScreenToLocal(*panel, {460.0f, 690.0f}), (engine::Vec2{100.0f, 50.0f}));
  panel->transform().scale = {2.0f, 2.0f};
  EXPECT_EQ(game::PanelResizer::ScreenToLocal(*panel, {460.0f, 690.0f}), (engine::Vec2{50.0f, 25.0f}));
}
