// Tiny PNG files made in the test itself, so that image tests need no shipped art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct Rgba8 {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
  friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// An RGBA image, row by row from the top.
struct Image8 {
  int width = 0;
  int height = 0;
  std::vector<Rgba8> pixels;

  Image8(int _width, int _height, Rgba8 _fill = {});
  Rgba8& At(int _x, int _y) { return pixels[static_cast<size_t>(_y) * static_cast<size_t>(width) + static_cast<size_t>(_x)]; }
  // Paints [x, x + w) x [y, y + h).
  void Fill(int _x, int _y, int _w, int _h, Rgba8 _color);
};

// The image as a PNG file (8-bit RGBA, no filtering, zlib-compressed).
[[nodiscard]] std::string EncodePng(const Image8& _image);

// One PNG chunk: length, type, data, CRC (for making damaged files).
[[nodiscard]] std::string PngChunk(const std::string& _type, const std::string& _data);

}  // namespace testing_support
