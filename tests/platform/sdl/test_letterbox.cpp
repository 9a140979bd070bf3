/*
 * Checks the arithmetic that fits a 720 x 1280 logical screen into a window of any size, with
 * equal bars on two opposite sides where the shapes differ. Each case builds a mapping from a
 * window size alone, so no window or renderer is opened. The first table pins the scale and
 * offsets; the second sends window positions through that mapping to logical pixels and back. The
 * last two tests cover positions forced onto the screen and windows with no area.
 */
#include "platform/sdl/letterbox.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace platform::sdl {
namespace {

// The expected values are worked out by hand, not taken from the mapping. `name` becomes the
// suffix of the test's name, so it must be unique in its table and hold only letters, digits and
// underscores.
struct MappingCase {
  std::string name;
  int windowWidth;
  int windowHeight;
  float scale;
  float offsetX;
  float offsetY;
};

class LetterboxShape : public ::testing::TestWithParam<MappingCase> {};

TEST_P(LetterboxShape, FitsTheScreenAndCentresIt) {
  const MappingCase& c = GetParam();
  const LetterboxMapping m = LetterboxMapping::ForWindow(c.windowWidth, c.windowHeight);
  EXPECT_FLOAT_EQ(m.scale, c.scale);
  EXPECT_FLOAT_EQ(m.offsetX, c.offsetX);
  EXPECT_FLOAT_EQ(m.offsetY, c.offsetY);
  EXPECT_FLOAT_EQ(m.width, 720.0f * c.scale);
  EXPECT_FLOAT_EQ(m.height, 1280.0f * c.scale);
  // The screen never leaves the window and touches two opposite sides of it.
  EXPECT_LE(m.offsetX + m.width, static_cast<float>(c.windowWidth) + 0.5f);
  // Offsets are whole pixels, so rounding can push the far edge up to half a pixel past the
  // window; the 0.5 allows for that.
  EXPECT_LE(m.offsetY + m.height, static_cast<float>(c.windowHeight) + 0.5f);
  // The smaller of the two ratios sets the scale, so the screen fills that axis and its offset is
  // zero.
  EXPECT_TRUE(m.offsetX == 0.0f || m.offsetY == 0.0f);
}

// For 1920 x 1080 the scale is min(1920/720, 1080/1280) = 0.84375, the width 607.5 and each bar
// 656.25, rounded to 656. For 451 x 800 the bar of 0.5 rounds up to 1.
INSTANTIATE_TEST_SUITE_P(Windows, LetterboxShape,
                         ::testing::Values(MappingCase{"logical_size", 720, 1280, 1.0f, 0.0f, 0.0f},
                                           MappingCase{"start_window", 450, 800, 0.625f, 0.0f, 0.0f},
                                           MappingCase{"wide", 1440, 1280, 1.0f, 360.0f, 0.0f},
                                           MappingCase{"wide_small", 1000, 800, 0.625f, 275.0f, 0.0f},
                                           MappingCase{"tall", 720, 2560, 1.0f, 0.0f, 640.0f},
                                           MappingCase{"tall_small", 360, 1000, 0.5f, 0.0f, 180.0f},
                                           MappingCase{"landscape_desktop", 1920, 1080, 0.84375f, 656.0f, 0.0f},
                                           MappingCase{"odd_bar_rounds", 451, 800, 0.625f, 1.0f, 0.0f}),
                         [](const ::testing::TestParamInfo<MappingCase>& _info) { return _info.param.name; });

struct PointCase {
  std::string name;
  int windowWidth;
  int windowHeight;
  float x;
  float y;
  // Also nothing for a position outside the window itself.
  std::optional<engine::Vec2> logical;  // nothing: in the bars
};

class LetterboxPoints : public ::testing::TestWithParam<PointCase> {};

TEST_P(LetterboxPoints, MapsWindowPositionsToLogicalPixels) {
  const PointCase& c = GetParam();
  const LetterboxMapping m = LetterboxMapping::ForWindow(c.windowWidth, c.windowHeight);
  const std::optional<engine::Vec2> p = m.ToLogical(c.x, c.y);
  // Must stop the test on a mismatch, since both optionals are dereferenced below.
  ASSERT_EQ(p.has_value(), c.logical.has_value());
  if (!p) return;
  EXPECT_NEAR(p->x, c.logical->x, 1e-3f);
  EXPECT_NEAR(p->y, c.logical->y, 1e-3f);
  // And back again.
  const engine::Vec2 w = m.ToWindow(*p);
  EXPECT_NEAR(w.x, c.x, 1e-3f);
  EXPECT_NEAR(w.y, c.y, 1e-3f);
}

// In the 1000 x 800 window, x = 500 gives (500 - 275) / 0.625 = 360. The screen includes its left
// edge but not its right: at 1440 x 1280, x = 360 maps to 0, while 1080 = 360 + 720 is already in
// the bar.
INSTANTIATE_TEST_SUITE_P(
    Windows, LetterboxPoints,
    ::testing::Values(PointCase{"identity_centre", 720, 1280, 360.0f, 640.0f, engine::Vec2{360.0f, 640.0f}},
                      PointCase{"identity_origin", 720, 1280, 0.0f, 0.0f, engine::Vec2{0.0f, 0.0f}},
                      PointCase{"start_window_centre", 450, 800, 225.0f, 400.0f, engine::Vec2{360.0f, 640.0f}},
                      PointCase{"start_window_corner", 450, 800, 449.0f, 799.0f, engine::Vec2{718.4f, 1278.4f}},
                      PointCase{"wide_centre", 1440, 1280, 720.0f, 640.0f, engine::Vec2{360.0f, 640.0f}},
                      PointCase{"wide_left_bar", 1440, 1280, 100.0f, 640.0f, std::nullopt},
                      PointCase{"wide_right_bar", 1440, 1280, 1100.0f, 640.0f, std::nullopt},
                      PointCase{"wide_first_column", 1440, 1280, 360.0f, 10.0f, engine::Vec2{0.0f, 10.0f}},
                      PointCase{"wide_just_left_of_screen", 1440, 1280, 359.5f, 10.0f, std::nullopt},
                      PointCase{"wide_right_edge_is_outside", 1440, 1280, 1080.0f, 10.0f, std::nullopt},
                      PointCase{"wide_small_scaled", 1000, 800, 500.0f, 200.0f, engine::Vec2{360.0f, 320.0f}},
                      PointCase{"tall_top_bar", 720, 2560, 360.0f, 300.0f, std::nullopt},
                      PointCase{"tall_bottom_bar", 720, 2560, 360.0f, 2000.0f, std::nullopt},
                      PointCase{"tall_screen", 720, 2560, 100.0f, 700.0f, engine::Vec2{100.0f, 60.0f}},
                      PointCase{"tall_small_scaled", 360, 1000, 180.0f, 500.0f, engine::Vec2{360.0f, 640.0f}},
                      PointCase{"outside_window", 450, 800, -5.0f, 100.0f, std::nullopt}),
    [](const ::testing::TestParamInfo<PointCase>& _info) { return _info.param.name; });

TEST(Letterbox, ClampedPositionsStayOnTheScreen) {
  const LetterboxMapping m = LetterboxMapping::ForWindow(1440, 1280);
  const engine::Vec2 left = m.ToLogicalClamped(10.0f, 500.0f);
  EXPECT_FLOAT_EQ(left.x, 0.0f);
  EXPECT_FLOAT_EQ(left.y, 500.0f);
  // Both axes overshoot: 1430 - 360 = 1070 is past 720, and 1500 is below the window's bottom.
  // Each is brought just under its limit, because the far edge does not count as on the screen.
  const engine::Vec2 right = m.ToLogicalClamped(1430.0f, 1500.0f);
  EXPECT_LT(right.x, 720.0f);
  EXPECT_GT(right.x, 719.9f);
  EXPECT_LT(right.y, 1280.0f);
  EXPECT_GT(right.y, 1279.9f);
  // A clamped position is always on the screen, never on its far edge.
  EXPECT_TRUE((engine::Rect{0.0f, 0.0f, 720.0f, 1280.0f}.Contains(right)));
  const engine::Vec2 inside = m.ToLogicalClamped(720.0f, 640.0f);
  EXPECT_FLOAT_EQ(inside.x, 360.0f);
  EXPECT_FLOAT_EQ(inside.y, 640.0f);
}

TEST(Letterbox, AWindowWithNoAreaShowsNothing) {
  // One zero side is enough to make the mapping empty, and negative sizes count as no area too.
  for (const auto& [w, h] : {std::pair{0, 0}, std::pair{0, 800}, std::pair{450, 0}, std::pair{-1, -1}}) {
    const LetterboxMapping m = LetterboxMapping::ForWindow(w, h);
    EXPECT_TRUE(m.IsEmpty()) << w << " x " << h;
    EXPECT_FALSE(m.ToLogical(0.0f, 0.0f).has_value());
  }
  // The smallest real window still gets a mapping, at a scale of 1/1280.
  EXPECT_FALSE(LetterboxMapping::ForWindow(1, 1).IsEmpty());
}

}  // namespace
}  // namespace platform::sdl
