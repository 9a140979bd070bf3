// Layers: a run of commands drawn into an offscreen texture and composited as one picture,
// checked by sampling the offscreen renderer's screenshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixels.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;

constexpr Rgba WHITE{255, 255, 255, 255};

DrawCommand Rect(engine::Rect _rect, engine::Color _color) {
  DrawCommand c;
  c.rect = _rect;
  c.color = _color;
  return c;
}

DrawCommand Begin(engine::Rect _bounds) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::LAYER_BEGIN;
  c.rect = _bounds;
  return c;
}

DrawCommand End(engine::Color _tint) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::LAYER_END;
  c.color = _tint;
  return c;
}

DrawList OnWhite(std::vector<DrawCommand> _commands) {
  DrawList list;
  list.clearColor = Rgb(255, 255, 255);
  list.commands = std::move(_commands);
  return list;
}

class Layers : public test::OffscreenFixture {};

TEST_F(Layers, AFadedLayerFadesAsOnePicture) {
  // Two overlapping red squares at half opacity: drawn one by one the overlap is redder; in a
  // layer faded to one half the whole picture is one even pink.
  const DrawCommand left = Rect({100, 100, 200, 200}, Rgb(255, 0, 0, 0.5f));
  const DrawCommand right = Rect({200, 100, 200, 200}, Rgb(255, 0, 0, 0.5f));
  DrawCommand leftSolid = left;
  leftSolid.color.a = 1.0f;
  DrawCommand rightSolid = right;
  rightSolid.color.a = 1.0f;
  for (DrawCommand* c : {&leftSolid, &rightSolid}) {
    c->rect.y += 400;
  }
  const Pixels p =
      Shoot(OnWhite({left, right, Begin({100, 500, 300, 200}), leftSolid, rightSolid, End(Rgb(255, 255, 255, 0.5f))}));

  EXPECT_TRUE(ColorNear(p.At(150, 200), {255, 128, 128, 255}, 2));
  EXPECT_TRUE(ColorNear(p.At(250, 200), {255, 64, 64, 255}, 2));
  for (const int x : {150, 250, 350}) EXPECT_TRUE(ColorNear(p.At(x, 600), {255, 128, 128, 255}, 2)) << "x " << x;
  EXPECT_TRUE(ColorNear(p.At(50, 600), WHITE, 0));
  EXPECT_TRUE(ColorNear(p.At(450, 600), WHITE, 0));
  EXPECT_EQ(m_renderer->stats().layersDrawn, 1u);
}

TEST_F(Layers, TranslucentContentKeepsItsColour) {
  // The layer's texture holds colours premultiplied by opacity; composited correctly, a 40 %
  // blue in a layer looks exactly like the same blue drawn directly, edges included.
  DrawCommand direct = Rect({100, 100, 200, 200}, Rgb(0, 0, 255, 0.4f));
  direct.cornerRadius = 60.0f;
  DrawCommand layered = direct;
  layered.rect.y += 400;
  const Pixels p = Shoot(OnWhite({direct, Begin(layered.rect), layered, End(Rgb(255, 255, 255))}));
  for (int y = 100; y < 300; y += 7) {
    for (int x = 96; x < 304; x += 3) {
      EXPECT_TRUE(ColorNear(p.At(x, y + 400), p.At(x, y), 2)) << x << ", " << y;
    }
  }
  EXPECT_TRUE(ColorNear(p.At(200, 600), {153, 153, 255, 255}, 2));
}

TEST_F(Layers, TheTintAndNestedFadesMultiply) {
  const Pixels p = Shoot(OnWhite({
      // Tinted green: a white square becomes green.
      Begin({100, 100, 200, 200}),
      Rect({100, 100, 200, 200}, Rgb(255, 255, 255)),
      End(Rgb(0, 255, 0)),
      // Half of a half: a quarter of the black shows.
      Begin({100, 500, 400, 200}),
      Rect({100, 500, 100, 200}, Rgb(0, 0, 0)),
      Begin({300, 500, 200, 200}),
      Rect({300, 500, 200, 200}, Rgb(0, 0, 0)),
      End(Rgb(255, 255, 255, 0.5f)),
      End(Rgb(255, 255, 255, 0.5f)),
  }));
  ExpectPixels(p, {
                      {200, 200, {0, 255, 0, 255}, 1},
                      {150, 600, {128, 128, 128, 255}, 2},
                      {400, 600, {191, 191, 191, 255}, 2},
                      {250, 600, WHITE, 0},
                  });
  EXPECT_EQ(m_renderer->stats().layersDrawn, 3u);
}

TEST_F(Layers, TextAndDrawingOrderHoldInsideALayer) {
  DrawCommand text;
  text.kind = DrawCommand::Kind::TEXT;
  text.rect = {100, 100, 520, 100};
  text.text = "Nappet 12:30";
  text.fontSize = 56.0f;
  text.color = Rgb(0, 0, 0);
  DrawCommand layered = text;
  layered.rect.y += 400;
  // A rect drawn after the text inside the layer covers part of it.
  const Pixels p = Shoot(
      OnWhite({text, Begin({100, 500, 520, 100}), layered, Rect({100, 500, 200, 100}, Rgb(0, 0, 255)), End(Rgb(255, 255, 255))}));
  const std::vector<int> plain = p.DarkBounds(300, 100, 620, 200);
  const std::vector<int> inLayer = p.DarkBounds(300, 500, 620, 600);
  ASSERT_GE(plain[0], 0);
  EXPECT_EQ(inLayer[0], plain[0]);
  EXPECT_EQ(inLayer[1], plain[1] + 400);
  EXPECT_EQ(inLayer[2], plain[2]);
  EXPECT_EQ(inLayer[3], plain[3] + 400);
  // The same ink, give or take the rounding of the texture's premultiplied edges.
  EXPECT_NEAR(p.CountDark(300, 500, 620, 600), p.CountDark(300, 100, 620, 200), 10);
  EXPECT_TRUE(ColorNear(p.At(150, 550), {0, 0, 255, 255}, 0));
}

TEST_F(Layers, NothingOfALayerShowsOutsideItsRect) {
  const Pixels p =
      Shoot(OnWhite({Begin({200, 200, 100, 100}), Rect({100, 100, 300, 300}, Rgb(0, 0, 0)), End(Rgb(255, 255, 255))}));
  EXPECT_TRUE(ColorNear(p.At(250, 250), {0, 0, 0, 255}, 0));
  // Beyond the rect's margin of soft edges, nothing.
  EXPECT_TRUE(ColorNear(p.At(150, 150), WHITE, 0));
  EXPECT_TRUE(ColorNear(p.At(350, 250), WHITE, 0));
  EXPECT_EQ(p.CountDark(0, 0, 720, 1280), p.CountDark(195, 195, 305, 305));
}

TEST_F(Layers, ALayerOffTheScreenIsSkippedAndWhatFollowsIsDrawn) {
  const Pixels p = Shoot(OnWhite({
      Begin({-500, 100, 200, 200}),
      Rect({-500, 100, 200, 200}, Rgb(0, 0, 0)),
      Begin({-500, 100, 100, 100}),  // nested in the skipped one
      Rect({-500, 100, 100, 100}, Rgb(0, 0, 0)),
      End(Rgb(255, 255, 255)),
      End(Rgb(255, 255, 255)),
      Rect({100, 100, 100, 100}, Rgb(255, 0, 0)),
      Begin({300, 100, 100, 100}),
      Rect({300, 100, 100, 100}, Rgb(0, 0, 255)),
      End(Rgb(255, 255, 255)),
  }));
  EXPECT_TRUE(ColorNear(p.At(150, 150), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(350, 150), {0, 0, 255, 255}, 0));
  EXPECT_EQ(m_renderer->stats().layersDrawn, 1u);
}

TEST_F(Layers, UnbalancedMarkersDoNoHarm) {
  // An end too many is ignored; a layer left open is closed at the end of the frame.
  const Pixels p = Shoot(OnWhite({End(Rgb(255, 255, 255)), Rect({100, 100, 100, 100}, Rgb(255, 0, 0)),
                                  Begin({300, 100, 100, 100}), Rect({300, 100, 100, 100}, Rgb(0, 0, 255))}));
  EXPECT_TRUE(ColorNear(p.At(150, 150), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(350, 150), {0, 0, 255, 255}, 0));
  // The next frame starts with no layer open.
  const Pixels next = Shoot(OnWhite({Rect({100, 100, 100, 100}, Rgb(0, 255, 0))}));
  EXPECT_TRUE(ColorNear(next.At(150, 150), {0, 255, 0, 255}, 0));
}

TEST_F(Layers, LayersOfChangingSizeAcrossFramesDrawRight) {
  // The textures are kept between frames and grown: a small layer, then a larger one, then a
  // small one again at another place.
  for (const engine::Rect r : {engine::Rect{100, 100, 50, 50}, engine::Rect{50, 50, 600, 900}, engine::Rect{400, 800, 80, 60}}) {
    const Pixels p = Shoot(OnWhite({Begin(r), Rect(r, Rgb(0, 0, 0)), End(Rgb(255, 255, 255))}));
    EXPECT_EQ(p.CountDark(0, 0, 720, 1280), static_cast<int>(r.w * r.h)) << r.x << ", " << r.y;
    EXPECT_TRUE(ColorNear(p.At(static_cast<int>(r.x + 1), static_cast<int>(r.y + 1)), {0, 0, 0, 255}, 0));
  }
}

}  // namespace
}  // namespace platform::sdl
