// The window's drawing path, on a software surface of a window's shape: bars, scaling, clipping;
// and the software renderer's own ways to draw shapes.
#include "platform/sdl/canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/material.h"
#include "pixels.h"
#include "support/png.h"

namespace platform::sdl {
namespace {

using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;

constexpr Rgba BAR{0x1B, 0x1F, 0x3B, 0xFF};

// A software renderer drawing into a surface of its own, as into a window of that size; both go
// with it.
struct SoftwareScreen {
  SoftwareScreen(int _width, int _height)
      : surface(SDL_CreateRGBSurfaceWithFormat(0, _width, _height, 32, SDL_PIXELFORMAT_RGBA32)),
        renderer(surface ? SDL_CreateSoftwareRenderer(surface) : nullptr) {}
  ~SoftwareScreen() {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  SoftwareScreen(const SoftwareScreen&) = delete;
  SoftwareScreen& operator=(const SoftwareScreen&) = delete;
  SDL_Surface* const surface;
  SDL_Renderer* const renderer;
};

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
    return Drawn(_width, _height, [&](Canvas& _canvas) { _canvas.Render(_list); });
  }
  // What a canvas on a software window of `_width` x `_height` shows after `_draw` (frames drawn
  // whole or in part).
  Pixels Drawn(int _width, int _height, const std::function<void(Canvas&)>& _draw) {
    const SoftwareScreen screen(_width, _height);
    if (!screen.renderer) {
      ADD_FAILURE() << SDL_GetError();
      return {};
    }
    {
      Canvas canvas(screen.renderer, *m_fonts);
      _draw(canvas);
      SDL_RenderFlush(screen.renderer);
    }
    return Pixels::FromSurface(screen.surface);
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
  ExpectPixels(p, {
                      {100, 400, BAR, 0},
                      {274, 400, BAR, 0},
                      {725, 400, BAR, 0},
                      {990, 10, BAR, 0},
                      {276, 5, {0, 0, 0, 255}, 0},
                      {318, 78, {0, 0, 0, 255}, 0},
                      {325, 85, {255, 0, 0, 255}, 0},
                      {720, 795, {255, 0, 0, 255}, 0},
                  });
}

TEST_F(CanvasLetterbox, TallWindowHasBarsAboveAndBelow) {
  // 360 x 1000: the screen is 360 x 640 at y 180.
  const Pixels p = Render(360, 1000, MarkedScreen());
  ExpectPixels(p, {
                      {180, 100, BAR, 0},
                      {180, 179, BAR, 0},
                      {180, 820, BAR, 0},
                      {2, 182, {0, 0, 0, 255}, 0},
                      {34, 242, {0, 0, 0, 255}, 0},
                      {180, 500, {255, 0, 0, 255}, 0},
                  });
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

// ---------------------------------------------------------------------------------------------
// The software renderer's own ways to draw, through the offscreen renderer (which is one):
// they must look like the triangles they replace.

namespace platform::sdl {
namespace {

using engine::DrawCommand;
using engine::DrawList;
using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;

constexpr Rgba PINK{0xFF, 0xE8, 0xF0, 0xFF};

DrawList On(Rgba _clear, std::vector<DrawCommand> _commands) {
  DrawList list;
  list.clearColor = Rgb(_clear.r, _clear.g, _clear.b);
  list.commands = std::move(_commands);
  return list;
}

DrawCommand Shape(engine::Rect _rect, engine::Color _color, float _radius = 0.0f) {
  DrawCommand c;
  c.rect = _rect;
  c.color = _color;
  c.cornerRadius = _radius;
  return c;
}

DrawCommand Gradient(engine::Rect _rect, engine::Color _top, engine::Color _bottom) {
  DrawCommand c = Shape(_rect, _top);
  c.gradient = true;
  c.colorBottom = _bottom;
  return c;
}

// A texture `_name` of `_width` x `_height` with detail in every pixel, each as `_pixel` colours
// it; null, with the reason in `_error`, when it cannot be made.
std::shared_ptr<engine::Texture> DetailTexture(const char* _name, int _width, int _height,
                                               const std::function<testing_support::Rgba8(int, int)>& _pixel,
                                               std::string* _error) {
  testing_support::Image8 image(_width, _height);
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x) image.Fill(x, y, 1, 1, _pixel(x, y));
  }
  return engine::Texture::FromPng(_name, testing_support::EncodePng(image), _error);
}

// `_over` seen through `_color` (0..1, straight) at opacity `_alpha`.
Rgba Blend(Rgba _under, engine::Color _color, float _alpha) {
  const auto mix = [&](int _u, float _c) { return static_cast<int>(std::lround(_c * 255.0f * _alpha + _u * (1.0f - _alpha))); };
  return {mix(_under.r, _color.r), mix(_under.g, _color.g), mix(_under.b, _color.b), 255};
}

engine::Color Lerp(engine::Color _a, engine::Color _b, float _t) {
  return {_a.r + (_b.r - _a.r) * _t, _a.g + (_b.g - _a.g) * _t, _a.b + (_b.b - _a.b) * _t, _a.a + (_b.a - _a.a) * _t};
}

// The home anima's camera: two cleared targets (its colours and its material ids), their outline
// into a result target, and that result composited onto the screen.
engine::CameraPass OutlinedCameraPass() {
  const auto t0 = std::make_shared<engine::RenderTexture>("Target0", 720, 1280, 24);
  const auto t1 = std::make_shared<engine::RenderTexture>("Target1", 720, 1280);
  const auto result = std::make_shared<engine::RenderTexture>("result", 720, 1280);
  const auto material = std::make_shared<engine::Material>("Outline");
  material->SetTexture("_MainTex", t0);
  material->SetTexture("_MaterialIdTex", t1);
  material->SetColor("_OutlineColor", Rgb(58, 46, 79));
  material->SetFloat("_OutlineWidth", 3.0f);
  using engine::RenderTargetIdentifier;
  engine::CommandBuffer clears;
  clears.SetRenderTarget(t0);
  clears.ClearRenderTarget(false, true, {0, 0, 0, 0});
  clears.SetRenderTarget(t1);
  clears.ClearRenderTarget(false, true, {0, 0, 0, 0});
  engine::CommandBuffer outline;
  outline.Blit(RenderTargetIdentifier{}, result, material);
  engine::CommandBuffer composite;
  composite.SetRenderTarget(RenderTargetIdentifier(RenderTargetIdentifier::CURRENT_ACTIVE));
  composite.Blit(result, RenderTargetIdentifier(RenderTargetIdentifier::CURRENT_ACTIVE));
  engine::CameraPass pass;
  pass.colorBuffers = {t0, t1};
  pass.steps[static_cast<int>(engine::CameraEvent::BEFORE_FORWARD_OPAQUE)] = clears.commands();
  pass.steps[static_cast<int>(engine::CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE)] = outline.commands();
  pass.steps[static_cast<int>(engine::CameraEvent::AFTER_EVERYTHING)] = composite.commands();
  return pass;
}

// The anima inside that camera: the camera's begin, one rounded shape over `_body`, its end.
struct CameraBodyCommands {
  DrawCommand begin;
  DrawCommand shape;
  DrawCommand end;
};
CameraBodyCommands CameraBody(const engine::Rect& _body, float _cornerRadius) {
  CameraBodyCommands c;
  c.begin.kind = DrawCommand::Kind::CAMERA_BEGIN;
  c.begin.rect = _body;
  c.begin.camera = 0;
  c.shape.rect = _body;
  c.shape.cornerRadius = _cornerRadius;
  c.shape.color = Rgb(120, 200, 120);
  c.end.kind = DrawCommand::Kind::CAMERA_END;
  c.end.camera = 0;
  return c;
}

// Where `_canvas` says a camera draws, for a part measured by ShownFrame::ChangedPart.
engine::ShownFrame::CameraBox CameraBoxOf(const Canvas& _canvas) {
  return [&_canvas](const DrawCommand& _c, const engine::CameraPass& _p) { return _canvas.CameraBox(_c, _p); };
}

class SoftwarePaths : public test::OffscreenFixture {};

struct GradientCase {
  const char* name;
  engine::Rect rect;
  engine::Color top;
  engine::Color bottom;
  bool baked;  // translucent: a texture; opaque: rows of fills
};

class BandGradient : public SoftwarePaths, public ::testing::WithParamInterface<GradientCase> {};

TEST_P(BandGradient, MatchesTheInterpolatedColoursRowByRow) {
  const GradientCase& g = GetParam();
  const Pixels p = Shoot(On(PINK, {Gradient(g.rect, g.top, g.bottom)}));
  const int x = static_cast<int>(g.rect.x + g.rect.w / 2);
  for (int y = static_cast<int>(g.rect.y); y < static_cast<int>(g.rect.y + g.rect.h); y += 7) {
    // What the triangles gave: the colour interpolated at the pixel's centre.
    const engine::Color c = Lerp(g.top, g.bottom, (static_cast<float>(y) + 0.5f - g.rect.y) / g.rect.h);
    ASSERT_TRUE(ColorNear(p.At(x, y), Blend(PINK, c, c.a), 2)) << "row " << y;
  }
  EXPECT_EQ(m_renderer->stats().shapesBaked, g.baked ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BandGradient,
    ::testing::Values(GradientCase{"free_background", {0, 0, 720, 1280}, Rgb(0xFF, 0xE8, 0xF0), Rgb(0xE4, 0xEE, 0xFF), false},
                      GradientCase{"steep", {100, 100, 200, 400}, Rgb(0, 0, 255), Rgb(0, 255, 0), false},
                      GradientCase{
                          "sleep_cover", {0, 0, 720, 1280}, Rgb(0x1B, 0x1F, 0x3B, 0.7f), Rgb(0x2E, 0x35, 0x66, 0.7f), true},
                      GradientCase{"fading", {50, 300, 600, 500}, Rgb(0, 0, 0, 0.0f), Rgb(0, 0, 0, 1.0f), true}),
    [](const ::testing::TestParamInfo<GradientCase>& _info) { return std::string(_info.param.name); });

// How much of the pixel at x, y a rounded rect covers, from 8 x 8 samples of the exact shape.
float ExactCoverage(const engine::Rect& _r, float _radius, int _x, int _y) {
  const float radius = std::min(_radius, 0.5f * std::min(_r.w, _r.h));
  int inside = 0;
  for (int j = 0; j < 8; ++j) {
    for (int i = 0; i < 8; ++i) {
      const float px = static_cast<float>(_x) + (static_cast<float>(i) + 0.5f) / 8.0f;
      const float py = static_cast<float>(_y) + (static_cast<float>(j) + 0.5f) / 8.0f;
      if (px < _r.x || py < _r.y || px > _r.x + _r.w || py > _r.y + _r.h) continue;
      const float cx = std::clamp(px, _r.x + radius, _r.x + _r.w - radius);
      const float cy = std::clamp(py, _r.y + radius, _r.y + _r.h - radius);
      if ((px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius) ++inside;
    }
  }
  return static_cast<float>(inside) / 64.0f;
}

struct RoundedCase {
  const char* name;
  engine::Rect rect;
  float radius;
  engine::Color color;
};

class RoundedRect : public SoftwarePaths, public ::testing::WithParamInterface<RoundedCase> {};

TEST_P(RoundedRect, CoversLikeTheExactShapeAtCornersAndEdges) {
  const RoundedCase& c = GetParam();
  const Pixels p = Shoot(On(PINK, {Shape(c.rect, c.color, c.radius)}));
  const engine::Rect& r = c.rect;
  const float radius = std::min(c.radius, 0.5f * std::min(r.w, r.h));
  // Pixels whose centre is within a pixel of an arc (the straight sides lie on pixel edges).
  const auto onArc = [&](int _x, int _y) {
    const float px = static_cast<float>(_x) + 0.5f;
    const float py = static_cast<float>(_y) + 0.5f;
    const float cx = std::clamp(px, r.x + radius, r.x + r.w - radius);
    const float cy = std::clamp(py, r.y + radius, r.y + r.h - radius);
    return radius > 0.0f && px != cx && py != cy && std::fabs(std::hypot(px - cx, py - cy) - radius) < 1.0f;
  };
  int arcPixels = 0;
  int arcError = 0;
  for (int y = static_cast<int>(r.y) - 2; y < static_cast<int>(r.y + r.h) + 2; ++y) {
    for (int x = static_cast<int>(r.x) - 2; x < static_cast<int>(r.x + r.w) + 2; ++x) {
      const float coverage = ExactCoverage(r, c.radius, x, y);
      const Rgba expected = Blend(PINK, c.color, c.color.a * coverage);
      const Rgba actual = p.At(x, y);
      if (!onArc(x, y)) {
        // Inside, outside and along the straight sides: exact, hard edges included.
        ASSERT_TRUE(ColorNear(actual, expected, 2)) << x << ", " << y;
        continue;
      }
      // Across the arc the smoothing is an estimate of the exact coverage.
      ++arcPixels;
      const int error =
          std::max({std::abs(actual.r - expected.r), std::abs(actual.g - expected.g), std::abs(actual.b - expected.b)});
      EXPECT_LE(error, 40) << x << ", " << y << " covered " << coverage;
      arcError += error;
    }
  }
  if (radius > 0.0f) {
    ASSERT_GT(arcPixels, 0);
    EXPECT_LE(arcError / arcPixels, 8) << "mean error across the arcs";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundedRect,
                         ::testing::Values(RoundedCase{"button", {200, 1026, 320, 92}, 46.0f, Rgb(0x7C, 0x6C, 0xF2)},
                                           RoundedCase{"window", {60, 300, 600, 400}, 24.0f, Rgb(255, 255, 255, 0.96f)},
                                           RoundedCase{"circle", {100, 360, 520, 520}, 260.0f, Rgb(0x30, 0x60, 0x90, 0.5f)},
                                           RoundedCase{"small", {50, 45, 14, 14}, 7.0f, Rgb(0, 0, 0, 0.67f)},
                                           RoundedCase{"square", {10, 10, 100, 60}, 0.0f, Rgb(0, 0, 0, 0.3f)}),
                         [](const ::testing::TestParamInfo<RoundedCase>& _info) { return std::string(_info.param.name); });

TEST_F(SoftwarePaths, ShapesAreBakedOnceAndAgainOnlyForANewSizeOrColour) {
  DrawList list = On(PINK, {Shape({100, 100, 300, 80}, Rgb(0x7C, 0x6C, 0xF2, 0.8f), 40.0f)});
  m_renderer->Draw(list);
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().shapesBaked, 1u) << "a still screen";
  // A fill shows part of the same picture.
  list.commands[0].filled = true;
  list.commands[0].fillAmount = 0.5f;
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().shapesBaked, 1u);
  list.commands[0].color.a = 0.7f;
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().shapesBaked, 2u) << "a fade";
  list.commands[0].rect.w = 301;
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().shapesBaked, 3u) << "a new width";
  list.commands[0].cornerRadius = 20.0f;
  m_renderer->Draw(list);
  EXPECT_EQ(m_renderer->stats().shapesBaked, 4u) << "a new radius";
  EXPECT_EQ(m_renderer->stats().shapesCached, 4u);

  DrawList crowd = On(PINK, {});
  for (size_t i = 0; i < SdlRenderer::SHAPE_CACHE_CAPACITY + 10; ++i) {
    crowd.commands.push_back(Shape({10, 10, 20.0f + static_cast<float>(i), 20}, Rgb(0, 0, 0, 0.5f), 5.0f));
  }
  m_renderer->Draw(crowd);
  EXPECT_EQ(m_renderer->stats().shapesCached, SdlRenderer::SHAPE_CACHE_CAPACITY);
}

TEST_F(SoftwarePaths, AShapeTooLargeToKeepIsStillDrawn) {
  // 8000 x 8000 pixels would take a quarter of a gigabyte as a texture.
  const Pixels p = Shoot(On(PINK, {Shape({-4000, -4000, 8000, 8000}, Rgb(0, 0, 0, 0.5f), 100.0f)}));
  EXPECT_TRUE(ColorNear(p.At(360, 640), Blend(PINK, Rgb(0, 0, 0), 0.5f), 2));
  EXPECT_TRUE(ColorNear(p.At(0, 0), Blend(PINK, Rgb(0, 0, 0), 0.5f), 2));
  EXPECT_EQ(m_renderer->stats().shapesCached, 0u);
}

TEST_F(SoftwarePaths, StackedTranslucencyStaysAccurateAndTheScreenOpaque) {
  // Each blend rounds; six of them at half opacity must not drift from the exact result.
  std::vector<DrawCommand> halves;
  for (int i = 0; i < 6; ++i) halves.push_back(Shape({100, 100, 200, 200}, Rgb(255, 255, 255, 0.5f), i % 2 ? 30.0f : 0.0f));
  const Pixels p = Shoot(On({0, 0, 0, 255}, halves));
  const int expected = static_cast<int>(std::lround(255.0 * (1.0 - 1.0 / 64.0)));
  EXPECT_TRUE(ColorNear(p.At(200, 200), {expected, expected, expected, 255}, 2));
}

// ---- covered parts left out

TEST_F(SoftwarePaths, LeavingOutCoveredPartsChangesNothingThatShows) {
  // The same screen twice: with opaque covers, and with covers a hair short of opaque (which
  // hide nothing). Every pixel must agree, give or take that hair and the rounding of the
  // covers' smoothed edges (blended by another of SDL's routines when opaque: see shape_cache.h).
  const auto screen = [](float _cover) {
    engine::Color blue = Rgb(0x40, 0x60, 0xF0);
    blue.a = _cover;
    DrawCommand text;
    text.kind = DrawCommand::Kind::TEXT;
    text.rect = {100, 420, 520, 100};
    text.text = "covered 12:30";
    text.fontSize = 56.0f;
    text.color = Rgb(0, 0, 0);
    DrawCommand background = Gradient({0, 0, 720, 1280}, Rgb(0xFF, 0xE8, 0xF0, _cover), Rgb(0xE4, 0xEE, 0xFF, _cover));
    return On(PINK, {background, Shape({100, 360, 520, 520}, Rgb(255, 255, 255, 0.5f), 260.0f),
                     Gradient({0, 900, 720, 380}, Rgb(0, 0, 0, 0.2f), Rgb(0, 0, 0, 0.6f)), text,
                     Shape({140, 400, 440, 440}, blue, 40.0f), Shape({0, 1000, 300, 100}, blue),
                     Shape({250, 950, 300, 300}, Rgb(255, 0, 0, 0.4f), 50.0f), Shape({200, 1100, 400, 60}, blue, 30.0f)});
  };
  const Pixels covered = Shoot(screen(1.0f));
  const Pixels reference = Shoot(screen(254.0f / 255.0f));
  for (int y = 0; y < 1280; y += 3) {
    for (int x = 0; x < 720; x += 3) ASSERT_TRUE(ColorNear(covered.At(x, y), reference.At(x, y), 4)) << x << ", " << y;
  }
}

TEST_F(SoftwarePaths, ACoverOnlyHidesWhatCameBeforeIt) {
  const Pixels p =
      Shoot(On(PINK, {Shape({100, 100, 200, 200}, Rgb(0, 0, 255)), Shape({100, 100, 200, 200}, Rgb(255, 0, 0, 0.5f))}));
  EXPECT_TRUE(ColorNear(p.At(200, 200), {128, 0, 128, 255}, 2));
}

TEST_F(SoftwarePaths, ARoundedCoverLeavesItsCornersShowing) {
  const Pixels p =
      Shoot(On(PINK, {Shape({0, 0, 720, 1280}, Rgb(0, 255, 0, 0.5f)), Shape({100, 100, 400, 400}, Rgb(0, 0, 255), 80.0f)}));
  const Rgba green = Blend(PINK, Rgb(0, 255, 0), 0.5f);
  EXPECT_TRUE(ColorNear(p.At(103, 103), green, 2)) << "in the cut corner";
  EXPECT_TRUE(ColorNear(p.At(300, 300), {0, 0, 255, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(101, 300), {0, 0, 255, 255}, 0)) << "the straight side";
}

TEST_F(SoftwarePaths, ACoverInsideALayerHidesNothingOutsideIt) {
  // The layer's picture is composited at half opacity: what is under it still shows.
  DrawCommand begin;
  begin.kind = DrawCommand::Kind::LAYER_BEGIN;
  begin.rect = {100, 100, 200, 200};
  DrawCommand end;
  end.kind = DrawCommand::Kind::LAYER_END;
  end.color = Rgb(255, 255, 255, 0.5f);
  const Pixels p = Shoot(On({255, 255, 255, 255}, {Shape({100, 100, 200, 200}, Rgb(255, 0, 0)), begin,
                                                   Shape({100, 100, 200, 200}, Rgb(0, 0, 255)), end}));
  EXPECT_TRUE(ColorNear(p.At(200, 200), {128, 0, 128, 255}, 2));
}

TEST_F(SoftwarePaths, WhatALayerHoldsIsNotCutByCoversOutsideIt) {
  // Inside its texture the layer's square is drawn near the texture's top-left, where the later
  // cover lies on the screen: the two must not be confused.
  DrawCommand begin;
  begin.kind = DrawCommand::Kind::LAYER_BEGIN;
  begin.rect = {400, 600, 100, 100};
  DrawCommand end;
  end.kind = DrawCommand::Kind::LAYER_END;
  end.color = Rgb(255, 255, 255);
  const Pixels p = Shoot(On({255, 255, 255, 255}, {begin, Shape({400, 600, 100, 100}, Rgb(255, 0, 0, 0.5f), 10.0f), end,
                                                   Shape({0, 0, 200, 200}, Rgb(0, 0, 255))}));
  EXPECT_TRUE(ColorNear(p.At(450, 650), {255, 128, 128, 255}, 2));
  EXPECT_TRUE(ColorNear(p.At(100, 100), {0, 0, 255, 255}, 0));
}

TEST(CanvasWindow, RoundCornersAreSmoothInAScaledWindowToo) {
  // A window's software renderer draws the same baked shapes at the window's scale.
  TtfSession ttf;
  ASSERT_TRUE(ttf.ok()) << ttf.error();
  FontFiles files;
  std::string error;
  ASSERT_TRUE(LocateFontFiles(files, &error)) << error;
  FontLibrary fonts(files);
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 360, 640, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(surface, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    Canvas canvas(renderer, fonts);
    canvas.Render(On({255, 255, 255, 255}, {Shape({100, 100, 400, 400}, Rgb(0, 0, 0), 100.0f)}));
    SDL_RenderFlush(renderer);
    EXPECT_EQ(canvas.shapesBaked(), 1u);
  }
  const Pixels p = Pixels::FromSurface(surface);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  // Half scale: the shape is 200 x 200 at 50, 50 with corners of 50.
  EXPECT_TRUE(ColorNear(p.At(52, 52), {255, 255, 255, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(150, 150), {0, 0, 0, 255}, 0));
  int grey = 0;
  for (int d = 50; d < 80; ++d) {
    const Rgba c = p.At(d, d);
    if (c.r > 20 && c.r < 235) ++grey;
  }
  EXPECT_GE(grey, 1) << "the arc is smoothed";
}

// A frame redrawn only where it changed, over the last one, is to the pixel the frame drawn
// whole: moved and recoloured shapes under a scaled picture, a turned shape and text spilling
// out of its rect that the part's edge would cut.
TEST_F(CanvasLetterbox, APartRedrawnOverTheLastFrameEqualsTheWholeFrame) {
  // A picture drawn scaled, with detail in every pixel, under the moving dot.
  std::string error;
  const auto texture = DetailTexture(
      "detail", 37, 29,
      [](int x, int y) {
        return testing_support::Rgba8{uint8_t(x * 7), uint8_t(y * 9), uint8_t((x * y) % 256), uint8_t(128 + (x + y) % 128)};
      },
      &error);
  ASSERT_NE(texture, nullptr) << error;
  const auto picture = std::make_shared<const engine::Sprite>("detail", texture);
  auto frame = [&picture](float _x, const char* _text, engine::Color _dot) {
    engine::DrawList list;
    list.clearColor = Rgb(240, 240, 255);
    const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(228, 238, 255));
    engine::DrawCommand card;
    card.rect = {100, 300, 520, 500};
    card.cornerRadius = 24;
    card.color = Rgb(255, 255, 255, 0.96f);
    engine::DrawCommand turned;
    turned.rect = {300, 420, 160, 60};
    turned.rotation = 30;
    turned.color = Rgb(124, 108, 242);
    engine::DrawCommand dot;
    dot.rect = {_x, 500, 90, 90};
    dot.cornerRadius = 45;
    dot.color = _dot;
    engine::DrawCommand text;
    text.kind = engine::DrawCommand::Kind::TEXT;
    text.rect = {200, 650, 320, 80};
    text.text = _text;
    text.fontSize = 56;
    text.color = Rgb(58, 46, 79);
    engine::DrawCommand panel;
    panel.kind = engine::DrawCommand::Kind::IMAGE;
    panel.rect = {180, 380, 333, 261};
    panel.sprite = "detail";
    panel.spriteRef = picture;
    // One word, far wider than its rect, spilling out of it into the changed part.
    engine::DrawCommand spill = text;
    spill.rect = {320, 560, 80, 40};
    spill.text = "Wonderfullyextraordinary";
    spill.fontSize = 40;
    list.commands = {back, card, panel, turned, dot, text, spill};
    return list;
  };
  const engine::DrawList first = frame(200, "29:59", Rgb(255, 201, 77));
  const engine::DrawList next = frame(237.3f, "29:59", Rgb(111, 211, 168, 0.8f));
  engine::ShownFrame shown;
  shown.Keep(first);
  const std::optional<engine::Rect> part = shown.ChangedPart(next);
  ASSERT_TRUE(part.has_value());
  EXPECT_LT(part->w * part->h, 720.0f * 1280.0f * 0.25f) << "only the changed middle is redrawn";
  // The part cuts the scaled picture: it is copied from its kept picture at the output's size.
  EXPECT_GT(part->y, 380.0f) << "the part's top edge cuts the picture";

  for (const auto& [w, h] : {std::pair{450, 800}, std::pair{777, 1333}, std::pair{1000, 800}}) {
    const Pixels redrawn = Drawn(w, h, [&](Canvas& _canvas) {
      _canvas.Render(first);
      ASSERT_TRUE(_canvas.RenderPart(next, *part));
    });
    const Pixels whole = Render(w, h, next);
    EXPECT_EQ(redrawn.CountDiffering(whole), 0) << w << " x " << h;
  }
}

// A changed text is redrawn in the part where its old and new pictures land, as the canvas
// lays them out: a count-down's next second and a word that spills far out of its rect, at
// three window sizes, each to the pixel the frame drawn whole.
TEST_F(CanvasLetterbox, AChangedTextRedrawnWhereItsPicturesLandEqualsTheWholeFrame) {
  auto frame = [](const char* _count, const char* _word) {
    engine::DrawList list;
    list.clearColor = Rgb(240, 240, 255);
    const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(228, 238, 255));
    engine::DrawCommand plate;
    plate.rect = {200, 398.3f, 320, 92};
    plate.cornerRadius = 46;
    plate.color = Rgb(255, 255, 255);
    engine::DrawCommand count;
    count.kind = engine::DrawCommand::Kind::TEXT;
    count.rect = plate.rect;
    count.text = _count;
    count.fontSize = 64;
    count.bold = true;
    count.color = Rgb(58, 46, 79);
    engine::DrawCommand word = count;
    word.rect = {320, 700, 80, 40};
    word.text = _word;
    word.fontSize = 40;
    word.bold = false;
    list.commands = {back, plate, count, word};
    return list;
  };
  const engine::DrawList first = frame("29:59", "Wonderful");
  const engine::DrawList next = frame("29:58", "Wonderfullyextraordinary");
  engine::ShownFrame shown;
  shown.Keep(first);
  EXPECT_FALSE(shown.ChangedPart(next).has_value()) << "without the renderer's word, the whole screen";
  EXPECT_FALSE(shown.ChangedPart(next, [](const engine::DrawCommand&) { return std::optional<engine::Rect>{}; }).has_value());

  for (const auto& size : {std::pair{450, 800}, std::pair{777, 1333}, std::pair{1080, 1900}}) {
    const int w = size.first;  // named, since the drawing below captures them
    const int h = size.second;
    const Pixels redrawn = Drawn(w, h, [&](Canvas& _canvas) {
      EXPECT_FALSE(_canvas.TextBox(first.commands[2]).has_value()) << "nothing drawn yet: no size to lay out at";
      _canvas.Render(first);
      const std::optional<engine::Rect> part =
          shown.ChangedPart(next, [&_canvas](const engine::DrawCommand& _c) { return _canvas.TextBox(_c); });
      ASSERT_TRUE(part.has_value()) << w << " x " << h;
      EXPECT_LT(part->w * part->h, 720.0f * 1280.0f * 0.2f) << "the texts' places only";
      EXPECT_LT(part->x, 320.0f) << "the long word spills left of its rect, and the part goes with it";
      ASSERT_TRUE(_canvas.RenderPart(next, *part));
    });
    const Pixels whole = Render(w, h, next);
    EXPECT_EQ(redrawn.CountDiffering(whole), 0) << w << " x " << h;
  }
}

// An outlined camera (the home anima) with a turned, fading sign over its edge: a frame where
// only the sign changed redraws the sign's part alone, through the camera, whose picture is
// composited from the one kept; a frame where the camera's content moved redraws the camera
// whole. Either way, to the pixel, the frame drawn whole.
TEST_F(CanvasLetterbox, APartThroughAnUnchangedCameraComesFromItsKeptPictureAndEqualsTheWholeFrame) {
  const engine::CameraPass pass = OutlinedCameraPass();

  auto frame = [&pass](float _bodyTop, float _signAlpha) {
    engine::DrawList list;
    list.clearColor = Rgb(240, 240, 255);
    const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(200, 238, 220));
    const auto [begin, shape, end] = CameraBody({310.3f, _bodyTop, 112.7f, 200.4f}, 40);
    engine::DrawCommand sign;
    sign.rect = {405.2f, 569.8f, 18.4f, 23.0f};
    sign.rotation = -9.5f;
    sign.color = Rgb(90, 80, 200, _signAlpha);
    list.commands = {back, begin, shape, end, sign};
    list.cameras.push_back(pass);
    return list;
  };
  const engine::DrawList first = frame(556.1f, 0.5f);
  const engine::DrawList signFaded = frame(556.1f, 0.62f);
  const engine::DrawList bodyMoved = frame(554.9f, 0.62f);
  engine::ShownFrame shown;
  shown.Keep(first);
  const std::optional<engine::Rect> signPart = shown.ChangedPart(signFaded);
  ASSERT_TRUE(signPart.has_value());
  EXPECT_LT(signPart->w * signPart->h, 40.0f * 40.0f) << "the sign's part only, not the camera's";
  engine::ShownFrame afterSign;
  afterSign.Keep(signFaded);
  const std::optional<engine::Rect> bodyPart = afterSign.ChangedPart(bodyMoved);
  ASSERT_TRUE(bodyPart.has_value());
  EXPECT_GE(bodyPart->h, 200.0f) << "a change inside the camera redraws it whole";

  for (const auto& size : {std::pair{450, 800}, std::pair{1080, 1900}}) {
    const int w = size.first;  // named, since the comparison below captures them
    const int h = size.second;
    const SoftwareScreen screen(w, h);
    ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
    SDL_Surface* const surface = screen.surface;
    SDL_Renderer* const renderer = screen.renderer;
    const auto compare = [&](const engine::DrawList& _list, const char* _what) {
      SDL_RenderFlush(renderer);
      const Pixels redrawn = Pixels::FromSurface(surface);
      const Pixels whole = Render(w, h, _list);
      EXPECT_EQ(redrawn.CountDiffering(whole), 0) << _what << ", " << w << " x " << h;
    };
    {
      Canvas canvas(renderer, *m_fonts);
      canvas.Render(first);
      ASSERT_TRUE(canvas.RenderPart(signFaded, *signPart));
      EXPECT_EQ(canvas.camerasKeptUsed(), 1u) << "the camera is composited from its kept picture";
      EXPECT_EQ(canvas.outlinesDrawn(), 1u);
      compare(signFaded, "the sign faded");
      // Where the canvas says the camera draws at this size (its outline's reach in output
      // pixels), the part is tighter than the reach kept for any size, and draws the same.
      const std::optional<engine::Rect> tightPart = afterSign.ChangedPart(bodyMoved, {}, CameraBoxOf(canvas));
      ASSERT_TRUE(tightPart.has_value());
      EXPECT_LT(tightPart->w * tightPart->h, 0.8f * bodyPart->w * bodyPart->h) << w << " x " << h;
      EXPECT_GE(tightPart->h, 200.0f + 2 * 3.0f) << "the camera whole, and its outline";
      ASSERT_TRUE(canvas.RenderPart(bodyMoved, *tightPart));
      EXPECT_EQ(canvas.outlinesDrawn(), 2u) << "the moved camera is drawn again";
      compare(bodyMoved, "the camera's content moved");
    }
  }
}

// An outlined camera breathing over a background with detail in every pixel (the home anima):
// the part through it that keeps the screen under it is drawn out by a margin, and the parts
// after it, a fraction of a pixel off, start from that picture instead of drawing the commands
// before the camera. A changed background, or an opaque command after the camera over the kept
// place, draws them again. Every frame equals, to the pixel, the frame drawn whole.
TEST_F(CanvasLetterbox, PartsThroughABreathingCameraStartFromThePictureKeptUnderItAndEqualTheWholeFrame) {
  std::string error;
  const auto texture = DetailTexture(
      "habitat", 31, 43,
      [](int x, int y) {
        return testing_support::Rgba8{uint8_t(x * 8), uint8_t(y * 5), uint8_t((x * y) % 256), uint8_t(100 + (x * 7 + y) % 156)};
      },
      &error);
  ASSERT_NE(texture, nullptr) << error;
  const auto picture = std::make_shared<const engine::Sprite>("habitat", texture);
  const engine::CameraPass pass = OutlinedCameraPass();

  struct Look {
    float breath = 0.0f;                           // the body's growth, logical pixels
    engine::Color spot = Rgb(250, 180, 90, 0.5f);  // a translucent spot behind the body
    bool cover = false;                            // an opaque plate after the camera, over its side
  };
  auto frame = [&pass, &picture](const Look& _look) {
    engine::DrawList list;
    list.clearColor = Rgb(240, 240, 255);
    const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(200, 238, 220));
    engine::DrawCommand card;
    card.rect = {150, 450, 420, 420};
    card.cornerRadius = 36;
    card.color = Rgb(255, 250, 235, 0.6f);
    engine::DrawCommand spot;
    spot.rect = {335.5f, 530.2f, 40, 24};
    spot.cornerRadius = 12;
    spot.color = _look.spot;
    engine::DrawCommand habitat;
    habitat.kind = engine::DrawCommand::Kind::IMAGE;
    habitat.rect = {170.3f, 470.6f, 380.2f, 380.7f};
    habitat.sprite = "habitat";
    habitat.spriteRef = picture;
    const engine::Rect body{310.35f - _look.breath * 0.25f, 549.28f - _look.breath, 112.47f + _look.breath * 0.5f,
                            207.64f + _look.breath};
    const auto [begin, shape, end] = CameraBody(body, 50);
    engine::DrawCommand veil;
    veil.rect = {0, 0, 720, 1280};
    veil.color = Rgb(255, 255, 255, 0.02f);
    engine::DrawCommand plate;
    plate.rect = {400, 700, 200, 60};
    plate.color = Rgb(255, 255, 255, _look.cover ? 1.0f : 0.0f);
    list.commands = {back, card, habitat, spot, begin, shape, end, veil, plate};
    list.cameras.push_back(pass);
    return list;
  };
  // Breathing a fraction of an output pixel a frame; then a breath with the spot behind, in the
  // kept place, changed; then a plate over the camera's side for two frames.
  std::vector<Look> looks;
  for (const float breath : {0.0f, 0.7f, 1.4f, 2.1f, 1.4f, 0.7f, 0.0f, -0.7f}) looks.push_back({.breath = breath});
  const engine::Color spot = Rgb(90, 180, 250, 0.6f);
  looks.push_back({.breath = -1.4f, .spot = spot});
  looks.push_back({.breath = 0.0f, .spot = spot});
  looks.push_back({.breath = 0.7f, .spot = spot, .cover = true});
  looks.push_back({.breath = 1.4f, .spot = spot, .cover = true});
  looks.push_back({.breath = 2.1f, .spot = spot});
  looks.push_back({.breath = 1.4f, .spot = spot});

  for (const auto& size : {std::pair{450, 800}, std::pair{777, 1333}, std::pair{1080, 1900}}) {
    const int w = size.first;  // named, since the comparison below captures them
    const int h = size.second;
    const SoftwareScreen screen(w, h);
    ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
    SDL_Surface* const surface = screen.surface;
    SDL_Renderer* const renderer = screen.renderer;
    for (const bool tight : {false, true}) {
      SCOPED_TRACE(tight ? "the camera's reach from the canvas" : "the reach for any size");
      Canvas canvas(renderer, *m_fonts);
      engine::DrawList shownList = frame(looks[0]);
      canvas.Render(shownList);
      EXPECT_EQ(canvas.underCameraKept(), 0u) << "a whole frame keeps nothing";
      std::vector<uint64_t> kept;
      std::vector<uint64_t> used;
      for (size_t i = 1; i < looks.size(); ++i) {
        const engine::DrawList next = frame(looks[i]);
        engine::ShownFrame shown;
        shown.Keep(shownList);
        // With the reach kept for any size, or the camera's reach the canvas gives at this size.
        const std::optional<engine::Rect> part =
            tight ? shown.ChangedPart(next, {}, CameraBoxOf(canvas)) : shown.ChangedPart(next);
        ASSERT_TRUE(part.has_value()) << i;
        SDL_Rect drawn{};
        ASSERT_TRUE(canvas.RenderPart(next, *part, &drawn));
        SDL_RenderFlush(renderer);
        const Pixels redrawn = Pixels::FromSurface(surface);
        const Pixels whole = Render(w, h, next);
        EXPECT_EQ(redrawn.CountDiffering(whole), 0) << "frame " << i << ", " << w << " x " << h;
        kept.push_back(canvas.underCameraKept());
        used.push_back(canvas.underCameraUsed());
        shownList = next;
      }
      // The first part keeps the picture; the breaths after it start from it.
      EXPECT_EQ(kept[0], 1u) << w << " x " << h;
      EXPECT_EQ(used[6], 6u) << "every breath after the first, " << w << " x " << h;
      // The spot changed: the commands before the camera are drawn again and kept anew; the next
      // breath starts from them.
      EXPECT_EQ(used[7], 6u);
      EXPECT_EQ(kept[7], 2u);
      EXPECT_EQ(used[8], 7u);
      // The part where the plate comes is drawn (the plate reaches past the kept place), and
      // nothing is kept under the plate, which leaves out what it covers from the commands
      // before it. The picture kept before still holds what they draw: the next breath uses it.
      EXPECT_EQ(kept[9], 2u) << w << " x " << h;
      EXPECT_EQ(used[9], 7u);
      EXPECT_EQ(used[10], 8u);
      // The part where the plate goes is kept anew.
      EXPECT_EQ(kept[11], 3u);
      EXPECT_EQ(used[12], 9u);
    }
  }
}

// A count-down near the top and an outlined camera breathing far below it (the rest screen): a
// frame where both changed is redrawn as two parts, one around the count-down and one through
// the camera that starts from the picture kept under it, not as the box around both. Every
// frame equals, to the pixel, the frame drawn whole.
TEST_F(CanvasLetterbox, ACountDownAndABreathingCameraFarApartAreRedrawnAsTwoPartsThatEqualTheWholeFrame) {
  const engine::CameraPass pass = OutlinedCameraPass();
  auto frame = [&pass](float _breath, const char* _count) {
    engine::DrawList list;
    list.clearColor = Rgb(240, 240, 255);
    const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(200, 238, 220));
    engine::DrawCommand veil;
    veil.rect = {0, 0, 720, 1280};
    veil.cornerRadius = 30;
    veil.color = Rgb(255, 250, 235, 0.5f);
    engine::DrawCommand count;
    count.kind = engine::DrawCommand::Kind::TEXT;
    count.rect = {200, 170, 320, 92};
    count.text = _count;
    count.fontSize = 64;
    count.bold = true;
    count.color = Rgb(58, 46, 79);
    const engine::Rect body{310.35f - _breath * 0.25f, 549.28f - _breath, 112.47f + _breath * 0.5f, 207.64f + _breath};
    const auto [begin, shape, end] = CameraBody(body, 50);
    list.commands = {back, veil, begin, shape, end, count};
    list.cameras.push_back(pass);
    return list;
  };
  struct Step {
    float breath;
    const char* count;
  };
  const Step steps[] = {{0.7f, "29:59"}, {1.4f, "29:58"}, {2.1f, "29:58"}, {1.4f, "29:57"}, {0.7f, "29:56"}};

  for (const auto& size : {std::pair{450, 800}, std::pair{1080, 1900}}) {
    const int w = size.first;  // named, since the comparison below captures them
    const int h = size.second;
    const SoftwareScreen screen(w, h);
    ASSERT_NE(screen.renderer, nullptr) << SDL_GetError();
    SDL_Surface* const surface = screen.surface;
    SDL_Renderer* const renderer = screen.renderer;
    {
      Canvas canvas(renderer, *m_fonts);
      const engine::ShownFrame::TextBox textBox = [&canvas](const engine::DrawCommand& _c) { return canvas.TextBox(_c); };
      engine::DrawList shownList = frame(0.0f, "29:59");
      canvas.Render(shownList);
      for (const Step& step : steps) {
        const engine::DrawList next = frame(step.breath, step.count);
        const bool counted = next.commands[5].text != shownList.commands[5].text;
        engine::ShownFrame shown;
        shown.Keep(shownList);
        std::vector<engine::Rect> parts;
        ASSERT_TRUE(shown.ChangedParts(next, parts, textBox, CameraBoxOf(canvas))) << step.count;
        ASSERT_EQ(parts.size(), counted ? 2u : 1u) << step.count << ", " << w << " x " << h;
        for (const engine::Rect& p : parts) EXPECT_LT(p.w * p.h, 720.0f * 1280.0f * 0.1f) << "a small part";
        const uint64_t usedBefore = canvas.underCameraUsed();
        std::vector<SDL_Rect> drawn;
        ASSERT_TRUE(canvas.RenderParts(next, parts, &drawn));
        EXPECT_EQ(drawn.size(), parts.size());
        if (&step != &steps[0]) {
          EXPECT_EQ(canvas.underCameraUsed(), usedBefore + 1) << "the camera's part starts from the picture under it";
        }
        SDL_RenderFlush(renderer);
        const Pixels redrawn = Pixels::FromSurface(surface);
        const Pixels whole = Render(w, h, next);
        EXPECT_EQ(redrawn.CountDiffering(whole), 0) << step.count << ", breath " << step.breath << ", " << w << " x " << h;
        shownList = next;
      }
      EXPECT_EQ(canvas.underCameraKept(), 1u) << "the count-down's part keeps nothing";
    }
  }
}

// Pictures drawn scaled are kept at their output size and copied: the copy shows, to the pixel,
// what scaling them as they are drawn shows. Translucent detail in every pixel, at fractional
// places and sizes, on the screen and inside a faded layer, at three output sizes and in the
// channel orders of a test surface and of a window.
TEST_F(CanvasLetterbox, AScaledPictureCopiedFromItsKeptPictureLooksAsOneScaledAsItIsDrawn) {
  std::string error;
  const auto texture = DetailTexture(
      "grain", 41, 23,
      [](int x, int y) {
        return testing_support::Rgba8{uint8_t(x * 6), uint8_t(y * 11), uint8_t((x * y) % 256), uint8_t(90 + (x * 3 + y) % 166)};
      },
      &error);
  ASSERT_NE(texture, nullptr) << error;
  const auto picture = std::make_shared<const engine::Sprite>("grain", texture);
  engine::DrawList list;
  list.clearColor = Rgb(240, 240, 255);
  const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(40, 38, 90));
  list.commands.push_back(back);
  const engine::Rect places[] = {
      {37.3f, 41.7f, 440, 440}, {300.6f, 700.2f, 123.4f, 77.7f}, {500, 100, 41, 23}, {12.5f, 1100.25f, 600.5f, 90.1f}};
  for (const engine::Rect& r : places) {
    engine::DrawCommand c;
    c.kind = engine::DrawCommand::Kind::IMAGE;
    c.rect = r;
    c.sprite = "grain";
    c.spriteRef = picture;
    list.commands.push_back(c);
  }
  engine::DrawCommand layer;
  layer.kind = engine::DrawCommand::Kind::LAYER_BEGIN;
  layer.rect = {80, 850, 400, 200};
  layer.color = Rgb(255, 255, 255, 0.7f);
  list.commands.push_back(layer);
  engine::DrawCommand inLayer = list.commands[2];
  inLayer.rect = {100.4f, 870.8f, 333.3f, 150.5f};
  list.commands.push_back(inLayer);
  layer.kind = engine::DrawCommand::Kind::LAYER_END;
  list.commands.push_back(layer);

  for (const Uint32 format : {Uint32{SDL_PIXELFORMAT_RGBA32}, Uint32{SDL_PIXELFORMAT_RGB888}}) {
    for (const auto& [w, h] : {std::pair{450, 800}, std::pair{777, 1333}, std::pair{1080, 1900}}) {
      std::vector<uint32_t> shown[2];
      for (int kept = 0; kept < 2; ++kept) {
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format);
        ASSERT_NE(surface, nullptr);
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
        ASSERT_NE(renderer, nullptr);
        {
          Canvas canvas(renderer, *m_fonts);
          if (kept == 0) canvas.SetScaledSpriteBytes(0);
          // A picture that moves by a fraction of a pixel every frame is not kept.
          for (const float dx : {0.3f, 0.6f}) {
            engine::DrawList moving = list;
            for (engine::DrawCommand& c : moving.commands) c.rect.x += dx;
            canvas.Render(moving);
          }
          EXPECT_EQ(canvas.spritesScaled(), 0u) << "nothing drawn at the same place twice";
          canvas.Render(list);
          canvas.Render(list);  // drawn at the same place again: kept and copied
          SDL_RenderFlush(renderer);
          EXPECT_EQ(canvas.scaledSpritesCached(), kept == 0 ? 0u : 5u) << w << " x " << h;
          EXPECT_EQ(canvas.spritesScaled(), kept == 0 ? 0u : 5u) << "each is scaled once";
        }
        const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
        for (int y = 0; y < h; ++y)
          shown[kept].insert(shown[kept].end(), pixels + y * surface->pitch / 4, pixels + y * surface->pitch / 4 + w);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
      }
      int differing = 0;
      for (size_t i = 0; i < shown[0].size(); ++i) differing += shown[0][i] != shown[1][i] ? 1 : 0;
      EXPECT_EQ(differing, 0) << SDL_GetPixelFormatName(format) << " " << w << " x " << h;
    }
  }
}

// A large picture is kept in pieces, one per sprite drawn, read from its PNG a row at a time:
// drawn from its pieces, every sprite looks, to the pixel, as drawn from the whole picture. Copies
// at its own size, parts of fills, scaled pictures (kept and not), turned, tinted and nine-sliced
// sprites, inside a layer, at three output sizes and the logical one.
TEST_F(CanvasLetterbox, APictureKeptInPiecesLooksAsTheWholePicture) {
  std::string error;
  const auto texture = DetailTexture(
      "atlas", 300, 220,
      [](int x, int y) {
        const uint8_t alpha = (x / 7 + y / 5) % 3 == 0 ? uint8_t{255} : uint8_t(40 + (x * 5 + y * 3) % 200);
        return testing_support::Rgba8{uint8_t(x * 3), uint8_t(y * 7), uint8_t((x ^ y) & 0xFF), alpha};
      },
      &error);
  ASSERT_NE(texture, nullptr) << error;
  const auto sprite = [&](engine::Rect _rect, engine::Rect _border = {}) {
    return std::make_shared<const engine::Sprite>("part", texture, _rect, _border);
  };
  const engine::SpritePtr parts[] = {sprite({0, 0, 60, 50}), sprite({61, 3, 90, 70}), sprite({150, 100, 150, 120}),
                                     sprite({10, 120, 80, 80}, {12, 10, 14, 9}), sprite({200, 10, 37, 41})};
  engine::DrawList list;
  list.clearColor = Rgb(240, 240, 255);
  const engine::DrawCommand back = Gradient({0, 0, 720, 1280}, Rgb(255, 232, 240), Rgb(40, 38, 90));
  list.commands.push_back(back);
  const auto image_at = [&](const engine::SpritePtr& _sprite, engine::Rect _rect) {
    engine::DrawCommand c;
    c.kind = engine::DrawCommand::Kind::IMAGE;
    c.rect = _rect;
    c.sprite = _sprite->name();
    c.spriteRef = _sprite;
    return c;
  };
  list.commands.push_back(image_at(parts[0], {20, 30, 60, 50}));                 // its own size
  list.commands.push_back(image_at(parts[1], {300.6f, 200.2f, 123.4f, 77.7f}));  // scaled
  list.commands.push_back(image_at(parts[2], {12.5f, 500.25f, 600.5f, 300.1f}));
  engine::DrawCommand filled = image_at(parts[2], {400, 40, 150, 120});
  filled.filled = true;
  filled.fillMethod = 0;
  filled.fillAmount = 0.6f;
  list.commands.push_back(filled);
  engine::DrawCommand turned = image_at(parts[1], {100, 850, 180, 140});
  turned.rotation = 17.0f;
  list.commands.push_back(turned);
  engine::DrawCommand tinted = image_at(parts[4], {500, 900, 74, 82});
  tinted.color = Rgb(200, 120, 255, 0.8f);
  list.commands.push_back(tinted);
  list.commands.push_back(image_at(parts[3], {420, 1000, 260, 190}));  // nine slices
  engine::DrawCommand layer;
  layer.kind = engine::DrawCommand::Kind::LAYER_BEGIN;
  layer.rect = {80, 1050, 300, 200};
  layer.color = Rgb(255, 255, 255, 0.7f);
  list.commands.push_back(layer);
  list.commands.push_back(image_at(parts[4], {100.4f, 1070.8f, 111.3f, 150.5f}));
  layer.kind = engine::DrawCommand::Kind::LAYER_END;
  list.commands.push_back(layer);

  for (const auto& [w, h] : {std::pair{720, 1280}, std::pair{450, 800}, std::pair{777, 1333}, std::pair{1080, 1900}}) {
    std::vector<uint32_t> shown[2];
    for (int pieced = 0; pieced < 2; ++pieced) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
      ASSERT_NE(surface, nullptr);
      SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
      ASSERT_NE(renderer, nullptr);
      {
        Canvas canvas(renderer, *m_fonts);
        // Any picture larger than a byte is kept in pieces, or none is.
        canvas.SetPiecedTextureBytes(pieced == 1 ? 1 : 0);
        for (int frame = 0; frame < 3; ++frame) canvas.Render(list);  // scaled pictures kept from the second
        SDL_RenderFlush(renderer);
        EXPECT_EQ(canvas.spritePieces(), pieced == 1 ? 5u : 0u) << "one piece per sprite drawn, " << w << " x " << h;
        EXPECT_EQ(canvas.spritesDecoded(), 1u);
      }
      const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
      for (int y = 0; y < h; ++y)
        shown[pieced].insert(shown[pieced].end(), pixels + y * surface->pitch / 4, pixels + y * surface->pitch / 4 + w);
      SDL_DestroyRenderer(renderer);
      SDL_FreeSurface(surface);
    }
    int differing = 0;
    for (size_t i = 0; i < shown[0].size(); ++i) differing += shown[0][i] != shown[1][i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << w << " x " << h;
  }
}

// A count-down draws a new text every second. The text images kept stay within their byte
// bound however long it runs, the oldest going first, while the texts of the frame drawn (and of
// the one before) all stay: a screen whose texts take more than the bound lays none out again.
TEST_F(CanvasLetterbox, TextImagesStayWithinTheirBytesAndAScreensTextsStay) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1900, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  {
    Canvas canvas(renderer, *m_fonts);
    canvas.SetTextBytes(SdlRenderer::TEXT_CACHE_BYTES);  // as a window's
    const auto text = [](std::string _words, float _y, float _size, float _width = 200) {
      engine::DrawCommand c;
      c.kind = engine::DrawCommand::Kind::TEXT;
      c.rect = {20, _y, _width, _size * 1.5f};
      c.text = std::move(_words);
      c.fontSize = _size;
      c.color = Rgb(40, 30, 90);
      return c;
    };
    engine::DrawList list;
    list.clearColor = Rgb(240, 240, 255);
    list.commands.push_back(text("Sleep", 40, 40));
    list.commands.push_back(text("", 200, 60));  // the count-down
    uint64_t rendered = 0;
    for (int second = 0; second < 120; ++second) {
      list.commands[1].text = std::to_string(29 - second / 60) + ":" + std::to_string(59 - second % 60);
      for (int frame = 0; frame < 3; ++frame) canvas.Render(list);  // frames with nothing new
      EXPECT_EQ(canvas.textRendered(), rendered + (second == 0 ? 2u : 1u)) << "only the new second is laid out";
      rendered = canvas.textRendered();
      EXPECT_LE(canvas.textBytes(), SdlRenderer::TEXT_CACHE_BYTES) << second;
    }
    EXPECT_LT(canvas.textCached(), 60u) << "the old seconds went";

    // Forty lines of large text: more bytes than the bound, all kept while they are drawn.
    engine::DrawList many;
    for (int line = 0; line < 40; ++line)
      many.commands.push_back(
          text("line " + std::to_string(line) + " of a long page", 30.0f * static_cast<float>(line), 28, 680));
    canvas.Render(many);
    const uint64_t laidOut = canvas.textRendered();
    ASSERT_GT(canvas.textBytes(), SdlRenderer::TEXT_CACHE_BYTES);
    for (int frame = 0; frame < 3; ++frame) canvas.Render(many);
    EXPECT_EQ(canvas.textRendered(), laidOut) << "a screen's texts are not laid out again";
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace platform::sdl
