// Pieces of the art generator that the whole run cannot show on its own: looping clips
// started late, the atlas packer, and the painter's edges.
#include <gtest/gtest.h>

#include <set>

#include "art/atlas.h"
#include "art/canvas.h"
#include "art/layout_json.h"
#include "art/shape.h"

namespace {

using artgen::Clip;

TEST(ArtClip, ADelayedLoopShowsAtEachTimeWhatTheOriginalShowedThatMuchEarlier) {
  const Clip base{.name = "float", .length = 3.0, .loop = true, .alpha = {{0, {0}}, {1.0, {1}}, {3.0, {0}}}};
  const Clip late = base.Delayed(1.0, "late");
  EXPECT_EQ(late.name, "late");
  EXPECT_EQ(late.length, 3.0);
  // The original at 0, 1, 2 is 0, 1, 0.5; delayed by one second those come at 1, 2, 0 (wrapped).
  const std::vector<artgen::Key1> expected = {{0, {0.5}}, {1.0, {0}}, {2.0, {1}}, {3.0, {0.5}}};
  ASSERT_EQ(late.alpha.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_DOUBLE_EQ(late.alpha[i].t, expected[i].t) << i;
    EXPECT_DOUBLE_EQ(late.alpha[i].v[0], expected[i].v[0]) << i;
  }
  // A loop's end and start agree, so it wraps without a jump.
  EXPECT_EQ(late.alpha.front().v, late.alpha.back().v);
}

TEST(ArtClip, ALaterClipHoldsItsFirstValuesUntilItStarts) {
  const Clip base{.name = "pop", .length = 0.8, .scale = {{0, {0.2, 0.2}}, {0.8, {1, 1}}}};
  const Clip later = base.Later(0.5, "pop");
  EXPECT_DOUBLE_EQ(later.length, 1.3);
  ASSERT_EQ(later.scale.size(), 2u);
  EXPECT_DOUBLE_EQ(later.scale[0].t, 0.5);
  EXPECT_DOUBLE_EQ(later.scale[1].t, 1.3);
  EXPECT_EQ(later.ToJson().dump(), R"({"name":"pop","length":1.3,"scale":[[0.5,0.2,0.2],[1.3,1.0,1.0]]})");
}

TEST(ArtAtlas, PackingKeepsSpritesApartInsideThePageInTheirOrder) {
  std::vector<artgen::NamedImage> sprites;
  const int sizes[][2] = {{300, 40}, {20, 200}, {64, 64}, {64, 64}, {1, 1}, {500, 10}};
  for (size_t i = 0; i < std::size(sizes); ++i)
    sprites.push_back({"s" + std::to_string(i), artgen::Canvas(sizes[i][0], sizes[i][1])});
  const artgen::PackedAtlas packed = artgen::Pack(sprites);
  ASSERT_EQ(packed.sprites.size(), sprites.size());
  for (size_t i = 0; i < packed.sprites.size(); ++i) {
    const auto& a = packed.sprites[i];
    EXPECT_EQ(a.name, sprites[i].name);
    EXPECT_EQ(a.w, sizes[i][0]);
    EXPECT_EQ(a.h, sizes[i][1]);
    EXPECT_GE(a.x, artgen::ATLAS_PADDING);
    EXPECT_GE(a.y, artgen::ATLAS_PADDING);
    EXPECT_LE(a.x + a.w + artgen::ATLAS_PADDING, packed.texture.width());
    EXPECT_LE(a.y + a.h + artgen::ATLAS_PADDING, packed.texture.height());
    for (size_t j = 0; j < i; ++j) {
      const auto& b = packed.sprites[j];
      const bool apart = a.x + a.w + artgen::ATLAS_PADDING <= b.x || b.x + b.w + artgen::ATLAS_PADDING <= a.x ||
                         a.y + a.h + artgen::ATLAS_PADDING <= b.y || b.y + b.h + artgen::ATLAS_PADDING <= a.y;
      EXPECT_TRUE(apart) << a.name << " and " << b.name;
    }
  }
  // A power of two wide, no taller than wide.
  const int w = packed.texture.width();
  EXPECT_EQ(w & (w - 1), 0);
  EXPECT_LE(packed.texture.height(), w);
}

TEST(ArtPainter, EdgesAreAntiAliasedAndTransparentPixelsCarryNoColour) {
  artgen::Canvas canvas(40, 40);
  artgen::Painter p(canvas);
  p.Fill(artgen::Circle({20, 20}, 12.3f), artgen::Hex("#7C6CF2"));
  const std::vector<uint8_t> px = canvas.ToRgba8();
  std::set<int> alphas;
  for (size_t i = 0; i < px.size(); i += 4) {
    alphas.insert(px[i + 3]);
    if (px[i + 3] == 0) {
      EXPECT_EQ(px[i] + px[i + 1] + px[i + 2], 0) << "pixel " << i / 4;
    }
  }
  EXPECT_TRUE(alphas.contains(0));
  EXPECT_TRUE(alphas.contains(255));
  EXPECT_GT(alphas.size(), 4u) << "the edge should fade over partial coverage";
  // Inside at full colour.
  EXPECT_EQ(px[(20 * 40 + 20) * 4 + 0], 0x7C);
  EXPECT_EQ(px[(20 * 40 + 20) * 4 + 2], 0xF2);
}

TEST(ArtPainter, AScaledPainterDrawsTheSameShapeSmaller) {
  // The same circle drawn at full size and at half size covers a quarter of the pixels.
  artgen::Canvas big(64, 64);
  artgen::Canvas small(32, 32);
  artgen::Painter pb(big);
  artgen::Painter ps(small, 0.5f);
  for (artgen::Painter* p : {&pb, &ps}) p->Fill(artgen::Circle({32, 32}, 20), artgen::Hex("#FFFFFF"));
  const auto coverage = [](const artgen::Canvas& _c) {
    double sum = 0.0;
    for (int y = 0; y < _c.height(); ++y) {
      for (int x = 0; x < _c.width(); ++x) sum += _c.At(x, y)[3];
    }
    return sum;
  };
  EXPECT_NEAR(coverage(small) * 4.0, coverage(big), coverage(big) * 0.01);
  EXPECT_NEAR(coverage(big), 3.14159 * 20 * 20, 3.0);
}

}  // namespace
