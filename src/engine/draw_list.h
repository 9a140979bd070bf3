// What a frame shows, as a flat list of shapes in drawing order, built from the scene tree.
// The platform's renderer turns it into pixels; the engine never draws by itself.
#pragma once

#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/transform.h"

namespace engine {

class World;

struct DrawCommand {
  enum class Kind { RECT, IMAGE, TEXT };
  Kind kind = Kind::RECT;
  Rect rect{};
  Color color{};
  Color colorBottom{};      // RECT with gradient
  bool gradient = false;
  float rotation = 0.0f;
  float cornerRadius = 0.0f;
  // IMAGE
  std::string sprite;
  SpritePtr spriteRef;      // null: no picture (drawn as a plain shape in its colour)
  float fillAmount = 1.0f;
  int fillMethod = 0;       // Image::FillMethod
  bool filled = false;
  // TEXT
  std::string text;
  float fontSize = 26.0f;
  bool bold = false;
  int align = 1;            // Text::Align
};

struct DrawList {
  Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::vector<DrawCommand> commands;
};

// Fills `_out` with what the active objects of every scene show, in drawing order.
void BuildDrawList(const World& _world, DrawList& _out);

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws a frame (to the window or an offscreen surface).
  virtual void Draw(const DrawList& _list) = 0;
  // Draws a frame offscreen at the logical size and writes it as PNG.
  virtual bool SaveScreenshot(const DrawList& _list, const std::string& _path, std::string* _error) = 0;
};

}  // namespace engine
