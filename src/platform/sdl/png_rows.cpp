/*
 * Checks a PNG's header by hand, then has libpng decode it from memory row by row, repacking each
 * row as ARGB words for a callback. ReadPngRows runs PngRowsSize first, so libpng gets 8-bit RGBA
 * without interlacing and needs no conversion set up: a row is width * 4 bytes. A libpng failure
 * goes through OnError, which keeps the message and jumps back into ReadUnderJump; ReadPngRows
 * then frees libpng's structs on either outcome.
 */
#include "platform/sdl/png_rows.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <vector>

namespace platform::sdl {
namespace {

struct Source {
  std::string_view bytes;
  size_t at = 0;
};

void ReadFromMemory(png_structp _png, png_bytep _out, png_size_t _count) {
  auto* source = static_cast<Source*>(png_get_io_ptr(_png));
  // Compares what is left instead of a sum that could wrap; `at` never passes the end, as it grows
  // only after this test. png_error does not return.
  if (source->bytes.size() - source->at < _count) png_error(_png, "the picture ends too soon");
  std::memcpy(_out, source->bytes.data() + source->at, _count);
  source->at += _count;
}

void OnError(png_structp _png, png_const_charp _message) {
  auto* error = static_cast<std::string*>(png_get_error_ptr(_png));
  if (error) *error = _message;
  // libpng expects its error handler not to return, so the message is copied before the jump.
  png_longjmp(_png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The reading itself, under libpng's error jump: nothing here needs a destructor, so the jump
// skips none; all it uses lives in the caller.
bool ReadUnderJump(png_structp _png, png_infop _info, Source* _source, unsigned char* _rgba, uint32_t* _argb, int _width,
                   int _last, const std::function<void(int, const uint32_t*)>* _row) {
  // Zero on the first pass; a jump from OnError arrives here again with 1.
  if (setjmp(png_jmpbuf(_png)) != 0) return false;
  png_set_read_fn(_png, _source, ReadFromMemory);
  png_read_info(_png, _info);
  // Stops after `_last` without reading to the PNG's end; a negative `_last` hands out no row.
  for (int y = 0; y <= _last; ++y) {
    png_read_row(_png, _rgba, nullptr);
    for (int x = 0; x < _width; ++x) {
      const unsigned char* p = _rgba + 4 * x;
      // Bytes 10 20 30 FF become 0xFF102030 on any byte order.
      _argb[x] = static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }
    (*_row)(y, _argb);
  }
  return true;
}

constexpr uint32_t Read32(const unsigned char* _p) noexcept {
  return static_cast<uint32_t>(_p[0]) << 24 | static_cast<uint32_t>(_p[1]) << 16 | static_cast<uint32_t>(_p[2]) << 8 | _p[3];
}

}  // namespace

bool PngRowsSize(std::string_view _png, int& _width, int& _height) {
  // The signature, then the IHDR chunk: length, type, width, height, depth, colour type,
  // compression, filter, interlace.
  constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // 33 bytes are the signature (8) and the whole IHDR chunk: length 4, type 4, data 13, checksum
  // 4.
  if (_png.size() < 33 || std::memcmp(_png.data(), SIGNATURE, 8) != 0) return false;
  const auto* ihdr = reinterpret_cast<const unsigned char*>(_png.data()) + 8;
  if (Read32(ihdr) != 13 || std::memcmp(ihdr + 4, "IHDR", 4) != 0) return false;
  const uint32_t w = Read32(ihdr + 8);
  const uint32_t h = Read32(ihdr + 12);
  const bool rgba8 = ihdr[16] == 8 && ihdr[17] == PNG_COLOR_TYPE_RGB_ALPHA && ihdr[20] == PNG_INTERLACE_NONE;
  // Both sides must be 1..16384, which also keeps the casts to int in range; on false the outputs
  // stay untouched.
  if (!rgba8 || w == 0 || h == 0 || w > 16384 || h > 16384) return false;
  _width = static_cast<int>(w);
  _height = static_cast<int>(h);
  return true;
}

bool ReadPngRows(std::string_view _png, int _lastRow, const std::function<void(int, const uint32_t*)>& _row,
                 std::string* _error) {
  int width = 0;
  int height = 0;
  if (!PngRowsSize(_png, width, height)) {
    if (_error) *_error = "not an 8-bit RGBA PNG without interlacing";
    return false;
  }
  std::string message;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &message, OnError, OnWarning);
  if (!png) {
    if (_error) *_error = "the PNG reader cannot be made";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  Source source{.bytes = _png, .at = 0};
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * 4);
  std::vector<uint32_t> argb(static_cast<size_t>(width));
  const bool ok =
      info && ReadUnderJump(png, info, &source, rgba.data(), argb.data(), width, std::min(_lastRow, height - 1), &_row);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  // The message is empty when no libpng error was raised, as when the info struct could not be
  // made.
  if (!ok && _error) *_error = message.empty() ? "the PNG cannot be decoded" : message;
  return ok;
}

}  // namespace platform::sdl
