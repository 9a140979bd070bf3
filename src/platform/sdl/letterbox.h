// Where the logical 720 x 1280 screen sits in a window of any size.
//
// The logical screen keeps its proportions: it is scaled to the largest size that fits and
// centred, and the rest of the window is bars. The same mapping places the drawing and turns
// window positions (mouse, touches) back into logical pixels, so what a finger presses is what
// the player sees under it.
#pragma once

#include <optional>

#include "engine/transform.h"

namespace platform::sdl {

struct LetterboxMapping {
  float scale = 1.0f;                          // window pixels per logical pixel
  float offsetX = 0.0f;                        // left edge of the logical screen in the window (whole pixels)
  float offsetY = 0.0f;                        // top edge of the logical screen in the window (whole pixels)
  float width = engine::LOGICAL_SCREEN_WIDTH;  // logical screen size in window pixels
  float height = engine::LOGICAL_SCREEN_HEIGHT;
  float logicalWidth = engine::LOGICAL_SCREEN_WIDTH;  // the logical size it was built for
  float logicalHeight = engine::LOGICAL_SCREEN_HEIGHT;

  // The mapping for a window (or drawing surface) of this size in pixels. A window with no
  // area (minimised) gets scale 0: nothing is drawn and every position is in the bars.
  [[nodiscard]] static LetterboxMapping ForWindow(int _windowWidth, int _windowHeight,
                                                  float _logicalWidth = engine::LOGICAL_SCREEN_WIDTH,
                                                  float _logicalHeight = engine::LOGICAL_SCREEN_HEIGHT) noexcept;

  // The logical position of a window position, or nothing when it falls in the bars.
  [[nodiscard]] std::optional<engine::Vec2> ToLogical(float _windowX, float _windowY) const noexcept;
  // The logical position, pulled onto the screen's edge when it falls in the bars: a finger
  // that pressed on the screen and slides off it stays on the edge.
  [[nodiscard]] engine::Vec2 ToLogicalClamped(float _windowX, float _windowY) const noexcept;
  // The window position of a logical position.
  [[nodiscard]] engine::Vec2 ToWindow(engine::Vec2 _logical) const noexcept;

  [[nodiscard]] bool IsEmpty() const noexcept { return scale <= 0.0f; }
};

}  // namespace platform::sdl
