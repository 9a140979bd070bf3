// The baked shapes of the software renderer: what a texture holds, which shapes share one, and
// the cache's bounds.
#include "platform/sdl/shape_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/shapes.h"

namespace platform::sdl {
namespace {

// One opaque and one translucent colour, because `BakedFormat` and `BakedPixel` depend on whether
// a shape is opaque.
constexpr SDL_Color PURPLE{0x7C, 0x6C, 0xF2, 0xFF};
constexpr SDL_Color HALF_WHITE{0xFF, 0xFF, 0xFF, 0x80};

// The key holds the radius in sixteenths of a pixel, cut down to a whole number: 4.5 becomes 72,
// and 44.6 becomes 713, which stands for 44.5625. Code that turns a key back into a radius must
// divide by 16 and not reuse the number passed in here.
ShapeKey Key(int _w, int _h, float _radius, SDL_Color _top, SDL_Color _bottom) {
  return ShapeKey{.width = _w, .height = _h, .radius = static_cast<int>(_radius * 16.0f), .top = _top, .bottom = _bottom};
}
ShapeKey Key(int _w, int _h, float _radius, SDL_Color _color) { return Key(_w, _h, _radius, _color, _color); }

// The share of the way down is (row + 0.5) / rows, so neither end colour is reached exactly unless
// rounding gets there. Row 1 of 4 lies at 0.375: red goes from 10 to 110 and gives 47.5, rounded
// to 48, while green goes from 20 to 220 and gives exactly 95. Alpha is mixed like the other
// channels.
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

// Gives each test a software renderer that draws into a surface the test can read directly, and a
// small cache. The tests that need other bounds make their own `ShapeCache` on the same renderer.
class ShapeCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The 64 x 64 size limits what `Baked` can look at: a larger texture would be clipped, and x
    // and y must stay below 64. Four bytes a pixel let it read each one as a `Uint32`.
    m_surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(m_surface, nullptr) << SDL_GetError();
    m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    ASSERT_NE(m_renderer, nullptr) << SDL_GetError();
  }
  // Textures belong to the renderer that made them, so the cache lets go of its own before the
  // renderer is destroyed, and the surface goes last because the renderer draws into it. The null
  // checks matter because this also runs after a failed assertion in `SetUp`.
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
    // Without blending, the copy writes the texture's own alpha to the surface; blending would mix
    // it with the cleared background and the test would read a different value.
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
    SDL_Rect size{};
    SDL_QueryTexture(_texture, nullptr, nullptr, &size.w, &size.h);
    SDL_RenderCopy(m_renderer, _texture, nullptr, &size);
    // SDL may queue drawing commands, so the surface's pixels can be read only after the flush.
    SDL_RenderFlush(m_renderer);
    // The texture is still the cache's and later calls can hand it out again, so blending is put
    // back on.
    SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_BLEND);
    // The pitch is in bytes and may include padding, so a row's start is found from pitch / 4 and
    // not from the width.
    const Uint32 p = static_cast<const Uint32*>(m_surface->pixels)[_y * (m_surface->pitch / 4) + _x];
    SDL_Color c{};
    SDL_GetRGBA(p, m_surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
  }

  SDL_Surface* m_surface = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  // At most 8 textures and 1 MiB. With no third argument the largest shape kept is a quarter of
  // the budget, here 256 KiB.
  ShapeCache m_cache{8, size_t{1} << 20};
};

::testing::AssertionResult Near(SDL_Color _actual, SDL_Color _expected, int _tolerance = 1) {
  // True when two channel values differ by more than the tolerance. The default of 1 allows for
  // rounding when a colour is stored and read back.
  const auto off = [&](Uint8 _a, Uint8 _b) { return std::abs(static_cast<int>(_a) - static_cast<int>(_b)) > _tolerance; };
  if (!off(_actual.r, _expected.r) && !off(_actual.g, _expected.g) && !off(_actual.b, _expected.b) &&
      !off(_actual.a, _expected.a)) {
    return ::testing::AssertionSuccess();
  }
  // The unary plus turns each `Uint8` into an int; without it the stream would print the channels
  // as characters.
  return ::testing::AssertionFailure() << "(" << +_actual.r << ", " << +_actual.g << ", " << +_actual.b << ", " << +_actual.a
                                       << ") is not (" << +_expected.r << ", " << +_expected.g << ", " << +_expected.b << ", "
                                       << +_expected.a << ")";
}

TEST_F(ShapeCacheTest, ATextureHoldsTheColourTimesTheCoverage) {
  // Opaque and translucent colours are kept in different channel orders; both read back right.
  for (const SDL_Color color : {PURPLE, HALF_WHITE, SDL_Color{0x10, 0x80, 0xF0, 0x40}}) {
    // 16 x 16 with a radius of 8 is a circle centred on 8, 8. The pixel at 8, 8 is fully covered
    // and must show the plain colour. Even the inner corner of pixel 0, 0 is about 9.9 from the
    // centre, so that pixel stays empty, and 8, 0 touches the top of the arc.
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
  // The ends differ in alpha as well, one opaque and one not, so the shape as a whole counts as
  // translucent. Row 0 of 8 is a sixteenth of the way down: alpha is about 247, not 255.
  const SDL_Color top{200, 0, 0, 255};
  const SDL_Color bottom{0, 0, 200, 128};
  SDL_Texture* t = m_cache.Get(m_renderer, Key(8, 8, 0.0f, top, bottom));
  ASSERT_NE(t, nullptr);
  for (const int row : {0, 3, 7}) EXPECT_TRUE(Near(Baked(t, 4, row), GradientRow(top, bottom, row, 8))) << "row " << row;
}

TEST_F(ShapeCacheTest, TheSameShapeIsBakedOnce) {
  // `baked` counts the textures made over the cache's life and `cached` those held now, so a
  // repeated key must leave both at 1.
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

// Takes the renderer and cache from the fixture and the key from the parameter, so every change
// starts with an empty cache.
class ShapeCacheKeys : public ShapeCacheTest, public ::testing::WithParamInterface<KeyChange> {};

TEST_P(ShapeCacheKeys, AnyChangeMakesANewTexture) {
  SDL_Texture* base = m_cache.Get(m_renderer, Key(20, 10, 4.0f, PURPLE));
  SDL_Texture* changed = m_cache.Get(m_renderer, GetParam().key);
  ASSERT_NE(changed, nullptr);
  // Comparing pointers means something here because the cache has room for both: the first texture
  // has not been freed, so its address cannot have been reused.
  EXPECT_NE(changed, base);
  EXPECT_EQ(m_cache.baked(), 2u);
  EXPECT_EQ(m_cache.Get(m_renderer, Key(20, 10, 4.0f, PURPLE)), base) << "the first is still kept";
}

// Each key differs from the base, 20 x 10 with radius 4 in opaque purple, in one respect. The
// steps are small on purpose: half a pixel of radius is 72 sixteenths against 64, and the colour
// and opacity change by 1. A key compared too loosely would return the base texture.
INSTANTIATE_TEST_SUITE_P(Changes, ShapeCacheKeys,
                         ::testing::Values(KeyChange{"width", Key(21, 10, 4.0f, PURPLE)},
                                           KeyChange{"height", Key(20, 11, 4.0f, PURPLE)},
                                           KeyChange{"radius", Key(20, 10, 4.5f, PURPLE)},
                                           KeyChange{"colour", Key(20, 10, 4.0f, SDL_Color{0x7C, 0x6C, 0xF1, 0xFF})},
                                           KeyChange{"opacity", Key(20, 10, 4.0f, SDL_Color{0x7C, 0x6C, 0xF2, 0xFE})},
                                           KeyChange{"gradient", Key(20, 10, 4.0f, PURPLE, HALF_WHITE)}),
                         [](const ::testing::TestParamInfo<KeyChange>& _info) { return std::string(_info.param.what); });

TEST_F(ShapeCacheTest, TheLeastRecentlyUsedGoFirstAtTheCountCap) {
  // From oldest to newest the widths go 1, 2, 3, then 2, 3, 1 after the second use of width 1.
  // Width 4 pushes out 2 and leaves 3, 1, 4. The budget of 1 MiB is never near, so the count alone
  // decides.
  ShapeCache cache(3, size_t{1} << 20);
  for (int w = 1; w <= 3; ++w) ASSERT_NE(cache.Get(m_renderer, Key(w, 4, 0.0f, HALF_WHITE)), nullptr);
  ASSERT_NE(cache.Get(m_renderer, Key(1, 4, 0.0f, HALF_WHITE)), nullptr);  // used again: now the newest
  ASSERT_NE(cache.Get(m_renderer, Key(4, 4, 0.0f, HALF_WHITE)), nullptr);  // pushes out width 2
  EXPECT_EQ(cache.cached(), 3u);
  EXPECT_EQ(cache.baked(), 4u);
  ASSERT_NE(cache.Get(m_renderer, Key(1, 4, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.baked(), 4u) << "width 1 was kept";
  // This bakes width 2 again, which raises `baked` to 5. It also pushes out width 3, so checks
  // added after this line must not expect that one.
  ASSERT_NE(cache.Get(m_renderer, Key(2, 4, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.baked(), 5u) << "width 2 was gone";
  cache.Clear();
}

TEST_F(ShapeCacheTest, TheBytesStayWithinTheBudget) {
  // Room for four 10 x 10 textures; each one more pushes the oldest out.
  ShapeCache cache(100, 4 * 10 * 10 * 4);
  for (int i = 0; i < 7; ++i) {
    // The red value makes each key different, so all seven calls bake: the last three each push
    // one out, leaving four cached and seven baked.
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
  // The new 400 bytes come on top of 1200, so the large texture has to go before the cache is
  // within its budget again.
  ASSERT_NE(cache.Get(m_renderer, Key(10, 10, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_LE(cache.bytes(), 2u * 10u * 10u * 4u) << "the large one made room in turn";
  cache.Clear();
}

// ---- large shapes, whose textures keep a band of their middle

struct LayoutCase {
  const char* name;
  ShapeKey key;
  int textureWidth;
  int textureHeight;
};

// `Layout` works from the key alone, so these cases need neither a renderer nor a cache.
class ShapeLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ShapeLayouts, KeepTheCornersAndABandOfTheMiddle) {
  const LayoutCase& c = GetParam();
  const BakedShape layout = ShapeCache::Layout(c.key);
  EXPECT_EQ(layout.width, c.key.width);
  EXPECT_EQ(layout.height, c.key.height);
  // The span has to come from the key's radius and not the one the case was written with, as `Key`
  // has already cut it to sixteenths: 44.6 is 44.5625 here, which still rounds up to 45.
  EXPECT_EQ(layout.edge, shapes::RoundedRectCornerSpan(c.key.width, c.key.height, static_cast<float>(c.key.radius) / 16.0f));
  EXPECT_EQ(layout.textureWidth, c.textureWidth);
  EXPECT_EQ(layout.textureHeight, c.textureHeight);
}

// The kept band is the larger of 16 and 16384 divided by the length across it, rounded up: 16384 /
// 400 gives 41 rows, while 16384 / 1900 gives 9 columns, so 16 are kept. Both corner spans are
// added to it. The wide panel keeps 90 + 17 = 107 rows first, and its columns then follow from
// those: 16384 / 107 gives 154, plus 90.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeLayouts,
    ::testing::Values(
        // 256 KiB or less: whole.
        LayoutCase{"small_is_whole", Key(256, 256, 20.0f, HALF_WHITE), 256, 256},
        // A veil over a whole tall window: 16 full rows.
        LayoutCase{"a_flat_veil_keeps_rows", Key(1069, 1900, 0.0f, HALF_WHITE), 1069, 16},
        LayoutCase{"a_narrow_veil_keeps_more_rows", Key(400, 1900, 0.0f, HALF_WHITE), 400, 41},
        // A gradient's rows differ: it keeps columns.
        LayoutCase{"a_gradient_keeps_columns", Key(1069, 1900, 0.0f, PURPLE, HALF_WHITE), 16, 1900},
        LayoutCase{"a_rounded_gradient_keeps_its_corners", Key(1000, 1000, 40.0f, PURPLE, HALF_WHITE), 80 + 17, 1000},
        // A wide panel keeps rows and then columns, those of its corners and a band.
        LayoutCase{"a_wide_panel_keeps_rows_and_columns", Key(1009, 163, 44.6f, HALF_WHITE), 90 + 154, 90 + 17},
        // A pill's round ends are most of it; cutting a circle saves nothing.
        LayoutCase{"a_pill_keeps_its_ends", Key(1633, 772, 386.0f, HALF_WHITE), 772 + 22, 772},
        LayoutCase{"a_circle_is_whole", Key(772, 772, 386.0f, HALF_WHITE), 772, 772}),
    [](const ::testing::TestParamInfo<LayoutCase>& _info) { return std::string(_info.param.name); });

// Draws the shape's part with its copies, and its whole picture in one copy, each blended onto
// the same busy background; the two must be the same to the last pixel.
class BandedShapes : public ::testing::Test {
 protected:
  // Large enough for each shape below at its offset: the widest is 716 and starts at 3, ending at
  // 719. A shape that went past the edge would be clipped and partly unchecked.
  static constexpr int SIZE = 720;

  void SetUp() override {
    for (SDL_Surface*& s : m_surfaces) {
      s = SDL_CreateRGBSurfaceWithFormat(0, SIZE, SIZE, 32, SDL_PIXELFORMAT_ARGB8888);
      ASSERT_NE(s, nullptr) << SDL_GetError();
    }
    // One surface for each way of drawing, so the two pictures can be compared pixel by pixel.
    m_banded = SDL_CreateSoftwareRenderer(m_surfaces[0]);
    m_whole = SDL_CreateSoftwareRenderer(m_surfaces[1]);
    ASSERT_NE(m_banded, nullptr) << SDL_GetError();
    ASSERT_NE(m_whole, nullptr) << SDL_GetError();
  }
  void TearDown() override {
    // The cached textures were made by `m_banded`, so they are released before it is destroyed.
    m_cache.Clear();
    for (SDL_Renderer* r : {m_banded, m_whole}) {
      if (r) SDL_DestroyRenderer(r);
    }
    for (SDL_Surface* s : m_surfaces) {
      if (s) SDL_FreeSurface(s);
    }
  }

  // Stripes of every colour and opacity, so a blend that differs anywhere shows.
  static void Background(SDL_Surface* _surface) {
    for (int y = 0; y < SIZE; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(_surface->pixels) + y * _surface->pitch);
      for (int x = 0; x < SIZE; ++x) {
        // Alpha, red, green and blue from the top byte down, as the surface's format has them. The
        // mask makes each channel wrap, for example alpha at x = 40, y = 0 is 280 & 255 = 24.
        row[x] = static_cast<Uint32>((x * 7 + y * 3) & 0xFF) << 24 | static_cast<Uint32>((x * 13) & 0xFF) << 16 |
                 static_cast<Uint32>((y * 5) & 0xFF) << 8 | static_cast<Uint32>((x ^ y) & 0xFF);
      }
    }
  }

  // The whole shape's texture, baked as the cache bakes a small one.
  SDL_Texture* WholeTexture(const ShapeKey& _key) {
    // Covers all pixels of the shape without a band, so it does not depend on `Layout` or
    // `ShapeCopies`, the two things being tested.
    std::vector<uint8_t> coverage;
    shapes::RoundedRectCoverage(_key.width, _key.height, static_cast<float>(_key.radius) / 16.0f, coverage);
    // Both ends must be opaque; one translucent end puts the whole shape in the translucent
    // format. `BakedPixel` and `BakedFormat` must get the same answer, or the channels would be
    // read in the wrong order.
    const bool opaque = _key.top.a == 255 && _key.bottom.a == 255;
    std::vector<uint32_t> pixels(coverage.size());
    for (int y = 0; y < _key.height; ++y) {
      const SDL_Color c = GradientRow(_key.top, _key.bottom, y, _key.height);
      for (int x = 0; x < _key.width; ++x) {
        const size_t i = static_cast<size_t>(y) * static_cast<size_t>(_key.width) + static_cast<size_t>(x);
        // Adding 127 before dividing rounds to the nearest: coverage 128 with alpha 128 gives 64.
        // Full coverage returns the alpha unchanged.
        pixels[i] = BakedPixel(opaque, c, (static_cast<uint32_t>(coverage[i]) * c.a + 127) / 255);
      }
    }
    // Made for `m_whole`, since a texture works only with its own renderer. The caller destroys
    // it.
    SDL_Texture* t = SDL_CreateTexture(m_whole, BakedFormat(opaque), SDL_TEXTUREACCESS_STATIC, _key.width, _key.height);
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, pixels.data(), _key.width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    return t;
  }

  // The shape drawn with its top-left at `_at`, only its part `_part` (shape pixels), both ways.
  ::testing::AssertionResult DrawsTheSame(const ShapeKey& _key, SDL_Point _at, const SDL_Rect& _part) {
    // Painted anew for each call, because the last comparison left its drawing on both surfaces.
    Background(m_surfaces[0]);
    Background(m_surfaces[1]);
    const BakedShape shape = m_cache.Shape(m_banded, _key);
    if (!shape.texture) return ::testing::AssertionFailure() << "not baked";
    ShapeCopies(shape, _part, m_copies);
    for (const ShapeCopy& c : m_copies) {
      // The copies are in the shape's own pixels, so the position on the surface is added here.
      // `from` stays as it is, since it refers to the texture.
      const SDL_Rect to{c.to.x + _at.x, c.to.y + _at.y, c.to.w, c.to.h};
      SDL_RenderCopy(m_banded, shape.texture, &c.from, &to);
    }
    SDL_RenderFlush(m_banded);
    SDL_Texture* whole = WholeTexture(_key);
    if (!whole) return ::testing::AssertionFailure() << SDL_GetError();
    const SDL_Rect to{_part.x + _at.x, _part.y + _at.y, _part.w, _part.h};
    SDL_RenderCopy(m_whole, whole, &_part, &to);
    SDL_RenderFlush(m_whole);
    SDL_DestroyTexture(whole);
    // Compares the whole surface and not just the part, so a copy that spills outside the part is
    // found too.
    for (int y = 0; y < SIZE; ++y) {
      const auto* a =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_surfaces[0]->pixels) + y * m_surfaces[0]->pitch);
      const auto* b =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(m_surfaces[1]->pixels) + y * m_surfaces[1]->pitch);
      for (int x = 0; x < SIZE; ++x) {
        if (a[x] != b[x]) {
          return ::testing::AssertionFailure()
                 << "pixel " << x << ", " << y << ": " << a[x] << " is not " << b[x] << " (" << m_copies.size() << " copies)";
        }
      }
    }
    return ::testing::AssertionSuccess();
  }

  SDL_Surface* m_surfaces[2] = {nullptr, nullptr};
  SDL_Renderer* m_banded = nullptr;
  SDL_Renderer* m_whole = nullptr;
  // The budget of 16 MiB lets shapes up to 4 MiB in, enough for the ones drawn here, which stay
  // under 2 MiB when whole.
  ShapeCache m_cache{8, size_t{16} << 20};
  std::vector<ShapeCopy> m_copies;
};

TEST_F(BandedShapes, DrawTheSamePixelsAsTheWholeShape) {
  const struct {
    const char* what;
    ShapeKey key;
  } shapes[] = {
      {"a translucent veil", Key(700, 700, 0.0f, SDL_Color{255, 255, 255, 147})},
      {"an opaque rounded panel", Key(690, 420, 30.5f, SDL_Color{58, 46, 79, 255})},
      {"a translucent rounded panel", Key(700, 500, 44.6f, SDL_Color{255, 246, 218, 128})},
      {"a gradient", Key(710, 600, 12.0f, SDL_Color{200, 40, 10, 230}, SDL_Color{20, 90, 250, 70})},
      {"a pill", Key(716, 300, 150.0f, SDL_Color{255, 255, 255, 102})},
  };
  for (const auto& s : shapes) {
    const BakedShape layout = ShapeCache::Layout(s.key);
    // Without this check a shape kept whole would pass easily, as both sides would draw a complete
    // texture and no band would be tested.
    ASSERT_TRUE(layout.textureWidth < s.key.width || layout.textureHeight < s.key.height) << s.what << " is kept whole";
    const SDL_Rect all{0, 0, s.key.width, s.key.height};
    EXPECT_TRUE(DrawsTheSame(s.key, {3, 5}, all)) << s.what;
    // Parts that start and end inside the corners, the bands and between the copies.
    EXPECT_TRUE(DrawsTheSame(s.key, {2, 1}, {7, 50, s.key.width - 90, s.key.height - 61})) << s.what << ", a part";
    EXPECT_TRUE(DrawsTheSame(s.key, {0, 0}, {s.key.width - 100, 3, 100, 150})) << s.what << ", its right side";
    EXPECT_TRUE(DrawsTheSame(s.key, {0, 0}, {200, 130, 1, s.key.height - 130})) << s.what << ", a column";
  }
}

TEST_F(BandedShapes, CopiesCoverThePartOnceInTheTexture) {
  // With 16384 / 1069 rounded up to 16 rows, and 2 for each corner span, the texture is 20 rows
  // high, so the part's 1850 rows need many copies of the same band.
  const ShapeKey key = Key(1069, 1900, 2.0f, HALF_WHITE);
  const BakedShape shape = ShapeCache::Layout(key);
  ASSERT_LT(shape.textureHeight, key.height);
  const SDL_Rect part{10, 20, 1000, 1850};
  ShapeCopies(shape, part, m_copies);
  long long area = 0;
  for (const ShapeCopy& c : m_copies) {
    // Equal sizes mean nothing is stretched, which would blend neighbouring pixels or repeat them
    // unevenly.
    EXPECT_EQ(c.from.w, c.to.w);
    EXPECT_EQ(c.from.h, c.to.h);
    EXPECT_GE(c.from.x, 0);
    EXPECT_GE(c.from.y, 0);
    EXPECT_LE(c.from.x + c.from.w, shape.textureWidth);
    EXPECT_LE(c.from.y + c.from.h, shape.textureHeight);
    SDL_Rect inside{};
    EXPECT_TRUE(SDL_IntersectRect(&c.to, &part, &inside) && SDL_RectEquals(&inside, &c.to)) << "inside the part";
    area += static_cast<long long>(c.to.w) * c.to.h;
  }
  EXPECT_EQ(area, static_cast<long long>(part.w) * part.h) << "no pixel twice, none left out";
  // 1850 / 16 is 115 whole bands and a rest. The 2 extra allow for a part that starts and ends in
  // the middle of a band.
  EXPECT_LE(m_copies.size(), 1850u / 16u + 2u) << "a band's length at a time";
  // An empty part must also clear the list, which still holds the copies from the call above.
  ShapeCopies(shape, {0, 0, 0, 10}, m_copies);
  EXPECT_TRUE(m_copies.empty());
}

TEST_F(BandedShapes, TheBudgetCountsTheTextureButTheLargestGoesByTheWholeShape) {
  const ShapeKey veil = Key(1000, 1000, 0.0f, HALF_WHITE);
  const BakedShape layout = ShapeCache::Layout(veil);
  const size_t kept = static_cast<size_t>(layout.textureWidth) * static_cast<size_t>(layout.textureHeight) * 4;
  ASSERT_LT(kept, size_t{1000} * 1000 * 4);
  // The largest shape is 4 MiB, or 4194304 bytes. The veil would take 4000000 whole and is
  // accepted, though the budget is charged for its small texture alone. At 1000 x 1100 it would
  // take 4400000 and is refused.
  ShapeCache cache(8, size_t{16} << 20, size_t{4} << 20);
  ASSERT_NE(cache.Get(m_banded, veil), nullptr);
  EXPECT_EQ(cache.bytes(), kept);
  // Whole, it would be more than the largest kept: refused, however little its texture takes,
  // so it is drawn the same way as when textures kept every pixel.
  EXPECT_EQ(cache.Get(m_banded, Key(1000, 1100, 0.0f, HALF_WHITE)), nullptr);
  EXPECT_EQ(cache.cached(), 1u);
  cache.Clear();
}

}  // namespace
}  // namespace platform::sdl
