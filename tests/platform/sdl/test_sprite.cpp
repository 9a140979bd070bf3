// Sprites drawn offscreen: the picture, its tint, fills that cut it, nine slices, turning, and
// the decoded-texture cache. Checked by sampling pixels well inside each part.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "pixels.h"
#include "platform/sdl/sdl_renderer.h"
#include "support/png.h"

namespace platform::sdl {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;
using testing_support::EncodePng;
using testing_support::Image8;
using testing_support::Rgba8;

// Listing() clears to this same black, so a sample equal to it means nothing was drawn at that
// pixel.
constexpr Rgba BACKGROUND{0, 0, 0, 255};
constexpr Rgba RED{255, 0, 0, 255};
constexpr Rgba GREEN{0, 255, 0, 255};
constexpr Rgba BLUE{0, 0, 255, 255};
constexpr Rgba WHITE{255, 255, 255, 255};

// The image is encoded to PNG and read back through FromPng, so the tests draw textures built from
// PNG bytes rather than from raw pixels. A failure is only an EXPECT, since a gtest ASSERT cannot
// be used in a function that returns a value; the caller then goes on with a null texture.
std::shared_ptr<const engine::Texture> MakeTexture(const Image8& _image, const std::string& _name = "tex") {
  std::string error;
  auto texture = engine::Texture::FromPng(_name, EncodePng(_image), &error);
  EXPECT_NE(texture, nullptr) << error;
  return texture;
}

// 16 x 16: red on the left half, blue on the right.
std::shared_ptr<const engine::Texture> TwoColourTexture() {
  Image8 image(16, 16, Rgba8{255, 0, 0, 255});
  // Fill takes x, y, width and height, so this covers columns 8 to 15 and leaves 0 to 7 red.
  image.Fill(8, 0, 8, 16, Rgba8{0, 0, 255, 255});
  return MakeTexture(image);
}

// Builds an IMAGE command as the renderer takes it. The default tint is opaque white, which leaves
// the picture's own colours unchanged because the tint multiplies them.
DrawCommand SpriteCommand(engine::Rect _rect, engine::SpritePtr _sprite, engine::Color _tint = Rgb(255, 255, 255)) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::IMAGE;
  c.rect = _rect;
  c.color = _tint;
  // The name has to be read before the next line moves _sprite away, as the pointer is null after
  // that. A null sprite gives an empty name.
  c.sprite = _sprite ? _sprite->name() : std::string();
  c.spriteRef = std::move(_sprite);
  return c;
}

// Makes a frame of one command on black. Tests append more commands to it, and later ones are
// drawn over earlier ones.
DrawList Listing(DrawCommand _command) {
  DrawList list;
  list.clearColor = Rgb(0, 0, 0);
  list.commands.push_back(std::move(_command));
  return list;
}

// Gives these tests a suite name of their own and a base for the parameterised suite below;
// m_renderer is inherited from the offscreen fixture.
class SpriteDrawing : public test::OffscreenFixture {};

// The 16 texels are stretched over 200 pixels, 12.5 each, so the seam between red and blue falls
// at x = 200. The samples at 190 and 210 stay ten pixels away from it, where smoothing at the seam
// cannot reach.
TEST_F(SpriteDrawing, ShowsTheSpritesPartOfTheTextureStretchedOverTheRect) {
  auto texture = TwoColourTexture();
  auto whole = std::make_shared<const engine::Sprite>("whole", texture);
  // The rect is in texture pixels and picks columns 8 to 15. If the renderer ignored it, the
  // sample at x = 405 would be red.
  auto right = std::make_shared<const engine::Sprite>("right", texture, engine::Rect{8, 0, 8, 16});
  DrawList list = Listing(SpriteCommand({100, 100, 200, 200}, whole));
  list.commands.push_back(SpriteCommand({400, 100, 200, 200}, right));
  const Pixels p = Shoot(list);
  ExpectPixels(p, {
                      {110, 110, RED},
                      {190, 290, RED},
                      {210, 110, BLUE},
                      {290, 290, BLUE},
                      {95, 200, BACKGROUND},
                      {305, 200, BACKGROUND},
                  });
  // Only the right half of the texture, over the whole rect.
  ExpectPixels(p, {
                      {405, 105, BLUE},
                      {500, 200, BLUE},
                      {595, 295, BLUE},
                  });
}

// The tint multiplies each channel, so a white texture shows the tint itself, and the tint's alpha
// sets the opacity.
TEST_F(SpriteDrawing, TheColourTintsAndFadesThePicture) {
  auto white = std::make_shared<const engine::Sprite>("white", MakeTexture(Image8(8, 8, Rgba8{255, 255, 255, 255})));
  DrawList list = Listing(SpriteCommand({100, 100, 100, 100}, white, Rgb(255, 128, 0)));
  // On a blue background a real blend differs from mere darkening: half white over blue gives 255
  // * 0.5 + 0 * 0.5 = 128 for red and green, while blue stays 255. On black, both would look the
  // same.
  list.clearColor = Rgb(0, 0, 255);
  list.commands.push_back(SpriteCommand({300, 100, 100, 100}, white, Rgb(255, 255, 255, 0.5f)));
  const Pixels p = Shoot(list);
  EXPECT_TRUE(ColorNear(p.At(150, 150), {255, 128, 0, 255}));
  EXPECT_TRUE(ColorNear(p.At(350, 150), {128, 128, 255, 255}, 4)) << "half white over blue";
}

// Method 0 keeps the left part of the rect and method 1 the bottom part. Both must crop the
// picture where it stands rather than scale it into the smaller area.
TEST_F(SpriteDrawing, HorizontalAndVerticalFillsCutThePicture) {
  auto sprite = std::make_shared<const engine::Sprite>("two", TwoColourTexture());
  DrawCommand horizontal = SpriteCommand({100, 100, 200, 100}, sprite);
  horizontal.filled = true;
  // Three quarters of 200 pixels is 150, so the cut is at x = 250, between the samples at 246 and
  // 254. The seam stays at x = 200; a picture squeezed into 150 pixels would have it at 175, and
  // the sample at 180 would turn blue.
  horizontal.fillAmount = 0.75f;
  horizontal.fillMethod = 0;
  DrawCommand vertical = SpriteCommand({400, 100, 200, 200}, sprite);
  vertical.filled = true;
  // Half of 200 pixels is 100, so the rows from y = 200 down remain, with 196 and 204 on either
  // side of the cut.
  vertical.fillAmount = 0.5f;
  vertical.fillMethod = 1;
  DrawList list = Listing(horizontal);
  list.commands.push_back(vertical);
  const Pixels p = Shoot(list);
  // Cut, not squeezed: at 40 % of the width the picture is still its red half.
  ExpectPixels(p, {
                      {180, 150, RED},
                      {240, 150, BLUE},
                      {246, 150, BLUE},
                  });
  EXPECT_TRUE(ColorNear(p.At(254, 150), BACKGROUND)) << "past three quarters of the width";
  EXPECT_TRUE(ColorNear(p.At(290, 150), BACKGROUND));
  // From the bottom: the lower half shows, both colours.
  ExpectPixels(p, {
                      {450, 150, BACKGROUND},
                      {450, 196, BACKGROUND},
                      {450, 204, RED},
                      {550, 290, BLUE},
                  });
}

// Method 2 sweeps about the rect's centre, here (300, 300). A quarter covers x from 300 to 400 and
// y from 200 to 300, and the other three quadrants must stay empty.
TEST_F(SpriteDrawing, RadialFillShowsAQuarterClockwiseFromTheTop) {
  auto white = std::make_shared<const engine::Sprite>("white", MakeTexture(Image8(8, 8, Rgba8{255, 255, 255, 255})));
  DrawCommand radial = SpriteCommand({200, 200, 200, 200}, white);
  radial.filled = true;
  radial.fillAmount = 0.25f;
  radial.fillMethod = 2;
  const Pixels p = Shoot(Listing(radial));
  EXPECT_TRUE(ColorNear(p.At(350, 250), WHITE)) << "top right";
  // This sample and the next lie five pixels inside the sweep's start and end edges, so a sweep
  // that starts late or stops early fails here even if the middle of the quadrant is right.
  EXPECT_TRUE(ColorNear(p.At(305, 210), WHITE));
  EXPECT_TRUE(ColorNear(p.At(390, 295), WHITE));
  EXPECT_TRUE(ColorNear(p.At(250, 250), BACKGROUND)) << "top left";
  EXPECT_TRUE(ColorNear(p.At(350, 350), BACKGROUND)) << "bottom right";
  EXPECT_TRUE(ColorNear(p.At(250, 350), BACKGROUND)) << "bottom left";
}

// A sprite with a border is drawn in nine parts: the corners keep their pixel size, the edges
// stretch along one axis and the centre along both. Each kind of part has its own colour, so a
// sample tells which part covered it.
TEST_F(SpriteDrawing, ABorderedSpriteIsNineSlicedWithCornersKeptAtTheirSize) {
  // 12 x 12 with 4-pixel borders: red corners, green edges, a blue centre.
  Image8 image(12, 12, Rgba8{0, 255, 0, 255});
  // The corners start at 0 and 8 on both axes; with a size of 4 they end at the texture's edge.
  for (int x : {0, 8}) {
    for (int y : {0, 8}) image.Fill(x, y, 4, 4, Rgba8{255, 0, 0, 255});
  }
  image.Fill(4, 4, 4, 4, Rgba8{0, 0, 255, 255});
  // The third argument is the whole texture as source, the fourth a border of 4 on each side.
  // Without the border the picture would be stretched as one piece.
  auto panel =
      std::make_shared<const engine::Sprite>("panel", MakeTexture(image), engine::Rect{0, 0, 12, 12}, engine::Rect{4, 4, 4, 4});
  DrawList list = Listing(SpriteCommand({100, 100, 300, 200}, panel));
  // Too small for its corners: they shrink together and meet in the middle.
  list.commands.push_back(SpriteCommand({500, 100, 6, 40}, panel));
  const Pixels p = Shoot(list);
  // The corners take 4 pixels each, so the top left one spans 100 to 103 on both axes and (103,
  // 103) is its last pixel. The far corner begins at (396, 296).
  ExpectPixels(p, {
                      {101, 101, RED},
                      {103, 103, RED},
                      {396, 296, RED},
                      {396, 103, RED},
                  });
  EXPECT_TRUE(ColorNear(p.At(110, 102), GREEN)) << "a stretched corner would still be red here";
  // In the first panel the centre begins at 104, so (110, 110) is already blue. The second is 6
  // pixels wide while two corners need 8, so each side gets 3; column 501 is on the left side, red
  // at the corner and green halfway down.
  ExpectPixels(p, {
                      {250, 102, GREEN},
                      {102, 200, GREEN},
                      {398, 200, GREEN},
                      {250, 200, BLUE},
                      {110, 110, BLUE},
                      {501, 101, RED},
                      {501, 120, GREEN},
                  });
}

// The picture turns about the centre of its rect, so this square one still covers the same area
// afterwards.
TEST_F(SpriteDrawing, RotationTurnsThePicture) {
  auto sprite = std::make_shared<const engine::Sprite>("two", TwoColourTexture());
  DrawCommand turned = SpriteCommand({200, 200, 200, 200}, sprite);
  // The angle is in degrees, positive clockwise. Turning the other way would put red at the bottom
  // and swap the first two samples.
  turned.rotation = 90.0f;
  const Pixels p = Shoot(Listing(turned));
  // A quarter turn clockwise takes the left (red) half to the top.
  ExpectPixels(p, {
                      {300, 230, RED},
                      {300, 370, BLUE},
                      {230, 250, RED},
                  });
}

// 40 x 30: four coloured quarters, a half-transparent white column and a clear border of 3.
Image8 QuartersImage() {
  // Starting from clear pixels, the fills leave a border of 3 on every side. The quarters are 17 x
  // 12: columns 3 to 19 and 20 to 36, rows 3 to 14 and 15 to 26.
  Image8 image(40, 30, Rgba8{0, 0, 0, 0});
  image.Fill(3, 3, 17, 12, Rgba8{255, 0, 0, 255});
  image.Fill(20, 3, 17, 12, Rgba8{0, 255, 0, 255});
  image.Fill(3, 15, 17, 12, Rgba8{0, 0, 255, 255});
  image.Fill(20, 15, 17, 12, Rgba8{255, 255, 0, 255});
  // The column replaces the red and blue texels at x = 10 instead of blending with them. Being one
  // pixel wide, it shows any shift or smoothing at once.
  image.Fill(10, 3, 1, 24, Rgba8{255, 255, 255, 128});
  return image;
}

// A sprite drawn at exactly its texture's size must be copied texel for pixel, with no filtering.
// Each of the 1200 pixels is compared, not just a few samples.
TEST_F(SpriteDrawing, AtItsOwnSizeEveryPixelIsTheTexturesOwn) {
  Image8 image = QuartersImage();
  auto sprite = std::make_shared<const engine::Sprite>("quarters", MakeTexture(image));
  const Pixels p = Shoot(Listing(SpriteCommand({100, 200, 40, 30}, sprite)));
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) {
      const Rgba8 t = image.At(x, y);
      // Over the black background a blended pixel is the colour times its alpha: the white column
      // with alpha 128 gives 255 * 128 / 255 = 128 in each channel.
      const float a = static_cast<float>(t.a) / 255.0f;
      const Rgba expected{static_cast<int>(std::lround(t.r * a)), static_cast<int>(std::lround(t.g * a)),
                          static_cast<int>(std::lround(t.b * a)), 255};
      // Opaque and clear texels must match exactly; only the half-transparent ones get a
      // tolerance, for rounding in the blend. The ASSERT stops at the first wrong pixel rather
      // than reporting up to 1200 of them.
      ASSERT_TRUE(ColorNear(p.At(100 + x, 200 + y), expected, t.a == 255 || t.a == 0 ? 0 : 3)) << x << ", " << y;
    }
  }
  EXPECT_TRUE(ColorNear(p.At(99, 215), BACKGROUND, 0));
  EXPECT_TRUE(ColorNear(p.At(140, 215), BACKGROUND, 0));
}

// With one texel per pixel the cut falls on a pixel boundary, so the last kept pixel has its full
// colour and the next one is pure background, both at tolerance 0.
TEST_F(SpriteDrawing, AtItsOwnSizeAFillCutsAtWholePixels) {
  auto sprite = std::make_shared<const engine::Sprite>("quarters", MakeTexture(QuartersImage()));
  DrawCommand horizontal = SpriteCommand({100, 200, 40, 30}, sprite);
  horizontal.filled = true;
  // Half of 40 is 20, so columns 100 to 119 stay; 119 shows texel 19, the last red one.
  horizontal.fillAmount = 0.5f;
  horizontal.fillMethod = 0;
  DrawCommand vertical = SpriteCommand({300, 200, 40, 30}, sprite);
  vertical.filled = true;
  // Half of 30 is 15, so rows 215 to 229 stay; 215 shows texel row 15, the first blue one.
  vertical.fillAmount = 0.5f;
  vertical.fillMethod = 1;
  DrawList list = Listing(horizontal);
  list.commands.push_back(vertical);
  const Pixels p = Shoot(list);
  EXPECT_TRUE(ColorNear(p.At(119, 205), RED, 0)) << "the last pixel of the left half";
  EXPECT_TRUE(ColorNear(p.At(120, 205), BACKGROUND, 0));
  EXPECT_TRUE(ColorNear(p.At(305, 214), BACKGROUND, 0));
  EXPECT_TRUE(ColorNear(p.At(305, 215), BLUE, 0)) << "the first row of the lower half";
  EXPECT_TRUE(ColorNear(p.At(330, 220), {255, 255, 0, 255}, 0));
}

TEST_F(SpriteDrawing, WhatShowsThroughASpritesClearPartsIsNotLeftOut) {
  // Under an opaque sprite the covered part of a shape may be left out; under its clear border
  // and its half-transparent column the shape must still show.
  auto sprite = std::make_shared<const engine::Sprite>("quarters", MakeTexture(QuartersImage()));
  // A default command has no sprite and draws a plain shape. It comes first in the list, so the
  // sprite goes on top of it.
  DrawList list = Listing(DrawCommand{});
  list.commands[0].rect = {90, 190, 60, 50};
  list.commands[0].color = Rgb(0, 255, 255, 0.5f);
  list.commands.push_back(SpriteCommand({100, 200, 40, 30}, sprite));
  const Pixels p = Shoot(list);
  // Cyan at half opacity over black: 255 * 0.5 rounds to 128 in green and blue.
  const Rgba cyan{0, 128, 128, 255};
  EXPECT_TRUE(ColorNear(p.At(101, 201), cyan, 2)) << "the clear border";
  EXPECT_TRUE(ColorNear(p.At(138, 228), cyan, 2));
  EXPECT_TRUE(ColorNear(p.At(95, 215), cyan, 2)) << "beside the sprite";
  // Texel (10, 10) is in the white column. Half white over (0, 128, 128) gives 128 for red and 128
  // + 64 = 192 for the others, which needs the shape to be there below the sprite.
  EXPECT_TRUE(ColorNear(p.At(110, 210), {128, 192, 192, 255}, 4)) << "half white over the cyan";
  EXPECT_TRUE(ColorNear(p.At(115, 210), RED, 0));
}

// A texture is drawn many ways in a run; what one draw set on it (a tint, an opacity) must not
// stay on it for a later plain copy at its own size.
struct EarlierDraw {
  // Used as the case's name in the test output, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  engine::Rect rect;
  engine::Color tint;
  // True puts both draws into one list; false draws two frames, so the state would have to survive
  // on the cached texture.
  bool sameFrame;
};

// The first base gives the offscreen renderer, the second GetParam().
class AfterAnEarlierDraw : public SpriteDrawing, public ::testing::WithParamInterface<EarlierDraw> {};

TEST_P(AfterAnEarlierDraw, APlainCopyAtItsOwnSizeIsOpaqueAndUntinted) {
  const EarlierDraw& d = GetParam();
  // Both commands share this one sprite and so one texture. With a texture each, nothing set by
  // the first draw could reach the second.
  auto sprite = std::make_shared<const engine::Sprite>("quarters", MakeTexture(QuartersImage()));
  const DrawCommand earlier = SpriteCommand(d.rect, sprite, d.tint);
  const DrawCommand plain = SpriteCommand({100, 200, 40, 30}, sprite);
  Pixels p;
  if (d.sameFrame) {
    DrawList list = Listing(earlier);
    list.commands.push_back(plain);
    p = Shoot(list);
  } else {
    (void)Shoot(Listing(earlier));
    p = Shoot(Listing(plain));
  }
  // One sample for each quarter, away from the white column at texel 10. The tolerance is 0, so
  // even a slight leftover tint or opacity fails. The earlier draws start at (300, 300) and do not
  // overlap the plain copy.
  ExpectPixels(p, {
                      {115, 205, RED, 0},
                      {130, 205, GREEN, 0},
                      {115, 220, BLUE, 0},
                      {130, 220, {255, 255, 0, 255}, 0},
                  });
}

// The cases mix scaled and own-size draws, tints and opacities, since a leftover may come from one
// kind of draw and not another. The last argument names each case by its field instead of its
// index.
INSTANTIATE_TEST_SUITE_P(
    Cases, AfterAnEarlierDraw,
    ::testing::Values(EarlierDraw{"scaled_half_opaque", {300, 300, 120, 90}, Rgb(255, 255, 255, 0.5f), false},
                      EarlierDraw{"scaled_half_opaque_same_frame", {300, 300, 120, 90}, Rgb(255, 255, 255, 0.5f), true},
                      EarlierDraw{"own_size_faint", {300, 300, 40, 30}, Rgb(255, 255, 255, 0.2f), false},
                      EarlierDraw{"scaled_tinted", {300, 300, 80, 60}, Rgb(40, 40, 40), false},
                      EarlierDraw{"own_size_tinted_same_frame", {300, 300, 40, 30}, Rgb(0, 0, 0, 0.7f), true}),
    [](const ::testing::TestParamInfo<EarlierDraw>& _info) { return std::string(_info.param.name); });

TEST_F(SpriteDrawing, DecodesATextureOnceAndForgetsItWhenItDies) {
  auto texture = TwoColourTexture();
  // Two different parts of one texture: the cache has to count textures, not sprites.
  auto a = std::make_shared<const engine::Sprite>("a", texture, engine::Rect{0, 0, 8, 16});
  auto b = std::make_shared<const engine::Sprite>("b", texture, engine::Rect{8, 0, 8, 16});
  {
    // The list's commands hold the sprites, which hold the texture. The block ends their life
    // before the resets below; otherwise the texture would stay alive and its entry could not go.
    DrawList list = Listing(SpriteCommand({100, 100, 50, 50}, a));
    list.commands.push_back(SpriteCommand({200, 100, 50, 50}, b));
    m_renderer->Draw(list);
    m_renderer->Draw(list);
    EXPECT_EQ(m_renderer->stats().spritesDecoded, 1u) << "two sprites of one texture, two frames";
    EXPECT_EQ(m_renderer->stats().spritesCached, 1u);
  }
  texture.reset();
  a.reset();
  b.reset();
  // The dead texture's entry is dropped while drawing, so one more frame, without any sprite, runs
  // before the count is read.
  m_renderer->Draw(Listing(DrawCommand{}));
  EXPECT_EQ(m_renderer->stats().spritesCached, 0u);

  // More textures than the cache holds: the oldest go, the count stays at the cap.
  std::vector<engine::SpritePtr> many;
  DrawList crowd;
  for (size_t i = 0; i < SdlRenderer::SPRITE_TEXTURE_CAPACITY + 5; ++i) {
    // Each round makes a texture of its own, though all share the name "tex", so entries must be
    // told apart by object and not by name. The vector keeps them all alive, which leaves the cap
    // as the only reason for an entry to go.
    many.push_back(std::make_shared<const engine::Sprite>("s", MakeTexture(Image8(2, 2))));
    crowd.commands.push_back(SpriteCommand({10, 10, 4, 4}, many.back()));
  }
  m_renderer->Draw(crowd);
  EXPECT_EQ(m_renderer->stats().spritesCached, SdlRenderer::SPRITE_TEXTURE_CAPACITY);
}

// The first 33 bytes are the PNG signature (8) and the whole IHDR chunk (25). FromPng accepts
// them, so the bad image data comes to light only when the renderer decodes it.
TEST_F(SpriteDrawing, ATextureThatCannotBeDecodedIsLoggedOnceAndDrawnAsItsShape) {
  // A sound PNG header over data that is no image.
  const std::string header = EncodePng(Image8(4, 4)).substr(0, 33);
  std::string error;
  auto broken = engine::Texture::FromPng(
      "broken", header + testing_support::PngChunk("IDAT", "garbage") + testing_support::PngChunk("IEND", ""), &error);
  ASSERT_NE(broken, nullptr) << error;
  auto sprite = std::make_shared<const engine::Sprite>("bad", broken);
  const DrawList list = Listing(SpriteCommand({100, 100, 200, 200}, sprite, Rgb(0, 255, 0)));
  // The capture must begin before the first draw, which is where the message is logged.
  engine::ScopedLogCapture log;
  const Pixels p = Shoot(list);
  // A second frame with the same texture; if the failure were not remembered, it would log the
  // message again.
  m_renderer->Draw(list);
  EXPECT_TRUE(ColorNear(p.At(200, 200), GREEN)) << "the placeholder in the command's colour";
  EXPECT_TRUE(ColorNear(p.At(101, 101), BACKGROUND)) << "with its rounded corners";
  const std::string& text = log.text();
  // The first match must exist, and a search from one character after it must find no other.
  const size_t first = text.find("the texture 'broken' cannot be drawn");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("the texture 'broken'", first + 1), std::string::npos) << "logged once: " << text;
}

}  // namespace
}  // namespace platform::sdl
