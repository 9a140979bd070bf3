// Interface elements and pointer events on the logical screen.
//
// Elements are components: `Image` and `Text` draw (and, when `raycastTarget` is set, catch
// touches); `Button`, `Toggle` and `Slider` react to the first finger; `CanvasGroup` fades and
// blocks a whole subtree; `RenderLayer` draws a subtree as one picture; `EventTrigger` calls
// layout-bound handlers for raw pointer events.
// `EventSystem` routes the first finger: the topmost touch-catching element under the finger
// chooses the target, which is the nearest object at or above it with a pointer handler.
// Touches meet elements where they are drawn (DisplayRect: depth included) and in the order
// they are drawn.
#pragma once

#include <string>

#include "engine/assets.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/material.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class ComponentRegistry;
class World;

// The rectangle of an element with transform `_t` whose parent covers `_parent` and whose
// parents' scales multiply to `_parentScale`.
[[nodiscard]] Rect LayoutRect(const Rect& _parent, Vec2 _parentScale, const Transform& _t) noexcept;
// The element's rectangle on the logical screen, after every parent's offset and scale; depth
// is not applied.
[[nodiscard]] Rect ScreenRect(const GameObject& _object) noexcept;
// Where the element shows and takes touches: its ScreenRect seen at its depth (the same for
// z = 0).
[[nodiscard]] Rect DisplayRect(const GameObject& _object) noexcept;
// The product of the opacities of every CanvasGroup at or above the object.
[[nodiscard]] float GroupAlpha(const GameObject& _object) noexcept;
// False when a CanvasGroup at or above the object is not interactable.
[[nodiscard]] bool GroupInteractable(const GameObject& _object) noexcept;

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{};
  Vec2 pressPosition{};
  Vec2 delta{};
  bool dragging = false;
};

class IPointerHandler {
 public:
  virtual ~IPointerHandler() = default;
  virtual void OnPointerDown(const PointerEventData& /*_e*/) {}
  virtual void OnPointerUp(const PointerEventData& /*_e*/) {}
  virtual void OnPointerClick(const PointerEventData& /*_e*/) {}
  virtual void OnBeginDrag(const PointerEventData& /*_e*/) {}
  virtual void OnDrag(const PointerEventData& /*_e*/) {}
  virtual void OnEndDrag(const PointerEventData& /*_e*/) {}
};

// Something that draws; the base of Image and Text.
class Graphic : public Component {
 public:
  Color m_color{};
  bool m_raycastTarget = true;
  // A colour forced from outside the element (a material setter over a whole model), multiplied
  // into m_color when drawn, so that the element's own colour survives and white undoes it.
  Color m_materialColor{};
};

class Image : public Graphic {
 public:
  enum class FillMethod { HORIZONTAL = 0, VERTICAL = 1, RADIAL360 = 2 };
  std::string m_sprite;       // sprite name ("" draws a plain rectangle)
  SpritePtr m_spriteRef;      // the sprite itself; a layout resolves "sprite" through its atlases
  float m_fillAmount = 1.0f;  // 0 to 1
  FillMethod m_fillMethod = FillMethod::HORIZONTAL;
  bool m_filled = false;        // draw only the filled part
  float m_cornerRadius = 0.0f;  // rounded corners of a plain rectangle
  bool m_gradient = false;      // a plain rectangle shading from m_color down to m_colorBottom
  Color m_colorBottom{};

  void SetFillAmount(float _amount) noexcept;
  // Shows a sprite (its name becomes m_sprite); null shows none.
  void SetSprite(SpritePtr _sprite);

  // The element's own material, made on first use: a copy of the one it shares, so that a
  // property set on it changes this element only.
  Material& material();
  // The material drawn with, or null for none.
  [[nodiscard]] const Material* sharedMaterial() const noexcept { return m_material.get(); }
  void SetSharedMaterial(MaterialPtr _material) noexcept {
    m_material = std::move(_material);
    m_ownsMaterial = false;
  }

 private:
  MaterialPtr m_material;
  bool m_ownsMaterial = false;
};

class Text : public Graphic {
 public:
  enum class Align { LEFT = 0, CENTER = 1, RIGHT = 2 };
  Text() { m_raycastTarget = false; }
  std::string m_text;
  float m_fontSize = 26.0f;
  bool m_bold = false;
  Align m_align = Align::CENTER;

  void SetText(std::string _text) { m_text = std::move(_text); }
  [[nodiscard]] const std::string& text() const noexcept { return m_text; }
};

// A text that shows a value its owner formats every frame: the value is formatted again only
// when it changed, or when the text no longer holds what was last shown (someone else wrote
// it). Formatting the same value gives the same text, so skipping it changes nothing.
template <class V>
class ShownValue {
 public:
  template <class Format>
  void Show(Text& _text, const V& _value, Format&& _format) {
    if (m_isShown && m_value == _value && _text.m_text == m_shown) return;
    m_shown = _format(_value);
    _text.m_text = m_shown;
    m_value = _value;
    m_isShown = true;
  }

 private:
  V m_value{};
  std::string m_shown;
  bool m_isShown = false;
};

class CanvasGroup : public Component {
 public:
  float m_alpha = 1.0f;
  bool m_interactable = true;
  bool m_blocksRaycasts = true;
};

// Draws its object and everything below it into a picture of its own, then puts that picture
// on the screen as one. The fades of the CanvasGroups at and above the object apply to the
// whole picture, so overlapping parts of a fading model do not show through each other; an
// effect around the picture (an outline) needs the picture first. The picture covers the boxes
// of what it draws, so text running out of its element's box is cut at the picture's edge.
// A layer of a name other than "Default" (camera.h) can be drawn by a camera instead.
class RenderLayer : public Component {
 public:
  Color m_tint{};   // multiplies the picture's colours and opacity
  int m_layer = 0;  // LAYER_DEFAULT
};

// The pressed look of the primary button (#7C6CF2 to #5F50D6) as a multiplier, so that every
// button darkens alike whatever its colour.
inline constexpr Color PRESSED_TINT{95.0f / 124.0f, 80.0f / 108.0f, 214.0f / 242.0f, 1.0f};

// Base of the elements that react to the finger.
class Selectable : public Component, public IPointerHandler {
 public:
  bool m_interactable = true;
  // While held down, the element's own images (a slider's handle, when it has one) are drawn
  // with their colour multiplied by this.
  Color m_pressedTint = PRESSED_TINT;
  [[nodiscard]] bool IsInteractable() const noexcept { return m_interactable && GroupInteractable(gameObject()); }
  [[nodiscard]] bool isPressed() const noexcept { return m_pressed; }
  void OnPointerDown(const PointerEventData& _e) override;
  void OnPointerUp(const PointerEventData& _e) override;

 private:
  // The event system ends a press with its finger even when the object went inactive in
  // between (and so heard no release), or it would show pressed when shown again.
  friend class EventSystem;
  bool m_pressed = false;
};

class Button : public Selectable {
 public:
  Event<> m_onClick;
  void OnPointerClick(const PointerEventData& _e) override;
  // What a click does, also for code and automation that press the button.
  void Press();
};

class Toggle : public Selectable {
 public:
  bool m_isOn = false;
  Weak<GameObject> m_graphic;  // shown while on
  Event<bool> m_onValueChanged;

  void Awake() override { UpdateGraphic(); }
  void OnPointerClick(const PointerEventData& _e) override;
  void SetIsOn(bool _isOn);               // runs the change handlers when the value changes
  void SetIsOnWithoutNotify(bool _isOn);  // does not
  [[nodiscard]] bool isOn() const noexcept { return m_isOn; }

 private:
  void UpdateGraphic();
};

class Slider : public Selectable {
 public:
  float m_minValue = 0.0f;
  float m_maxValue = 1.0f;
  bool m_wholeNumbers = false;
  float m_value = 0.0f;
  Weak<GameObject> m_fillRect;    // scaled to the value along x
  Weak<GameObject> m_handleRect;  // moved to the value along x
  Event<float> m_onValueChanged;

  void Awake() override;
  void OnPointerDown(const PointerEventData& _e) override;
  void OnDrag(const PointerEventData& _e) override;
  void SetValue(float _value);  // clamps, rounds, runs the handlers on a change
  void SetValueWithoutNotify(float _value);
  [[nodiscard]] float value() const noexcept { return m_value; }
  [[nodiscard]] float normalizedValue() const noexcept;
  // The value a finger at this screen position gives.
  [[nodiscard]] float ValueAtPosition(Vec2 _screen) const noexcept;

 private:
  [[nodiscard]] float Clean(float _value) const noexcept;
  void UpdateVisuals();

  float m_grabOffset = 0.0f;  // from the handle's centre to the finger that holds it
};

// Handlers for raw pointer events, bound in the layout.
class EventTrigger : public Component, public IPointerHandler {
 public:
  Event<> m_onPointerDown;
  Event<> m_onPointerUp;
  Event<> m_onPointerClick;
  Event<> m_onBeginDrag;
  Event<> m_onDrag;
  Event<> m_onEndDrag;
  void OnPointerDown(const PointerEventData&) override { m_onPointerDown.Invoke(); }
  void OnPointerUp(const PointerEventData&) override { m_onPointerUp.Invoke(); }
  void OnPointerClick(const PointerEventData&) override { m_onPointerClick.Invoke(); }
  void OnBeginDrag(const PointerEventData&) override { m_onBeginDrag.Invoke(); }
  void OnDrag(const PointerEventData&) override { m_onDrag.Invoke(); }
  void OnEndDrag(const PointerEventData&) override { m_onEndDrag.Invoke(); }
};

class EventSystem {
 public:
  // A drag starts once the finger moved this far from where it pressed.
  static constexpr float DRAG_THRESHOLD = 10.0f;

  // The topmost touch-catching element under a screen point, or null.
  [[nodiscard]] static GameObject* Raycast(const World& _world, Vec2 _screen);
  // The object that would take a press there: the nearest handler at or above the hit.
  [[nodiscard]] static GameObject* PointerTarget(GameObject* _hit);

  // Routes the first finger of this frame's touches.
  void Process(World& _world, const Input& _input);

 private:
  Weak<GameObject> m_pressed;
  PointerEventData m_data;
};

void RegisterUiComponents(ComponentRegistry& _registry);

}  // namespace engine
