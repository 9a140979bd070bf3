/*
 * Checks the geometry and the coverage behind the drawn shapes, mostly by comparing areas with
 * values worked out by hand. Outlines are built, clipped, cut into pies, turned and filled into
 * meshes; y grows downwards, so a positive `SignedArea2` means clockwise on screen. Coverage is a
 * byte for each pixel, row by row, from 0 for outside to 255 for inside, and is tested both whole
 * and with its middle cut out. Tolerances allow for float rounding and for arcs made of straight
 * segments. The tests share a few small helpers but no state, and need no renderer.
 */
#include "platform/sdl/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace platform::sdl::shapes {
namespace {

using engine::Vec2;

// The area covered by the first `_triangles` triangles of a mesh (the fill comes first).
float MeshArea(const Mesh& _m, size_t _triangles) {
  float area = 0.0f;
  // The second condition stops at the end of the indices, so asking for more triangles than the
  // mesh has is harmless.
  for (size_t t = 0; t < _triangles && 3 * t + 2 < _m.indices.size(); ++t) {
    const Vec2 a = _m.positions[static_cast<size_t>(_m.indices[3 * t])];
    const Vec2 b = _m.positions[static_cast<size_t>(_m.indices[3 * t + 1])];
    const Vec2 c = _m.positions[static_cast<size_t>(_m.indices[3 * t + 2])];
    // Each term is twice a triangle's area, halved once at the end. The absolute value makes the
    // winding irrelevant, but overlapping triangles would be counted twice.
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
  }
  return 0.5f * area;
}

TEST(Shapes, SharpRectangleIsItsFourCornersClockwise) {
  std::vector<Vec2> out;
  // The rectangle is given as x, y, width and height. With no radius the 8 segments are not used:
  // each corner is a single point, not nine.
  RoundedRectOutline({10.0f, 20.0f, 100.0f, 50.0f}, 0.0f, 8, out);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], (Vec2{10.0f, 20.0f}));
  EXPECT_EQ(out[1], (Vec2{110.0f, 20.0f}));
  EXPECT_EQ(out[2], (Vec2{110.0f, 70.0f}));
  EXPECT_EQ(out[3], (Vec2{10.0f, 70.0f}));
  EXPECT_GT(SignedArea2(out), 0.0f);
  // `SignedArea2` returns twice the area, so 100 x 50 comes back as 10000 and has to be halved.
  EXPECT_FLOAT_EQ(0.5f * SignedArea2(out), 5000.0f);
}

TEST(Shapes, RoundedRectangleLosesTheCornersAndKeepsTheSides) {
  std::vector<Vec2> out;
  RoundedRectOutline({0.0f, 0.0f, 100.0f, 100.0f}, 20.0f, 16, out);
  // 16 segments need 17 points, and neighbouring corners share none.
  EXPECT_EQ(out.size(), 4u * 17u);
  // The area of a square with four quarter circles cut: 100^2 - (4 - pi) 20^2.
  const float expected = 10000.0f - (4.0f - 3.14159265f) * 400.0f;
  // The exact value is about 9656.6. Chords lie inside the arcs, so the polygon is about 2
  // smaller, well within the tolerance.
  EXPECT_NEAR(0.5f * SignedArea2(out), expected, 10.0f);
  for (const Vec2 p : out) {
    EXPECT_GE(p.x, -1e-3f);
    EXPECT_LE(p.x, 100.0f + 1e-3f);
    // No point sits in a cut corner.
    const float dx = std::max(0.0f, std::max(20.0f - p.x, p.x - 80.0f));
    const float dy = std::max(0.0f, std::max(20.0f - p.y, p.y - 80.0f));
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), 20.0f + 1e-3f);
  }
}

TEST(Shapes, RadiusIsLimitedToHalfTheShorterSide) {
  std::vector<Vec2> out;
  // The radius of 500 is cut to 20, half of the 40 high side. Unlimited, the arcs would run far
  // outside the rectangle.
  RoundedRectOutline({0.0f, 0.0f, 200.0f, 40.0f}, 500.0f, 16, out);
  for (const Vec2 p : out) {
    EXPECT_GE(p.y, -1e-3f);
    EXPECT_LE(p.y, 40.0f + 1e-3f);
  }
  // A pill: a 160 x 40 rectangle and a circle of radius 20.
  EXPECT_NEAR(0.5f * SignedArea2(out), 160.0f * 40.0f + 3.14159265f * 400.0f, 8.0f);
}

TEST(Shapes, ArcSegmentsGrowWithTheRadiusWithinBounds) {
  // A tiny arc is one straight segment, and the count stops at 32 however large the radius, which
  // bounds the number of points in an outline.
  EXPECT_EQ(ArcSegments(0.0f), 1);
  EXPECT_EQ(ArcSegments(0.4f), 1);
  EXPECT_GE(ArcSegments(2.0f), 2);
  EXPECT_LT(ArcSegments(10.0f), ArcSegments(40.0f));
  EXPECT_EQ(ArcSegments(10000.0f), 32);
}

TEST(Shapes, ClipKeepsTheSideBelowTheLimit) {
  std::vector<Vec2> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // Keeps the points whose dot product with the direction is at most the limit, here x <= 25, and
  // changes the polygon in place. To keep the other side, both the direction and the limit change
  // sign, as in the next case: -y <= -60.
  ClipConvex(square, {1.0f, 0.0f}, 25.0f);
  EXPECT_NEAR(0.5f * SignedArea2(square), 2500.0f, 1e-2f);
  for (const Vec2 p : square) EXPECT_LE(p.x, 25.0f + 1e-4f);

  std::vector<Vec2> fromBottom{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  ClipConvex(fromBottom, {0.0f, -1.0f}, -60.0f);  // keeps y >= 60
  EXPECT_NEAR(0.5f * SignedArea2(fromBottom), 4000.0f, 1e-2f);
  for (const Vec2 p : fromBottom) EXPECT_GE(p.y, 60.0f - 1e-4f);

  std::vector<Vec2> gone{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  // The whole square lies beyond x = -1, so the result is an empty list and not a polygon without
  // area.
  ClipConvex(gone, {1.0f, 0.0f}, -1.0f);
  EXPECT_TRUE(gone.empty());
}

struct PieCase {
  float fraction;
  float area;  // of the 100 x 100 square centred on the middle; the share is of the angle
};

class PieAreas : public ::testing::TestWithParam<PieCase> {};

TEST_P(PieAreas, SweepsTheRightShare) {
  const std::vector<Vec2> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  std::vector<Vec2> pie;
  PieOfConvex(square, {50.0f, 50.0f}, GetParam().fraction, pie);
  // A fraction of zero or less gives no points at all. This returns early because there is no area
  // to compare.
  if (GetParam().area == 0.0f) {
    EXPECT_TRUE(pie.empty());
    return;
  }
  EXPECT_NEAR(0.5f * std::fabs(SignedArea2(pie)), GetParam().area, 0.5f);
}

// The share is of the angle, so the area depends on where the edges fall. An eighth is the
// triangle from the top centre to the top right corner, 50 * 50 / 2 = 1250. For 0.9 the missing
// triangle is about 908. Fractions above 1 give the whole square.
INSTANTIATE_TEST_SUITE_P(
    Fractions, PieAreas,
    ::testing::Values(PieCase{0.0f, 0.0f}, PieCase{-1.0f, 0.0f}, PieCase{0.125f, 1250.0f}, PieCase{0.25f, 2500.0f},
                      PieCase{0.5f, 5000.0f},
                      PieCase{0.75f, 7500.0f},  // 324 degrees: all but the triangle from the top centre to 36 degrees left of it,
                      // 50 * 50 tan(36) / 2.
                      PieCase{0.9f, 10000.0f - 1250.0f * 0.7265425f}, PieCase{1.0f, 10000.0f}, PieCase{2.0f, 10000.0f}));

TEST(Shapes, PieStartsAtTheTopAndTurnsClockwise) {
  const std::vector<Vec2> square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  std::vector<Vec2> pie;
  PieOfConvex(square, {50.0f, 50.0f}, 0.25f, pie);
  ASSERT_GE(pie.size(), 3u);
  // The centre comes first, then the points along the edge in clockwise order: 50, 0, then the
  // corner 100, 0 and last 100, 50.
  EXPECT_EQ(pie.front(), (Vec2{50.0f, 50.0f}));
  EXPECT_NEAR(pie[1].x, 50.0f, 1e-3f);  // straight up
  EXPECT_NEAR(pie[1].y, 0.0f, 1e-3f);
  EXPECT_NEAR(pie.back().x, 100.0f, 1e-3f);  // a quarter turn clockwise: straight right
  EXPECT_NEAR(pie.back().y, 50.0f, 1e-3f);
  for (const Vec2 p : pie) {
    EXPECT_GE(p.x, 50.0f - 1e-3f);
    EXPECT_LE(p.y, 50.0f + 1e-3f);
  }
}

TEST(Shapes, RotationTurnsClockwiseOnScreen) {
  std::vector<Vec2> p{{10.0f, 0.0f}};
  // Turns the points in place, in degrees. As y grows downwards, a positive angle looks clockwise.
  Rotate(p, {0.0f, 0.0f}, 90.0f);
  EXPECT_NEAR(p[0].x, 0.0f, 1e-4f);
  EXPECT_NEAR(p[0].y, 10.0f, 1e-4f);  // right turns to down
  Rotate(p, {0.0f, 0.0f}, -90.0f);
  EXPECT_NEAR(p[0].x, 10.0f, 1e-4f);
  EXPECT_NEAR(p[0].y, 0.0f, 1e-4f);
}

TEST(Shapes, FillWithoutFringeCoversThePolygonExactly) {
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  Mesh m;
  // With no fringe there is no rim: the four points are used as they are and make two triangles.
  FillPolygon(square, {engine::Color{}}, 0.0f, m);
  EXPECT_EQ(m.positions.size(), 4u);
  EXPECT_EQ(m.indices.size(), 6u);
  EXPECT_NEAR(MeshArea(m, 2), 100.0f, 1e-3f);
}

TEST(Shapes, FringeFadesOutsideAndKeepsTheSize) {
  const std::vector<Vec2> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
  for (const bool reversed : {false, true}) {
    std::vector<Vec2> pts = square;
    // The same square with the opposite winding. Which side is outside has to follow from the
    // winding; if it were assumed, the rim would fade inwards for one of the two.
    if (reversed) pts.assign(square.rbegin(), square.rend());
    Mesh m;
    FillPolygon(pts, {red, red, red, red}, 1.0f, m);
    // Four inner points come first and the four of the rim after them, so i and i + 4 belong to
    // the same corner. Insetting each side by 0.5 leaves 9 x 9 = 81 opaque.
    ASSERT_EQ(m.positions.size(), 8u);
    // The opaque part is inset by half a pixel, the faded rim reaches half a pixel out.
    EXPECT_NEAR(MeshArea(m, 2), 81.0f, 1e-3f) << "reversed " << reversed;
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(m.colors[i].a, 1.0f);
      EXPECT_FLOAT_EQ(m.colors[i + 4].a, 0.0f);
      EXPECT_GT(m.positions[i].x, -1e-3f);
      EXPECT_LT(m.positions[i].x, 10.0f);
      EXPECT_TRUE(m.positions[i + 4].x < 0.0f || m.positions[i + 4].x > 10.0f);
    }
  }
}

// ---- coverage

float CoveredArea(const std::vector<uint8_t>& _coverage) {
  float sum = 0.0f;
  // Each byte counts as its share of a pixel, so partly covered pixels add to the area as well.
  for (const uint8_t c : _coverage) sum += static_cast<float>(c) / 255.0f;
  return sum;
}

struct CoverageCase {
  const char* name;
  int width;
  int height;
  float radius;
  float area;  // the exact shape's
};

class CoverageAreas : public ::testing::TestWithParam<CoverageCase> {};

TEST_P(CoverageAreas, CoverTheShapesAreaAndAreSymmetric) {
  const CoverageCase& c = GetParam();
  std::vector<uint8_t> coverage;
  RoundedRectCoverage(c.width, c.height, c.radius, coverage);
  ASSERT_EQ(coverage.size(), static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
  // Smoothing trades coverage along the arcs, it neither adds nor loses area.
  EXPECT_NEAR(CoveredArea(coverage), c.area, std::max(1.0f, 0.002f * c.area));
  const auto at = [&](int _x, int _y) {
    return coverage[static_cast<size_t>(_y) * static_cast<size_t>(c.width) + static_cast<size_t>(_x)];
  };
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ(at(x, y), at(c.width - 1 - x, y)) << x << ", " << y;
      ASSERT_EQ(at(x, y), at(x, c.height - 1 - y)) << x << ", " << y;
    }
  }
  // The middle is whole, and so are the straight parts of the sides: they stay hard.
  EXPECT_EQ(at(c.width / 2, c.height / 2), 255);
  // The same limit the coverage applies, needed to know how much of each side is straight. For the
  // pill, 50 becomes 10.
  const float r = std::min(c.radius, 0.5f * static_cast<float>(std::min(c.width, c.height)));
  // The middle of a side is full only where at least one whole pixel of it is straight. The circle
  // has none, so both checks are skipped; the pill has 80 along the top and none at its ends.
  if (static_cast<float>(c.width) - 2.0f * r >= 1.0f) {
    EXPECT_EQ(at(c.width / 2, 0), 255);
  }
  if (static_cast<float>(c.height) - 2.0f * r >= 1.0f) {
    EXPECT_EQ(at(0, c.height / 2), 255);
  }
}

constexpr float PI = 3.14159265f;

// Each area is the rectangle less (4 - pi) r^2 for the four corners. The pill is given as its 80 x
// 20 middle and a circle of radius 10.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CoverageAreas,
    ::testing::Values(CoverageCase{"square", 7, 5, 0.0f, 35.0f},
                      CoverageCase{"rounded", 200, 120, 24.0f, 200.0f * 120.0f - (4.0f - PI) * 24.0f * 24.0f},
                      CoverageCase{"fractional_radius", 61, 33, 7.5f, 61.0f * 33.0f - (4.0f - PI) * 7.5f * 7.5f},
                      CoverageCase{"circle", 80, 80, 40.0f, PI * 40.0f * 40.0f},
                      CoverageCase{"radius_beyond_half_is_a_pill", 100, 20, 50.0f, 80.0f * 20.0f + PI * 100.0f},
                      CoverageCase{"tiny_radius", 9, 9, 0.3f, 81.0f - (4.0f - PI) * 0.09f}),
    [](const ::testing::TestParamInfo<CoverageCase>& _info) { return std::string(_info.param.name); });

TEST(Shapes, CoverageFadesAcrossTheArcOnly) {
  std::vector<uint8_t> coverage;
  RoundedRectCoverage(100, 100, 40.0f, coverage);
  const auto at = [&](int _x, int _y) {
    return static_cast<int>(coverage[static_cast<size_t>(_y) * 100u + static_cast<size_t>(_x)]);
  };
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(5, 5), 0);      // well outside the arc (the corner's centre is at 40, 40)
  EXPECT_EQ(at(20, 20), 255);  // well inside it
  // Along the diagonal the coverage only grows, and the arc's pixels are partly covered.
  int last = 0;
  // The arc crosses the diagonal about 11.7 pixels in, so the partly covered pixels lie around
  // there. Stopping before 40 keeps the walk inside the corner's own square.
  int partial = 0;
  for (int d = 0; d < 40; ++d) {
    EXPECT_GE(at(d, d), last) << d;
    last = at(d, d);
    if (last > 0 && last < 255) ++partial;
  }
  EXPECT_GE(partial, 1);
  EXPECT_LE(partial, 2);  // about one pixel wide
}

TEST(Shapes, ATinyRadiusBarelyTouchesTheCornerPixel) {
  // A radius of 0.3 cuts (1 - pi / 4) 0.09 of a pixel: the corner is all but whole.
  std::vector<uint8_t> coverage;
  RoundedRectCoverage(9, 9, 0.3f, coverage);
  // The cut is about 0.019 of a pixel, or 5 of 255, so around 250 is expected and 245 leaves some
  // room. The pixel beside it is beyond the arc and must stay full.
  EXPECT_GE(coverage[0], 245);
  EXPECT_EQ(coverage[1], 255);
}

struct CutCase {
  const char* name;
  int width;
  int height;
  float radius;
  int cutColumns;
  int cutRows;
  int keptColumns;  // what is left after the cut is limited to the straight middle
  int keptRows;
};

class CoverageCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(CoverageCuts, AreTheWholeCoverageWithoutTheCutMiddle) {
  const CutCase& c = GetParam();
  std::vector<uint8_t> whole;
  RoundedRectCoverage(c.width, c.height, c.radius, whole);
  std::vector<uint8_t> cut;
  RoundedRectCoverage(c.width, c.height, c.radius, cut, c.cutColumns, c.cutRows);
  ASSERT_EQ(cut.size(), static_cast<size_t>(c.keptColumns) * static_cast<size_t>(c.keptRows));
  // Each side of the cut is the whole coverage's own side, pixel for pixel.
  const int span = RoundedRectCornerSpan(c.width, c.height, c.radius);
  // Maps a kept index to the whole shape's. The indices before the last corner span stay; those in
  // it move on by the number cut. With 100 of 200 columns kept and a span of 25, 0 to 74 stay and
  // 75 to 99 become 175 to 199.
  const auto source = [span](int _kept, int _length, int _i) { return _i < _kept - span ? _i : _i + (_length - _kept); };
  for (int y = 0; y < c.keptRows; ++y) {
    for (int x = 0; x < c.keptColumns; ++x) {
      const int wx = source(c.keptColumns, c.width, x);
      const int wy = source(c.keptRows, c.height, y);
      ASSERT_EQ(cut[static_cast<size_t>(y) * static_cast<size_t>(c.keptColumns) + static_cast<size_t>(x)],
                whole[static_cast<size_t>(wy) * static_cast<size_t>(c.width) + static_cast<size_t>(wx)])
          << x << ", " << y;
    }
  }
}

// A cut can take at most the length less two corner spans. For 100 x 60 with radius 10 that is 80
// columns and 40 rows, so asking for 95 and 50 leaves 20 x 20. The pill's radius is limited to 10
// first, so no rows can go but all 30 columns can. Square corners have no span, and a single pixel
// may be all that is left.
INSTANTIATE_TEST_SUITE_P(Shapes, CoverageCuts,
                         ::testing::Values(CutCase{"nothing_cut", 61, 33, 7.5f, 0, 0, 61, 33},
                                           CutCase{"middle_columns_and_rows", 200, 120, 24.5f, 100, 40, 100, 80},
                                           CutCase{"square_corners", 90, 70, 0.0f, 89, 69, 1, 1},
                                           CutCase{"a_cut_into_the_corners_stops_at_them", 100, 60, 10.0f, 95, 50, 20, 20},
                                           CutCase{"a_circle_has_no_straight_middle", 40, 40, 20.0f, 10, 10, 40, 40},
                                           CutCase{"a_pill_keeps_its_round_ends", 100, 20, 50.0f, 30, 5, 70, 20},
                                           CutCase{"negative_cuts_cut_nothing", 30, 30, 4.0f, -3, -3, 30, 30}),
                         [](const ::testing::TestParamInfo<CutCase>& _info) { return std::string(_info.param.name); });

TEST(Shapes, TheCornerSpanIsTheRoundedUpRadiusWithinTheShape) {
  EXPECT_EQ(RoundedRectCornerSpan(100, 60, 0.0f), 0);
  EXPECT_EQ(RoundedRectCornerSpan(100, 60, 0.3f), 1);
  // Rounded up, so a pixel the arc only partly crosses still belongs to the corner and is never
  // part of the repeated middle.
  EXPECT_EQ(RoundedRectCornerSpan(100, 60, 7.5f), 8);
  EXPECT_EQ(RoundedRectCornerSpan(100, 60, 45.0f), 30) << "the radius is limited to half the shorter side";
  EXPECT_EQ(RoundedRectCornerSpan(0, 60, 4.0f), 0);
}

TEST(Shapes, CoverageOfNothingIsEmpty) {
  // Filled beforehand, so the test shows that old contents are cleared when there is nothing to
  // cover.
  std::vector<uint8_t> coverage{1, 2, 3};
  RoundedRectCoverage(0, 10, 2.0f, coverage);
  EXPECT_TRUE(coverage.empty());
  RoundedRectCoverage(10, -1, 2.0f, coverage);
  EXPECT_TRUE(coverage.empty());
}

TEST(Shapes, DegeneratePolygonsGiveNothing) {
  Mesh m;
  // Two points, three in a line and four in the same place: none has an area. The three calls
  // share one mesh, so anything added by any of them would show at the end.
  FillPolygon({{0, 0}, {10, 0}}, {}, 1.0f, m);
  FillPolygon({{0, 0}, {10, 0}, {20, 0}}, {}, 1.0f, m);
  FillPolygon({{5, 5}, {5, 5}, {5, 5}, {5, 5}}, {}, 1.0f, m);
  EXPECT_TRUE(m.positions.empty());
  EXPECT_TRUE(m.indices.empty());
}

}  // namespace
}  // namespace platform::sdl::shapes
