// PNG encoding through SDL2_image, into memory.
#pragma once

#include <string>

#include "art/canvas.h"

namespace artgen {

// Loads the PNG codec once; call before encoding from several threads.
[[nodiscard]] bool InitPng(std::string& _error);
// The canvas as PNG bytes (8-bit RGBA); empty with the reason on failure.
[[nodiscard]] std::string EncodePng(const Canvas& _canvas, std::string& _error);

}  // namespace artgen
