/*
 * Builds complete PNG files in memory from plain pixel arrays. EncodePng serialises the header
 * fields and the rows, compresses the rows with zlib and wraps each part with PngChunk, which adds
 * the length and checksum. No state is kept between calls.
 */
#include "support/png.h"

#include <zlib.h>

#include <stdexcept>

namespace testing_support {
namespace {

void PutBigEndian32(std::string& _out, uint32_t _v) {
  for (int shift = 24; shift >= 0; shift -= 8) _out.push_back(static_cast<char>((_v >> shift) & 0xFF));
}

}  // namespace

Image8::Image8(int _width, int _height, Rgba8 _fill)
    : width(_width), height(_height), pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height), _fill) {}

// Nothing is clipped: the rectangle must lie inside the image, because At does not check its
// index. A zero or negative size paints nothing.
void Image8::Fill(int _x, int _y, int _w, int _h, Rgba8 _color) {
  for (int y = _y; y < _y + _h; ++y) {
    for (int x = _x; x < _x + _w; ++x) At(x, y) = _color;
  }
}

std::string PngChunk(const std::string& _type, const std::string& _data) {
  std::string chunk;
  PutBigEndian32(chunk, static_cast<uint32_t>(_data.size()));
  const std::string body = _type + _data;
  chunk += body;
  // The checksum covers the type and data but not the length, as PNG demands.
  PutBigEndian32(chunk,
                 static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
  return chunk;
}

std::string EncodePng(const Image8& _image) {
  std::string header;
  PutBigEndian32(header, static_cast<uint32_t>(_image.width));
  PutBigEndian32(header, static_cast<uint32_t>(_image.height));
  header += std::string{8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, no filter method, no interlace

  std::string raw;
  for (int y = 0; y < _image.height; ++y) {
    raw.push_back(0);  // this row is not filtered
    for (int x = 0; x < _image.width; ++x) {
      const Rgba8& p = _image.pixels[static_cast<size_t>(y) * static_cast<size_t>(_image.width) + static_cast<size_t>(x)];
      raw += {static_cast<char>(p.r), static_cast<char>(p.g), static_cast<char>(p.b), static_cast<char>(p.a)};
    }
  }
  // This is the worst-case size; compress lowers it to the bytes really written, and the resize
  // below cuts off the unused tail.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
               static_cast<uLong>(raw.size())) != Z_OK) {
    throw std::runtime_error("zlib could not compress the test image");
  }
  packed.resize(size);

  std::string png = "\x89PNG\r\n\x1a\n";
  png += PngChunk("IHDR", header);
  png += PngChunk("IDAT", packed);
  png += PngChunk("IEND", "");
  return png;
}

}  // namespace testing_support
