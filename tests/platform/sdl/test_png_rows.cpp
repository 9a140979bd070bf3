// PNGs read a row at a time: the same pixels as SDL_image's picture converted to the sprite
// format, only the rows asked for, and the kinds of PNG that are read whole instead.
#include "platform/sdl/png_rows.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/shape_cache.h"
#include "support/png.h"

namespace platform::sdl {
namespace {

// Gives each channel a formula of its own, so swapped channels, rows or columns change the pixels.
// Pixel (2, 1), for example, is red 18, green 7, blue 2 and alpha 5. Values above 255 wrap around:
// red at x = 36 is 324 - 256 = 68.
std::string Picture(int _width, int _height) {
  testing_support::Image8 image(_width, _height);
  for (int y = 0; y < _height; ++y) {
    for (int x = 0; x < _width; ++x) {
      image.Fill(
          x, y, 1, 1,
          testing_support::Rgba8{uint8_t(x * 9), uint8_t(y * 5 + x), uint8_t((x * y) & 0xFF), uint8_t((x + 3 * y) & 0xFF)});
    }
  }
  return testing_support::EncodePng(image);
}

TEST(PngRows, AreThePixelsOfTheDecodedPictureInTheSpriteFormat) {
  const std::string png = Picture(37, 23);
  int w = 0;
  int h = 0;
  ASSERT_TRUE(PngRowsSize(png, w, h));
  EXPECT_EQ(w, 37);
  EXPECT_EQ(h, 23);
  // The final 1 makes SDL_image close the stream. The stream reads straight from the string's
  // memory, so the string has to live until decoding is done.
  SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(png.data(), static_cast<int>(png.size())), 1);
  ASSERT_NE(decoded, nullptr) << IMG_GetError();
  SDL_Surface* converted = SDL_ConvertSurfaceFormat(decoded, OPAQUE_BAKED_FORMAT, 0);
  SDL_FreeSurface(decoded);
  ASSERT_NE(converted, nullptr) << SDL_GetError();
  int rows = 0;
  std::string error;
  ASSERT_TRUE(ReadPngRows(
      png, h - 1,
      [&](int _y, const uint32_t* _row) {
        ASSERT_EQ(_y, rows);
        ++rows;
        // Rows of a surface may be padded, so the start of a row is found in bytes through the
        // pitch and not as width times row.
        const auto* expected =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(converted->pixels) + _y * converted->pitch);
        for (int x = 0; x < w; ++x) ASSERT_EQ(_row[x], expected[x]) << x << ", " << _y;
      },
      &error))
      << error;
  EXPECT_EQ(rows, 23);
  SDL_FreeSurface(converted);
}

TEST(PngRows, StopAfterTheLastRowAskedFor) {
  const std::string png = Picture(16, 40);
  std::vector<int> seen;
  std::string error;
  ASSERT_TRUE(ReadPngRows(
      png, 9, [&](int _y, const uint32_t*) { seen.push_back(_y); }, &error))
      << error;
  // The row number is the last one wanted, itself included, so asking for 9 gives rows 0 to 9,
  // which is ten.
  ASSERT_EQ(seen.size(), 10u);
  EXPECT_EQ(seen.back(), 9);
  seen.clear();
  ASSERT_TRUE(ReadPngRows(
      png, 1000, [&](int _y, const uint32_t*) { seen.push_back(_y); }, &error));
  EXPECT_EQ(seen.size(), 40u) << "no further than the picture";
}

TEST(PngRows, ADamagedPictureFailsWithAReason) {
  const std::string png = Picture(64, 64);
  // Cut in the middle of its pixels.
  const std::string cut = png.substr(0, png.size() / 2);
  int w = 0;
  int h = 0;
  // The size stands at the very start of a PNG, so half a file still reports it, and the damage
  // shows up only when the rows are read.
  ASSERT_TRUE(PngRowsSize(cut, w, h)) << "the header is whole";
  int rows = 0;
  std::string error;
  EXPECT_FALSE(ReadPngRows(
      cut, h - 1, [&](int, const uint32_t*) { ++rows; }, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_LT(rows, 64);
}

TEST(PngRows, OtherKindsAreNotReadInRows) {
  int w = 0;
  int h = 0;
  EXPECT_FALSE(PngRowsSize("", w, h));
  EXPECT_FALSE(PngRowsSize("not a picture at all, but long enough to hold a header", w, h));
  // A grey picture: its header says colour type 0.
  std::string grey = Picture(8, 8);
  // The signature takes 8 bytes and the first chunk's length and type another 8. Within the
  // header, width and height fill bytes 0 to 7 and the bit depth byte 8, so the colour type is
  // byte 9.
  grey[8 + 8 + 9] = 0;
  EXPECT_FALSE(PngRowsSize(grey, w, h));
  std::string interlaced = Picture(8, 8);
  // Byte 12 of the same header is the interlace method, where 1 means Adam7. Its rows arrive in
  // several passes and not from top to bottom.
  interlaced[8 + 8 + 12] = 1;
  EXPECT_FALSE(PngRowsSize(interlaced, w, h));
  std::string error;
  EXPECT_FALSE(ReadPngRows(
      grey, 7, [](int, const uint32_t*) {}, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace platform::sdl
