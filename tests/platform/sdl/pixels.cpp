/*
 * Turns what the renderer drew into a plain RGBA byte array and gives the tests ways to inspect
 * it. Screenshot has the backend write a PNG under a name from TempPng, LoadPng decodes it, and
 * FromSurface copies the result into a Pixels, whose readers all go through At. Trouble on the way
 * is reported as a test failure instead of being thrown.
 */
#include "pixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/sdl/offscreen.h"

namespace platform::sdl::test {

std::optional<Pixels> Pixels::LoadPng(const std::string& _path, std::string* _error) {
  SDL_Surface* loaded = IMG_Load(_path.c_str());
  if (!loaded) {
    if (_error) *_error = IMG_GetError();
    return std::nullopt;
  }
  Pixels p = FromSurface(loaded);
  SDL_FreeSurface(loaded);
  return p;
}

// The surface stays the caller's to free; only the converted copy is freed here. A failed
// conversion gives a 0 x 0 image.
Pixels Pixels::FromSurface(void* _surface) {
  auto* source = static_cast<SDL_Surface*>(_surface);
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_RGBA32, 0);
  Pixels p;
  if (!rgba) return p;
  p.m_width = rgba->w;
  p.m_height = rgba->h;
  p.m_rgba.resize(static_cast<size_t>(p.m_width) * static_cast<size_t>(p.m_height) * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < rgba->h; ++y) {
    // SDL may pad rows, so the source steps by pitch while the copy is packed at width * 4 bytes.
    const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
    std::copy(row, row + static_cast<ptrdiff_t>(rgba->w) * 4, p.m_rgba.begin() + static_cast<ptrdiff_t>(y) * rgba->w * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return p;
}

Rgba Pixels::At(int _x, int _y) const {
  // A point outside fails the test but still returns transparent black, so the caller carries on.
  if (_x < 0 || _y < 0 || _x >= m_width || _y >= m_height) {
    ADD_FAILURE() << "pixel (" << _x << ", " << _y << ") is outside the " << m_width << " x " << m_height << " image";
    return {};
  }
  const size_t i = (static_cast<size_t>(_y) * static_cast<size_t>(m_width) + static_cast<size_t>(_x)) * 4;
  return {m_rgba[i], m_rgba[i + 1], m_rgba[i + 2], m_rgba[i + 3]};
}

int Pixels::CountDark(int _x0, int _y0, int _x1, int _y1, int _below) const {
  int n = 0;
  // Clamping the area to the image keeps At from reporting failures for areas that reach past the
  // edge.
  for (int y = std::max(0, _y0); y < std::min(m_height, _y1); ++y) {
    for (int x = std::max(0, _x0); x < std::min(m_width, _x1); ++x) {
      const Rgba c = At(x, y);
      // The weights add up to 1000, so brightness stays in 0..255: pure red gives 76 and is dark
      // at the default limit, pure green gives 149 and is not. Opacity is ignored.
      if ((c.r * 299 + c.g * 587 + c.b * 114) / 1000 < _below) ++n;
    }
  }
  return n;
}

int Pixels::CountDiffering(const Pixels& _other) const {
  const int w = std::min(m_width, _other.m_width);
  const int h = std::min(m_height, _other.m_height);
  // Starts with the pixels outside the overlap: 4 x 3 against 3 x 5 shares 3 x 3, so 12 + 15 - 18
  // = 9.
  int n = m_width * m_height + _other.m_width * _other.m_height - 2 * w * h;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba a = At(x, y);
      const Rgba b = _other.At(x, y);
      if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++n;
    }
  }
  return n;
}

std::vector<int> Pixels::DarkBounds(int _x0, int _y0, int _x1, int _y1, int _below) const {
  std::vector<int> box{-1, -1, -1, -1};
  for (int y = std::max(0, _y0); y < std::min(m_height, _y1); ++y) {
    for (int x = std::max(0, _x0); x < std::min(m_width, _x1); ++x) {
      const Rgba c = At(x, y);
      if ((c.r * 299 + c.g * 587 + c.b * 114) / 1000 >= _below) continue;
      // The first dark pixel replaces the -1 marks, which would otherwise win every min. The right
      // and bottom edges are exclusive, so a single pixel gives a box 1 wide and 1 high.
      if (box[0] < 0) box = {x, y, x + 1, y + 1};
      box[0] = std::min(box[0], x);
      box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x + 1);
      box[3] = std::max(box[3], y + 1);
    }
  }
  return box;
}

::testing::AssertionResult ColorNear(const Rgba& _actual, const Rgba& _expected, int _tolerance) {
  const bool near = std::abs(_actual.r - _expected.r) <= _tolerance && std::abs(_actual.g - _expected.g) <= _tolerance &&
                    std::abs(_actual.b - _expected.b) <= _tolerance && std::abs(_actual.a - _expected.a) <= _tolerance;
  if (near) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "colour (" << _actual.r << ", " << _actual.g << ", " << _actual.b << ", " << _actual.a
                                       << ") is not within " << _tolerance << " of (" << _expected.r << ", " << _expected.g
                                       << ", " << _expected.b << ", " << _expected.a << ")";
}

Pixels Screenshot(engine::RenderBackend& _renderer, const engine::DrawList& _list) {
  const std::string path = TempPng("shot");
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT needs a function that returns void. After a failed
  // save the load is still tried.
  EXPECT_TRUE(_renderer.SaveScreenshot(_list, path, &error)) << error;
  std::optional<Pixels> pixels = Pixels::LoadPng(path, &error);
  // Removed before the result is checked, so a picture that cannot be decoded leaves no file
  // behind.
  std::remove(path.c_str());
  if (!pixels) {
    ADD_FAILURE() << "the screenshot cannot be read: " << error;
    return {};
  }
  return *pixels;
}

void OffscreenFixture::SetUp() {
  std::string error;
  m_renderer = CreateOffscreenSdlRenderer(&error);
  // A fatal failure in SetUp keeps the test body from running, so Shoot does not meet a null
  // renderer. A derived fixture with its own SetUp must call this one.
  ASSERT_NE(m_renderer, nullptr) << error;
}

std::string TempPng(const std::string& _name) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string base = ::testing::TempDir();
  if (!base.empty() && base.back() != '/') base += '/';
  // The process id keeps two runs of one case (two build folders' suites at once) apart.
  std::string name = "nappet_" + std::to_string(::getpid()) + "_" +
                     (info ? std::string(info->test_suite_name()) + "_" + info->name() + "_" : "") + _name;
  // Names of parameterised tests contain slashes, which would point into folders that do not
  // exist; the folder part in base keeps its own.
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return base + name + ".png";
}

// Opacity is already 0..1 and passes through unscaled; 51 in a colour channel becomes 0.2.
engine::Color Rgb(int _r, int _g, int _b, float _a) {
  return {static_cast<float>(_r) / 255.0f, static_cast<float>(_g) / 255.0f, static_cast<float>(_b) / 255.0f, _a};
}

void ExpectPixels(const Pixels& _image, std::initializer_list<PixelCheck> _checks) {
  for (const PixelCheck& c : _checks) {
    // EXPECT lets the remaining points be checked after a mismatch.
    EXPECT_TRUE(ColorNear(_image.At(c.x, c.y), c.color, c.tolerance)) << "at (" << c.x << ", " << c.y << ") " << c.why;
  }
}

}  // namespace platform::sdl::test
