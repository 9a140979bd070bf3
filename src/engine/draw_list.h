// What a frame shows, as a flat list of shapes in drawing order, built from the scene tree.
// The platform's renderer turns it into pixels; the engine never draws by itself.
//
// Building the list decides everything about the look that the renderer should not have to
// know, so that the window and headless screenshots show the same:
// - opacity: every CanvasGroup at or above an element multiplies its colours' opacity;
// - depth: an object whose transform has a z is seen by a camera CAMERA_DISTANCE in front of
//   the screen's centre: it is scaled by d / (d + z) and pulled toward the centre by the same
//   factor (z > 0 is farther away). Among siblings, those with a z are drawn farthest first in
//   the places the depth-sorted siblings held, so flat siblings (z = 0) keep their order and look;
// - press states: while a Button, Toggle or Slider is held down, its own images (a slider's
//   handle, when it has one) are drawn with their colour multiplied by its `m_pressedTint`;
// - layers: the subtree of an object with a RenderLayer is wrapped in LAYER_BEGIN / LAYER_END,
//   drawn into a picture of its own and composited as one;
// - cameras (camera.h): a RenderLayer subtree whose layer an active Camera draws is wrapped in
//   CAMERA_BEGIN / CAMERA_END (inside the layer's own LAYER_BEGIN / LAYER_END when it fades or is
//   tinted), and the list carries that camera's targets and command lists as a CameraPass. Its
//   commands are placed by the camera's projection and turn. A RenderLayer of a named layer
//   (not Default) that no camera draws, at full opacity and untinted, needs no picture of its
//   own and is drawn straight;
// - materials: an Image's material property "_AdaptiveScale" (x, y) scales its rect about the
//   screen's centre (not inside a camera, whose projection does that), and "_Color" multiplies
//   its colour.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/camera.h"
#include "engine/transform.h"

namespace engine {

class GameObject;
class World;

struct DrawCommand {
  enum class Kind { RECT, IMAGE, TEXT, LAYER_BEGIN, LAYER_END, CAMERA_BEGIN, CAMERA_END };
  Kind kind = Kind::RECT;
  // RECT, IMAGE, TEXT: where it goes. LAYER_BEGIN: what the layer's commands cover (nothing of
  // them shows outside it). CAMERA_BEGIN: what the camera's commands cover.
  Rect rect{};
  // RECT, IMAGE, TEXT: the colour (tint for sprites). LAYER_END: the tint and opacity the layer's
  // picture is composited with.
  Color color{};
  Color colorBottom{};  // RECT with gradient
  bool gradient = false;
  float rotation = 0.0f;
  float cornerRadius = 0.0f;
  // IMAGE
  std::string sprite;
  SpritePtr spriteRef;  // null: no picture (drawn as a plain shape in its colour)
  float fillAmount = 1.0f;
  int fillMethod = 0;  // Image::FillMethod
  bool filled = false;
  // TEXT
  std::string text;
  float fontSize = 26.0f;
  bool bold = false;
  int align = 1;  // Text::Align
  // CAMERA_BEGIN, CAMERA_END: index in DrawList::cameras
  int camera = -1;

  friend bool operator==(const DrawCommand&, const DrawCommand&) = default;
};

// What one camera does around the commands it draws (camera.h): its colour targets and the
// steps of its command lists by event, in the order the lists were added.
struct CameraPass {
  std::vector<RenderTexturePtr> colorBuffers;  // empty: draws onto the active target
  std::vector<RenderCommand> steps[CAMERA_EVENT_COUNT];
  [[nodiscard]] const std::vector<RenderCommand>& StepsAt(CameraEvent _event) const noexcept {
    return steps[static_cast<int>(_event)];
  }
};

struct DrawList {
  Color clearColor{0.0f, 0.0f, 0.0f, 1.0f};
  std::vector<DrawCommand> commands;
  std::vector<CameraPass> cameras;
};

// Fills `_out` with what the active objects of every scene show, in drawing order.
void BuildDrawList(const World& _world, DrawList& _out);

// The last frame a screen showed, kept to tell whether the next one would show the same: then
// it need not be drawn again. Two lists show the same when their commands and camera passes are
// equal and every material their passes use is at the version it had when the frame was kept
// (a material is shared and changes in place). Sprites and render textures are compared by
// identity: their pictures do not change while they live.
class ShownFrame {
 public:
  // True when a frame is kept and `_list` would draw exactly it.
  [[nodiscard]] bool Matches(const DrawList& _list) const;
  // Where on the logical screen `_list` draws differently from the kept frame, for a renderer
  // that redraws only that part (clipped to it) over the picture it still has. Empty when the
  // whole screen must be drawn: nothing kept, another number of commands, other camera passes
  // or materials, a changed text whose picture's place is not known, or a change that covers
  // most of the screen. The part takes in whole every command its edge would cut that a clip
  // might draw differently from a whole draw: pictures (scaled), turned commands, layers and
  // cameras (their effects read neighbouring pixels); only upright flat shapes and upright text
  // are cut, and unchanged cameras that draw into targets of their own (the renderer draws their
  // picture whole and composites it clipped). Text is laid out by the renderer and may spill out
  // of its rect (a long word): a changed text takes in where its old and new pictures land, as
  // `_textBox` tells for an upright text command (logical pixels); without it, or when it cannot
  // say, the whole screen is drawn. A camera's effects (an outline) draw past its commands' box:
  // `_cameraBox` tells where the renderer lets a camera command draw (logical pixels); without
  // it, or when it cannot say, a camera takes in a reach wide enough for any output size. Call
  // only when Matches is false.
  using TextBox = std::function<std::optional<Rect>(const DrawCommand&)>;
  using CameraBox = std::function<std::optional<Rect>(const DrawCommand&, const CameraPass&)>;
  [[nodiscard]] std::optional<Rect> ChangedPart(const DrawList& _list, const TextBox& _textBox = {},
                                                const CameraBox& _cameraBox = {}) const;
  // The same as a few parts apart, for a renderer that redraws each on its own (a count-down at
  // the top and a breathing anima below it are redrawn as two small parts, not as the box around
  // both): into `_out`, each with the room ChangedPart would give it, none cut by another's edge
  // differently from a whole draw. Parts that overlap or lie close are merged, and there are at
  // most a few; a change in many places (a list scrolling) is one part around them all. False,
  // with `_out` empty, when the whole screen must be drawn (as ChangedPart says so, or when the
  // parts together cover most of the screen); true with `_out` empty when the change lies off
  // the screen.
  bool ChangedParts(const DrawList& _list, std::vector<Rect>& _out, const TextBox& _textBox = {},
                    const CameraBox& _cameraBox = {}) const;
  // How far `_list` has drifted from the kept frame when it differs from it only in where its
  // commands are, how they are turned and their colours: `place` is the largest move of any
  // command's edge or turned corner in logical pixels, `colour` the largest change of a colour
  // channel (0..1); both 0 when it matches. Empty when nothing is kept or anything else differs
  // (text, a picture, a fill, the count or order of the commands, the camera passes or their
  // materials). A screen may leave a small drift undrawn while it lasts.
  struct Drifted {
    float place = 0.0f;
    float colour = 0.0f;
  };
  [[nodiscard]] std::optional<Drifted> Drift(const DrawList& _list) const;
  // The same for each command of `_list` in its order, into `_out`: false, with `_out` empty,
  // when Drift(_list) is empty.
  bool DriftOfEach(const DrawList& _list, std::vector<Drifted>& _out) const;
  // Puts back, as the kept frame shows them, the parts of `_list` that drifted from it by less
  // than `_place` logical pixels and `_colour` of a colour channel: each command outside layers
  // and cameras on its own, each layer or camera whole. For a frame drawn because one part drifted
  // far enough: the others stay as they are shown until they drift as far. A command outside
  // layers and cameras is held only while it moved less than `_placeAlone` when given (a small
  // shape drawn anew costs little, and moved with this frame it asks for no frame of its own a
  // moment later). Nothing changes when Drift(_list) is empty.
  void HoldDrifts(DrawList& _list, float _place, float _colour, std::optional<float> _placeAlone = std::nullopt) const;
  // The same, given `_drifts` as DriftOfEach(_list) made them (nothing changes when it is empty
  // or of another length): no drift is measured again. On return `_drifts` holds how far the
  // list as it came drifts from `_list` as held: a held command's drift as before, nothing for
  // one taken as it came. That is DriftOfEach's answer once the held list is kept, without
  // measuring it.
  void HoldDrifts(DrawList& _list, std::vector<Drifted>& _drifts, float _place, float _colour,
                  std::optional<float> _placeAlone = std::nullopt) const;
  // Keeps `_list` as what the screen shows now.
  void Keep(const DrawList& _list);
  // The same, taking the list's storage: `_list` is left with the frame kept before (or empty),
  // whose capacity a list built into it next can reuse.
  void Keep(DrawList&& _list);
  // The screen lost its picture (exposed, resized, shown again): the next frame is drawn.
  void Forget() noexcept { m_kept = false; }
  [[nodiscard]] bool isKept() const noexcept { return m_kept; }

 private:
  // As many commands as the kept frame, the same clear colour, passes and materials: what a
  // changed part or a drift can be measured against.
  [[nodiscard]] bool SameShape(const DrawList& _list) const;

  void NoteMaterialVersions();

  bool m_kept = false;
  DrawList m_list;
  std::vector<uint64_t> m_materialVersions;  // of the passes' steps, in their order
  // Working storage of one call, kept so that a frame's measures allocate nothing.
  mutable std::vector<long> m_groupsNow;
  mutable std::vector<long> m_groupsWas;
  mutable std::vector<Rect> m_boxes;
  mutable std::vector<bool> m_boxKnown;
  mutable std::vector<Drifted> m_drifts;
};

// ---- depth

// How far in front of the screen the camera sits, in logical pixels.
inline constexpr float CAMERA_DISTANCE = 1000.0f;
// Objects closer to the camera than this are not drawn: their scale would grow without bound.
inline constexpr float NEAR_PLANE = 50.0f;

// d / (d + z); 0 for an object at or nearer than the near plane.
[[nodiscard]] float DepthScale(float _z) noexcept;
// A flat rectangle seen at depth `_z`: scaled by DepthScale and pulled toward the screen's
// centre. Unchanged, to the bit, for z = 0; empty at the centre when not drawn.
[[nodiscard]] Rect ProjectRect(const Rect& _rect, float _z) noexcept;
// The object's depth: its own z plus every parent's.
[[nodiscard]] float DepthOf(const GameObject& _object) noexcept;
// The object's children in drawing order (see above; touches search them in reverse).
void ChildrenInDrawOrder(const GameObject& _object, std::vector<GameObject*>& _out);
// The same order restricted to the children that are active themselves, found from the kept
// list of active children (a parent of thousands of inactive children costs its active ones).
void ActiveChildrenInDrawOrder(const GameObject& _object, std::vector<GameObject*>& _out);

// A drawn frame's pixels, rows top to bottom, four bytes (R, G, B, A) a pixel.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
  [[nodiscard]] Color At(int _x, int _y) const noexcept {
    if (_x < 0 || _y < 0 || _x >= width || _y >= height) return Color{0.0f, 0.0f, 0.0f, 0.0f};
    const size_t i = (static_cast<size_t>(_y) * static_cast<size_t>(width) + static_cast<size_t>(_x)) * 4;
    return Color{rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
  }
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // Draws a frame (to the window or an offscreen surface).
  virtual void Draw(const DrawList& _list) = 0;
  // Draws a frame offscreen at the logical size and writes it as PNG.
  virtual bool SaveScreenshot(const DrawList& _list, const std::string& _path, std::string* _error) = 0;
  // Draws a frame offscreen at the logical size and hands back its pixels.
  virtual bool ReadPixels(const DrawList& /*_list*/, Pixels& /*_out*/, std::string* _error) {
    if (_error) *_error = "this renderer cannot read its pixels back";
    return false;
  }
};

}  // namespace engine
