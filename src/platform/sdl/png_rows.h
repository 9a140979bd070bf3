// Inside the SDL layer only: a PNG decoded a row at a time, for pictures kept in parts.
//
// SDL_image decodes a whole picture into one surface; a large atlas of which a screen shows one
// or two sprites then costs its whole size, twice while it is converted. Read row by row, only
// the parts that are drawn need room. Rows come in the software renderer's sprite format
// (ARGB8888, straight alpha), the pixels SDL_image's picture has once converted to it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform::sdl {

// The size of a PNG that can be read in rows here: 8-bit RGBA, not interlaced. False for any
// other PNG (and for bytes that are no PNG), which is decoded whole instead.
[[nodiscard]] bool PngRowsSize(std::string_view _png, int& _width, int& _height);

// Decodes the rows from the top down to `_lastRow` (included), handing each to `_row` with its
// index; the pointer holds the row's pixels until `_row` returns. False with the reason when the
// PNG cannot be read so or is damaged.
[[nodiscard]] bool ReadPngRows(std::string_view _png, int _lastRow, const std::function<void(int, const uint32_t*)>& _row,
                               std::string* _error);

}  // namespace platform::sdl
