// Where an object sits on the logical screen.
//
// Positions are in logical pixels of the 720 x 1280 screen, y pointing down. An object's
// position is the offset of its centre from its parent's centre (a root object's parent is the
// screen), scaled by the parent's scale. With `stretch` set, the object takes its parent's size
// and sits at its centre plus the offset.
#pragma once

namespace engine {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  friend bool operator==(const Color&, const Color&) = default;
};

struct Rect {
  float x = 0.0f;  // left
  float y = 0.0f;  // top
  float w = 0.0f;
  float h = 0.0f;
  [[nodiscard]] bool Contains(Vec2 _p) const noexcept { return _p.x >= x && _p.x < x + w && _p.y >= y && _p.y < y + h; }
  [[nodiscard]] Vec2 Center() const noexcept { return {x + w * 0.5f, y + h * 0.5f}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Transform {
  Vec3 position{};        // centre offset from the parent's centre; z orders models
  Vec2 size{0.0f, 0.0f};  // width and height before scale
  Vec2 scale{1.0f, 1.0f};
  float rotation = 0.0f;  // degrees, clockwise
  bool stretch = false;   // take the parent's size
};

inline constexpr float LOGICAL_SCREEN_WIDTH = 720.0f;
inline constexpr float LOGICAL_SCREEN_HEIGHT = 1280.0f;

}  // namespace engine
