// The window's drawing path, on a software surface of a window's shape: bars, scaling, clipping.
#include "platform/sdl/canvas.h"

#include <gtest/gtest.h>

#include "pixels.h"

namespace platform::sdl {
namespace {

using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;

constexpr Rgba BAR{0x1B, 0x1F, 0x3B, 0xFF};

class CanvasLetterbox : public ::testing::Test {
 protected:
  void SetUp() override {
    FontFiles files;
    std::string error;
    ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
    ASSERT_TRUE(m_ttf.ok()) << m_ttf.error();
    m_fonts = std::make_unique<FontLibrary>(files);
    ASSERT_TRUE(m_fonts->Check(&error)) << error;
  }

  // Draws the list on a surface of the given size, as into a window of that size.
  Pixels Render(int _width, int _height, const engine::DrawList& _list) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
      ADD_FAILURE() << SDL_GetError();
      if (surface) SDL_FreeSurface(surface);
      return {};
    }
    {
      Canvas canvas(renderer, *m_fonts);
      canvas.Render(_list);
      SDL_RenderFlush(renderer);
    }
    Pixels p = Pixels::FromSurface(surface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return p;
  }

  static engine::DrawList MarkedScreen() {
    engine::DrawList list;
    list.clearColor = Rgb(255, 255, 255);
    // Wider and taller than the screen: only the screen may show it.
    engine::DrawCommand big;
    big.rect = {-200, -200, 1120, 1680};
    big.color = Rgb(255, 0, 0);
    list.commands.push_back(big);
    // The logical top-left tenth, to find where the screen sits.
    engine::DrawCommand corner;
    corner.rect = {0, 0, 72, 128};
    corner.color = Rgb(0, 0, 0);
    list.commands.push_back(corner);
    return list;
  }

  TtfSession m_ttf;
  std::unique_ptr<FontLibrary> m_fonts;
};

TEST_F(CanvasLetterbox, WideWindowHasBarsLeftAndRight) {
  // 1000 x 800: the screen is 450 x 800 at x 275.
  const Pixels p = Render(1000, 800, MarkedScreen());
  EXPECT_TRUE(ColorNear(p.At(100, 400), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(274, 400), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(725, 400), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(990, 10), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(276, 5), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(318, 78), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(325, 85), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(720, 795), {255, 0, 0, 255}, 0));
}

TEST_F(CanvasLetterbox, TallWindowHasBarsAboveAndBelow) {
  // 360 x 1000: the screen is 360 x 640 at y 180.
  const Pixels p = Render(360, 1000, MarkedScreen());
  EXPECT_TRUE(ColorNear(p.At(180, 100), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(180, 179), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(180, 820), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(2, 182), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(34, 242), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(180, 500), {255, 0, 0, 255}, 0));
}

TEST_F(CanvasLetterbox, ClearColourFillsOnlyTheScreen) {
  engine::DrawList list;
  list.clearColor = Rgb(0xFF, 0xE8, 0xF0);
  const Pixels p = Render(1000, 800, list);
  EXPECT_TRUE(ColorNear(p.At(500, 400), {0xFF, 0xE8, 0xF0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(50, 400), BAR, 0));
}

TEST_F(CanvasLetterbox, LayersLandInTheScreenAndNeverInTheBars) {
  // The MarkedScreen inside one layer that covers more than the screen: it shows exactly as
  // drawn directly, bars untouched.
  engine::DrawList list = MarkedScreen();
  engine::DrawCommand begin;
  begin.kind = engine::DrawCommand::Kind::LAYER_BEGIN;
  begin.rect = {-200, -200, 1120, 1680};
  engine::DrawCommand end;
  end.kind = engine::DrawCommand::Kind::LAYER_END;
  list.commands.insert(list.commands.begin(), begin);
  list.commands.push_back(end);
  const Pixels p = Render(1000, 800, list);
  const Pixels direct = Render(1000, 800, MarkedScreen());
  for (int y = 0; y < 800; y += 5) {
    for (int x = 0; x < 1000; x += 5) ASSERT_TRUE(ColorNear(p.At(x, y), direct.At(x, y), 0)) << x << ", " << y;
  }
  EXPECT_TRUE(ColorNear(p.At(274, 400), BAR, 0));
  EXPECT_TRUE(ColorNear(p.At(276, 5), {0, 0, 0, 255}, 0));
}

TEST_F(CanvasLetterbox, TextIsRasterisedAtTheWindowsScale) {
  engine::DrawList list;
  list.clearColor = Rgb(255, 255, 255);
  engine::DrawCommand text;
  text.kind = engine::DrawCommand::Kind::TEXT;
  text.rect = {0, 100, 720, 200};
  text.text = "H";
  text.fontSize = 56.0f;
  text.color = Rgb(0, 0, 0);
  list.commands.push_back(text);
  // Half size: a 56 px capital H (about 41 px tall) comes out about 20 px tall, still crisp.
  const Pixels p = Render(360, 640, list);
  const std::vector<int> box = p.DarkBounds(0, 0, 360, 640);
  ASSERT_GE(box[0], 0);
  EXPECT_NEAR(box[3] - box[1], 20, 2);
  EXPECT_NEAR((box[1] + box[3]) / 2, 100, 6);
  EXPECT_NEAR((box[0] + box[2]) / 2, 180, 3);
}

}  // namespace
}  // namespace platform::sdl
