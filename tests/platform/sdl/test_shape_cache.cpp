// The baked shapes of the software renderer: what a texture holds, which shapes share one, and
// the cache's bounds.
#include "platform/sdl/shape_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace platform::sdl {
namespace {

constexpr SDL_Color PURPLE{0x7C, 0x6C, 0xF2, 0xFF};
constexpr SDL_Color HALF_WHITE{0xFF, 0xFF, 0xFF, 0x80};

ShapeKey Key(int _w, int _h, float _radius, SDL_Color _top, SDL_Color _bottom) {
  return ShapeKey{.width = _w, .height = _h, .radius = static_cast<int>(_radius * 16.0f), .top = _top, .bottom = _bottom};
}
ShapeKey Key(int _w, int _h, float _radius, SDL_Color _color) { return Key(_w, _h, _radius, _color, _color); }

TEST(GradientRow, TakesEachRowAtItsMiddle) {
  const SDL_Color black{0, 0, 0, 0};
  const SDL_Color white{255, 255, 255, 255};
  const auto channel = [&](int _row, int _rows) { return static_cast<int>(GradientRow(black, white, _row, _rows).r); };
  EXPECT_EQ(channel(0, 2), 64);   // a quarter of the way
  EXPECT_EQ(channel(1, 2), 191);  // three quarters
  EXPECT_EQ(channel(0, 1), 128);
  EXPECT_EQ(channel(0, 255), 1);      // 0.5, rounded up
  EXPECT_EQ(channel(254, 255), 255);  // 254.5
  EXPECT_EQ(channel(127, 255), 128);
  EXPECT_EQ(channel(3, 0), 0) << "no rows: the top colour";
  const SDL_Color c = GradientRow({10, 20, 30, 40}, {110, 220, 130, 240}, 1, 4);
  EXPECT_EQ(c.r, 48);
  EXPECT_EQ(c.g, 95);
  EXPECT_EQ(c.b, 68);
  EXPECT_EQ(c.a, 115);
}

class ShapeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(m_surface, nullptr) << SDL_GetError();
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    ASSERT_NE(m_renderer, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    m_cache.Clear();
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
  }

  // The texture copied as it is (no blending, pixel for pixel) onto the cleared surface; its
  // pixel at x, y.
  SDL_Color Baked(SDL_Texture* _texture, int _x, int _y) {
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
    SDL_Rect size{};
    SDL_QueryTexture(_texture, nullptr, nullptr, &size.w, &size.h);
    SDL_RenderCopy(m_renderer, _texture, nullptr, &size);
    SDL_RenderFlush(m_renderer);
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    const Uint32 p = static_cast<const Uint32*>(m_surface->pixels)[_y * (m_surface->pitch / 4) + _x];
    SDL_Color c{};
    SDL_GetRGBA(p, m_surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

  SDL_Surface* m_surface = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  ShapeCache m_cache{8, size_t{1} << 20};
};

::testing::AssertionResult Near(SDL_Color _actual, SDL_Color _expected, int _tolerance = 1) {
  const auto off = [&](Uint8 _a, Uint8 _b) { return std::abs(static_cast<int>(_a) - static_cast<int>(_b)) > _tolerance; };
  if (!off(_actual.r, _expected.r) && !off(_actual.g, _expected.g) && !off(_actual.b, _expected.b) &&
      !off(_actual.a, _expected.a)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "(" << +_actual.r << ", " << +_actual.g << ", " << +_actual.b << ", " << +_actual.a
                                       << ") is not (" << +_expected.r << ", " << +_expected.g << ", " << +_expected.b << ", "
                                       << +_expected.a << ")";
}

TEST_F(ShapeCacheTest, ATextureHoldsTheColourTimesTheCoverage) {
  // Opaque and translucent colours are kept in different channel orders; both read back right.
  for (const SDL_Color color : {PURPLE, HALF_WHITE, SDL_Color{0x10, 0x80, 0xF0, 0x40}}) {
    SDL_Texture* t = m_cache.Get(m_renderer, Key(16, 16, 8.0f, color));
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(Near(Baked(t, 8, 8), color));
    EXPECT_EQ(Baked(t, 0, 0).a, 0) << "outside the arc";
    const SDL_Color edge = Baked(t, 8, 0);
    EXPECT_GT(edge.a, 0);
    EXPECT_LE(edge.a, color.a);
  }
}

TEST_F(ShapeCacheTest, AGradientRunsDownTheRows) {
  const SDL_Color top{200, 0, 0, 255};
  const SDL_Color bottom{0, 0, 200, 128};
  SDL_Texture* t = m_cache.Get(m_renderer, Key(8, 8, 0.0f, top, bottom));
  ASSERT_NE(t, nullptr);
  for (const int row : {0, 3, 7}) EXPECT_TRUE(Near(Baked(t, 4, row), GradientRow(top, bottom, row, 8))) << "row " << row;
}

TEST_F(ShapeCacheTest, TheSameShapeIsBakedOnce) {
  SDL_Texture* first = m_cache.Get(m_renderer, Key(20, 10, 4.0f, PURPLE));
  SDL_Texture* again = m_cache.Get(m_renderer, Key(20, 10, 4.0f, PURPLE));
  EXPECT_EQ(first, again);
  EXPECT_EQ(m_cache.baked(), 1u);
  EXPECT_EQ(m_cache.cached(), 1u);
  EXPECT_EQ(m_cache.bytes(), 20u * 10u * 4u);
}

struct KeyChange {
  const char* what;
  ShapeKey key;
};

class ShapeCacheKeys : public ShapeCacheTest, public ::testing::WithParamInterface<KeyChange> {};

TEST_P(ShapeCacheKeys, AnyChangeMakesANewTexture) {
  SDL_Texture* base = m_cache.Get(m_renderer, Key(20, 10, 4.0f, PURPLE));
  SDL_Texture* changed = m_cache.Get(m_renderer, GetParam().key);
  ASSERT_NE(changed, nullptr);
  EXPECT_NE(changed, base);
  EXPECT_EQ(m_cache.baked(), 2u);
  EXPECT_EQ(m_cache.Get(m_renderer, Key(20, 10, 4.0f, PURPLE)), base) << "the first is still kept";
}

INSTANTIATE_TEST_SUITE_P(Changes, ShapeCacheKeys,
                         ::testing::Values(KeyChange{"width", Key(21, 10, 4.0f, PURPLE)},
                                           KeyChange{"height", Key(20, 11, 4.0f, PURPLE)},
                                           KeyChange{"radius", Key(20, 10, 4.5f, PURPLE)},
                                           KeyChange{"colour", Key(20, 10, 4.0f, SDL_Color{0x7C, 0x6C, 0xF1, 0xFF})},
                                           KeyChange{"opacity", Key(20, 10, 4.0f, SDL_Color{0x7C, 0x6C, 0xF2, 0xFE})},
                                           KeyChange{"gradient", Key(20, 10, 4.0f, PURPLE, HALF_WHITE)}),
                         [](const ::testing::TestParamInfo<KeyChange>& _info) { return std::string(_info.param.what); });

TEST_F(ShapeCacheTest, TheLeastRecentlyUsedGoFirstAtTheCountCap) {
  ShapeCache cache(3, size_t{1} << 20);
  for (int w = 1; w <= 3; ++w) ASSERT_NE(cache.Get(m_renderer, Key(w, 4, 0.0f, HALF_WHITE)), nullptr);
  ASSERT_NE(cache.Get(m_renderer, Key(1, 4, 0.0f, HALF_WHITE)), nullptr);  // used again: now the newest
  ASSERT_NE(cache.Get(m_renderer, Key(4, 4, 0.0f, HALF_WHITE)), nullptr);  // pushes out width 2
  EXPECT_EQ(cache.cached(), 3u);
  EXPECT_EQ(cache.baked(), 4u);
  ASSERT_NE(cache.Get(m_renderer, Key(1, 4, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.baked(), 4u) << "width 1 was kept";
  ASSERT_NE(cache.Get(m_renderer, Key(2, 4, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.baked(), 5u) << "width 2 was gone";
  cache.Clear();
}

TEST_F(ShapeCacheTest, TheBytesStayWithinTheBudget) {
  // Room for four 10 x 10 textures; each one more pushes the oldest out.
  ShapeCache cache(100, 4 * 10 * 10 * 4);
  for (int i = 0; i < 7; ++i) {
    ASSERT_NE(cache.Get(m_renderer, Key(10, 10, 0.0f, SDL_Color{static_cast<Uint8>(i), 0, 0, 128})), nullptr);
    EXPECT_LE(cache.bytes(), 4u * 10u * 10u * 4u);
  }
  EXPECT_EQ(cache.cached(), 4u);
  EXPECT_EQ(cache.baked(), 7u);
  cache.Clear();
  EXPECT_EQ(cache.cached(), 0u);
  EXPECT_EQ(cache.bytes(), 0u);
}

TEST_F(ShapeCacheTest, AShapeTooLargeToKeepIsRefused) {
  // More than a quarter of the budget would push out most of the others.
  ShapeCache cache(100, 4 * 100 * 4);
  ASSERT_NE(cache.Get(m_renderer, Key(10, 10, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.Get(m_renderer, Key(11, 10, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.Get(m_renderer, Key(0, 10, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.cached(), 1u);
  EXPECT_EQ(cache.baked(), 1u);
  cache.Clear();
}

TEST_F(ShapeCacheTest, AShapeLargerThanTheBudgetButNotThanTheLargestIsKeptAlone) {
  // Budget for two 10 x 10 textures; the largest kept is 20 x 10, the budget's size.
  ShapeCache cache(100, 2 * 10 * 10 * 4, 3 * 10 * 10 * 4);
  ASSERT_NE(cache.Get(m_renderer, Key(10, 10, 0.0f, HALF_WHITE)), nullptr);
  ASSERT_NE(cache.Get(m_renderer, Key(10, 11, 0.0f, HALF_WHITE)), nullptr);
  ASSERT_NE(cache.Get(m_renderer, Key(30, 10, 0.0f, HALF_WHITE)), nullptr) << "larger than the budget, not than the largest";
  EXPECT_EQ(cache.cached(), 1u) << "the others made room";
  EXPECT_EQ(cache.bytes(), 30u * 10u * 4u);
  ASSERT_NE(cache.Get(m_renderer, Key(30, 10, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.baked(), 3u) << "kept";
  EXPECT_EQ(cache.Get(m_renderer, Key(31, 10, 0.0f, HALF_WHITE)), nullptr) << "larger than the largest";
  ASSERT_NE(cache.Get(m_renderer, Key(10, 10, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_LE(cache.bytes(), 2u * 10u * 10u * 4u) << "the large one made room in turn";
  cache.Clear();
}

}  // namespace
}  // namespace platform::sdl
