// Cameras on the SDL canvas: the outline shader on pixels, and whole passes (targets, command
// lists, composite) checked on the offscreen renderer's screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "pixels.h"
#include "platform/sdl/outline.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl {
namespace {

using engine::CameraEvent;
using engine::DrawCommand;
using engine::DrawList;
using engine::RenderTargetIdentifier;
using test::ColorNear;
using test::Pixels;
using test::Rgb;
using test::Rgba;

// ---- the outline shader

struct Picture {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgba;
  Picture(int _w, int _h) : w(_w), h(_h), rgba(static_cast<size_t>(_w * _h * 4), 0) {}
  void Set(int _x, int _y, Rgba _c) {
    uint8_t* p = &rgba[static_cast<size_t>((_y * w + _x) * 4)];
    p[0] = static_cast<uint8_t>(_c.r);
    p[1] = static_cast<uint8_t>(_c.g);
    p[2] = static_cast<uint8_t>(_c.b);
    p[3] = static_cast<uint8_t>(_c.a);
  }
  [[nodiscard]] static Rgba At(const std::vector<uint8_t>& _px, int _w, int _x, int _y) {
    const uint8_t* p = &_px[static_cast<size_t>((_y * _w + _x) * 4)];
    return {p[0], p[1], p[2], p[3]};
  }
};

TEST(OutlineShader, GrowsTheIdCoverageUnderTheColourPicture) {
  // One opaque green pixel in the middle of a 9 x 9 picture, its id the same pixel.
  Picture main(9, 9);
  Picture ids(9, 9);
  main.Set(4, 4, {0, 255, 0, 255});
  ids.Set(4, 4, {255, 255, 255, 255});
  std::vector<uint8_t> scratch;
  std::vector<uint8_t> out;
  const OutlineColor purple{58, 46, 79, 255};
  struct Case {
    int x, y;
    Rgba expected;
  };
  ComposeOutline(main.rgba.data(), ids.rgba.data(), 9, 9, 2, purple, scratch, out);
  const std::vector<Case> cases = {
      {4, 4, {0, 255, 0, 255}},                         // the model itself shows as drawn
      {2, 4, {58, 46, 79, 255}},                        // two pixels away: the outline
      {2, 2, {58, 46, 79, 255}},                        // diagonally within the square
      {6, 6, {58, 46, 79, 255}}, {1, 4, {0, 0, 0, 0}},  // three away: nothing
      {4, 7, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(ColorNear(Picture::At(out, 9, c.x, c.y), c.expected, 0)) << c.x << ", " << c.y;
  }
}

TEST(OutlineShader, EdgeCasesKeepTheColourPicture) {
  Picture main(4, 3);
  Picture ids(4, 3);
  main.Set(1, 1, {10, 20, 30, 128});
  ids.Set(1, 1, {128, 128, 128, 128});
  std::vector<uint8_t> scratch;
  std::vector<uint8_t> out;
  // No radius, or no id picture: the colour picture unchanged.
  ComposeOutline(main.rgba.data(), ids.rgba.data(), 4, 3, 0, {255, 0, 0, 255}, scratch, out);
  EXPECT_EQ(out, main.rgba);
  ComposeOutline(main.rgba.data(), nullptr, 4, 3, 2, {255, 0, 0, 255}, scratch, out);
  EXPECT_EQ(out, main.rgba);
  // A half-covered pixel lets half of the outline through under it; a translucent outline
  // colour and a half coverage halve it again.
  ComposeOutline(main.rgba.data(), ids.rgba.data(), 4, 3, 1, {255, 0, 0, 255}, scratch, out);
  EXPECT_TRUE(ColorNear(Picture::At(out, 4, 1, 1), {10 + 64, 20, 30, 128 + 64}, 1));
  EXPECT_TRUE(ColorNear(Picture::At(out, 4, 0, 0), {128, 0, 0, 128}, 1));
  ComposeOutline(main.rgba.data(), ids.rgba.data(), 4, 3, 1, {255, 0, 0, 128}, scratch, out);
  EXPECT_TRUE(ColorNear(Picture::At(out, 4, 0, 0), {64, 0, 0, 64}, 1));
  // An empty picture is no picture.
  ComposeOutline(main.rgba.data(), ids.rgba.data(), 0, 0, 2, {}, scratch, out);
  EXPECT_TRUE(out.empty());
}

TEST(OutlineShader, GrowsByTheSquareOfEveryRadius) {
  // Scattered coverages of every strength, some rows empty, against the outline's definition:
  // the greatest id coverage within the radius across and down, under the colour picture.
  // Models too: an opaque inside with soft edges, a clear outside, and runs wholly either.
  struct Size {
    int w, h, radius;
    bool model = false;
  };
  const std::vector<Size> sizes = {{1, 1, 1},  {5, 3, 1},   {17, 11, 2}, {23, 19, 3},       {31, 9, 4},
                                   {40, 37, 5}, {9, 40, 7}, {3, 4, 9},   {70, 30, 4, true}, {53, 21, 3, true}};
  uint32_t seed = 12345;
  const auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 24;
  };
  const OutlineColor color{200, 30, 90, 180};
  std::vector<uint8_t> scratch;
  std::vector<uint8_t> out;
  for (const Size& size : sizes) {
    Picture main(size.w, size.h);
    Picture ids(size.w, size.h);
    for (int y = 0; y < size.h; ++y) {
      if (!size.model && y % 4 == 1) continue;  // rows the model does not reach
      for (int x = 0; x < size.w; ++x) {
        int a = 0;
        if (size.model) {
          // Opaque from 8 pixels in, fading over the 3 pixels outside that, with a few pits.
          const int in = std::min(std::min(x, size.w - 1 - x) - 5, std::min(y, size.h - 1 - y) - 2);
          a = in >= 3 ? 255 : in > 0 ? in * 80 + static_cast<int>(next() % 15) : 0;
          if (a == 255 && next() % 23 == 0) a = static_cast<int>(next());
        } else {
          if (next() % 5 != 0) continue;
          a = static_cast<int>(next() % 3 == 0 ? 255 : next());
        }
        main.Set(x, y, {a / 2, a / 3, a, a});
        ids.Set(x, y, {a, a, a, a});
      }
    }
    ComposeOutline(main.rgba.data(), ids.rgba.data(), size.w, size.h, size.radius, color, scratch, out);
    ASSERT_EQ(out.size(), main.rgba.size());
    for (int y = 0; y < size.h; ++y) {
      for (int x = 0; x < size.w; ++x) {
        unsigned g = 0;
        for (int v = std::max(0, y - size.radius); v <= std::min(size.h - 1, y + size.radius); ++v)
          for (int u = std::max(0, x - size.radius); u <= std::min(size.w - 1, x + size.radius); ++u)
            g = std::max(g, static_cast<unsigned>(Picture::At(ids.rgba, size.w, u, v).a));
        const Rgba m = Picture::At(main.rgba, size.w, x, y);
        Rgba expected = m;
        if (m.a != 255 && g != 0) {
          const unsigned under = (((g * color.a + 127) / 255) * (255u - static_cast<unsigned>(m.a)) + 127) / 255;
          const auto add = [under](int _c, unsigned _k) {
            return static_cast<int>(std::min(255u, static_cast<unsigned>(_c) + (_k * under + 127) / 255));
          };
          expected = {add(m.r, color.c0), add(m.g, color.c1), add(m.b, color.c2),
                      static_cast<int>(std::min(255u, static_cast<unsigned>(m.a) + under))};
        }
        EXPECT_TRUE(ColorNear(Picture::At(out, size.w, x, y), expected, 0))
            << size.w << "x" << size.h << " radius " << size.radius << " at " << x << ", " << y;
      }
    }
  }
}

TEST(OutlineShader, StraightChannelsDivideByTheOpacityForEveryPixel) {
  // Every premultiplied channel of every opacity, against the division it stands for (a channel
  // above its opacity is no premultiplied colour, but a picture may hold one: it is capped).
  for (unsigned a = 1; a < 256; ++a) {
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned expected = std::min(255u, (c * 255u + a / 2) / a);
      ASSERT_EQ(StraightChannel(c, a), expected) << "channel " << c << " at opacity " << a;
    }
  }
}

// ---- whole passes

DrawCommand Rect(engine::Rect _rect, engine::Color _color) {
  DrawCommand c;
  c.rect = _rect;
  c.color = _color;
  return c;
}

DrawCommand CameraMark(DrawCommand::Kind _kind, engine::Rect _bounds) {
  DrawCommand c;
  c.kind = _kind;
  c.rect = _bounds;
  c.camera = 0;
  return c;
}

struct Outlined {
  engine::RenderTexturePtr t0 = std::make_shared<engine::RenderTexture>("Target0", 720, 1280, 24);
  engine::RenderTexturePtr t1 = std::make_shared<engine::RenderTexture>("Target1", 720, 1280);
  engine::RenderTexturePtr result = std::make_shared<engine::RenderTexture>("result", 720, 1280);
  engine::MaterialPtr material = std::make_shared<engine::Material>("Outline");
};

// The home camera's pass: targets cleared, the outline drawn into the result, the result put
// on the screen.
engine::CameraPass OutlinePass(const Outlined& _o, float _width) {
  _o.material->SetTexture("_MainTex", _o.t0);
  _o.material->SetTexture("_MaterialIdTex", _o.t1);
  _o.material->SetColor("_OutlineColor", Rgb(58, 46, 79));
  _o.material->SetFloat("_OutlineWidth", _width);
  engine::CommandBuffer clear0;
  clear0.SetRenderTarget(_o.t0);
  clear0.ClearRenderTarget(false, true, {0, 0, 0, 0});
  engine::CommandBuffer clear1;
  clear1.SetRenderTarget(_o.t1);
  clear1.ClearRenderTarget(false, true, {0, 0, 0, 0});
  engine::CommandBuffer outline;
  outline.Blit(RenderTargetIdentifier{}, _o.result, _o.material);
  engine::CommandBuffer composite;
  composite.SetRenderTarget(RenderTargetIdentifier(RenderTargetIdentifier::CURRENT_ACTIVE));
  composite.Blit(_o.result, RenderTargetIdentifier(RenderTargetIdentifier::CURRENT_ACTIVE));
  engine::CameraPass pass;
  pass.colorBuffers = {_o.t0, _o.t1};
  for (const auto* cb : {&clear0, &clear1}) {
    auto& steps = pass.steps[static_cast<int>(CameraEvent::BEFORE_FORWARD_OPAQUE)];
    steps.insert(steps.end(), cb->commands().begin(), cb->commands().end());
  }
  pass.steps[static_cast<int>(CameraEvent::BEFORE_IMAGE_EFFECTS_OPAQUE)] = outline.commands();
  pass.steps[static_cast<int>(CameraEvent::AFTER_EVERYTHING)] = composite.commands();
  return pass;
}

// A green square in the camera, on a white screen with a blue panel under it.
DrawList ModelScene(engine::CameraPass _pass) {
  DrawList list;
  list.clearColor = Rgb(255, 255, 255);
  const engine::Rect body{300, 500, 120, 120};
  list.commands = {Rect({200, 400, 320, 320}, Rgb(0, 0, 255)), CameraMark(DrawCommand::Kind::CAMERA_BEGIN, body),
                   Rect(body, Rgb(0, 200, 0)), CameraMark(DrawCommand::Kind::CAMERA_END, {}),
                   Rect({0, 0, 50, 50}, Rgb(255, 0, 0))};
  list.cameras.push_back(std::move(_pass));
  return list;
}

class CameraPasses : public test::OffscreenFixture {};

TEST_F(CameraPasses, TheOutlineRunsAroundWhatTheCameraDraws) {
  Outlined o;
  const Pixels p = Shoot(ModelScene(OutlinePass(o, 4.0f)));
  EXPECT_TRUE(ColorNear(p.At(360, 560), {0, 200, 0, 255}, 0));   // the model
  EXPECT_TRUE(ColorNear(p.At(297, 560), {58, 46, 79, 255}, 0));  // 3 px outside its left edge
  EXPECT_TRUE(ColorNear(p.At(360, 622), {58, 46, 79, 255}, 0));  // below it
  EXPECT_TRUE(ColorNear(p.At(290, 560), {0, 0, 255, 255}, 0));   // past the outline: the panel
  EXPECT_TRUE(ColorNear(p.At(10, 10), {255, 0, 0, 255}, 0));     // what comes after still draws
  EXPECT_TRUE(ColorNear(p.At(600, 900), {255, 255, 255, 255}, 0));
}

TEST_F(CameraPasses, TheOutlineIsAsWideAsItsMaterialSays) {
  Outlined o;
  const Pixels p = Shoot(ModelScene(OutlinePass(o, 8.0f)));
  ExpectPixels(p, {
                      {293, 560, {58, 46, 79, 255}, 0},
                      {290, 560, {0, 0, 255, 255}, 0},
                      {360, 560, {0, 200, 0, 255}, 0},
                  });
}

TEST_F(CameraPasses, ACameraWithTargetsButNothingToPutThemOnScreenShowsNothing) {
  Outlined o;
  engine::CameraPass pass;
  pass.colorBuffers = {o.t0, o.t1};
  const Pixels p = Shoot(ModelScene(std::move(pass)));
  EXPECT_TRUE(ColorNear(p.At(360, 560), {0, 0, 255, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(10, 10), {255, 0, 0, 255}, 0));
}

TEST_F(CameraPasses, ACameraWithoutTargetsDrawsStraightOntoTheScreen) {
  const Pixels p = Shoot(ModelScene(engine::CameraPass{}));
  EXPECT_TRUE(ColorNear(p.At(360, 560), {0, 200, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(297, 560), {0, 0, 255, 255}, 0));
}

TEST_F(CameraPasses, TheFirstTargetStartsFromACopiedPicture) {
  // A picture copied into the first target before the camera draws (as an outline effect does
  // with its input picture) shows around what the camera draws.
  Outlined o;
  auto prev = std::make_shared<engine::RenderTexture>("prev", 720, 1280);
  engine::CameraPass pass;
  pass.colorBuffers = {o.t0};
  engine::CommandBuffer seed;
  seed.SetRenderTarget(prev);
  seed.ClearRenderTarget(false, true, Rgb(255, 128, 0));
  seed.Blit(prev, o.t0);
  engine::CommandBuffer composite;
  composite.Blit(o.t0, RenderTargetIdentifier(RenderTargetIdentifier::CURRENT_ACTIVE));
  pass.steps[static_cast<int>(CameraEvent::BEFORE_FORWARD_OPAQUE)] = seed.commands();
  pass.steps[static_cast<int>(CameraEvent::AFTER_EVERYTHING)] = composite.commands();
  const Pixels p = Shoot(ModelScene(std::move(pass)));
  EXPECT_TRUE(ColorNear(p.At(360, 560), {0, 200, 0, 255}, 0));
  // Around the model, inside the camera's area, the copied orange.
  EXPECT_TRUE(ColorNear(p.At(299, 560), {255, 128, 0, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(250, 560), {0, 0, 255, 255}, 0));
}

TEST_F(CameraPasses, ACameraBeginWithoutItsPassIsSkipped) {
  DrawList list = ModelScene(engine::CameraPass{});
  list.cameras.clear();
  const Pixels p = Shoot(list);
  EXPECT_TRUE(ColorNear(p.At(360, 560), {0, 0, 255, 255}, 0));
  EXPECT_TRUE(ColorNear(p.At(10, 10), {255, 0, 0, 255}, 0));
}

}  // namespace
}  // namespace platform::sdl
