// Reading back what the renderer drew: a decoded image with per-pixel access and the checks
// the renderer tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/draw_list.h"
#include "platform/sdl/sdl_renderer.h"

namespace platform::sdl::test {

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
};

class Pixels {
 public:
  // Decodes a PNG with SDL_image.
  [[nodiscard]] static std::optional<Pixels> LoadPng(const std::string& _path, std::string* _error);
  // Copies an SDL_Surface (passed untyped so this header stays free of SDL).
  [[nodiscard]] static Pixels FromSurface(void* _surface);

  [[nodiscard]] int width() const noexcept { return m_width; }
  [[nodiscard]] int height() const noexcept { return m_height; }
  [[nodiscard]] Rgba At(int _x, int _y) const;
  // Pixels in [x0, x1) x [y0, y1) whose brightness is below `_below` (0..255).
  [[nodiscard]] int CountDark(int _x0, int _y0, int _x1, int _y1, int _below = 128) const;
  // Pixels that differ from `_other`'s at the same place, in any channel; every pixel of either
  // picture outside the other counts.
  [[nodiscard]] int CountDiffering(const Pixels& _other) const;
  // The box around the dark pixels in the area, as {x0, y0, x1, y1}; all -1 when none.
  [[nodiscard]] std::vector<int> DarkBounds(int _x0, int _y0, int _x1, int _y1, int _below = 128) const;

 private:
  int m_width = 0;
  int m_height = 0;
  std::vector<uint8_t> m_rgba;
};

[[nodiscard]] ::testing::AssertionResult ColorNear(const Rgba& _actual, const Rgba& _expected, int _tolerance = 3);

// One expected pixel of a drawn image: where, which colour, how close, and why it must be so
// (shown when it is not).
struct PixelCheck {
  int x = 0;
  int y = 0;
  Rgba color;
  int tolerance = 3;
  const char* why = "";
};

// Checks every pixel of the table; a failure names the point, the colours and the reason.
void ExpectPixels(const Pixels& _image, std::initializer_list<PixelCheck> _checks);

// Draws the list as a screenshot and reads it back; a failure is the test's, with an empty image.
[[nodiscard]] Pixels Screenshot(engine::RenderBackend& _renderer, const engine::DrawList& _list);

// A fixture with an offscreen renderer of its own.
class OffscreenFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Draws the list into a PNG and reads it back.
  Pixels Shoot(const engine::DrawList& _list) { return Screenshot(*m_renderer, _list); }
  std::unique_ptr<SdlRenderer> m_renderer;
};

// A file name in the test's temporary folder, unique per test.
[[nodiscard]] std::string TempPng(const std::string& _name);

// 0..1 colour from 0..255 values.
[[nodiscard]] engine::Color Rgb(int _r, int _g, int _b, float _a = 1.0f);

}  // namespace platform::sdl::test
