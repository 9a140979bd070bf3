// PNG encoding through SDL2_image, into memory.
#pragma once

#include <string>

#include "art/canvas.h"

namespace artgen {

// Loads the PNG codec; false with the reason when SDL2_image has none.
[[nodiscard]] bool InitPng(std::string& _error);
// The canvas as PNG bytes (8-bit RGBA); empty with the reason on failure. Any thread may call
// it; the encoding itself runs one image at a time.
[[nodiscard]] std::string EncodePng(const Canvas& _canvas, std::string& _error);

}  // namespace artgen
