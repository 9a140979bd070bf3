// Interface elements and pointer events on the logical screen.
//
// Elements are components: `Image` and `Text` draw (and, when `raycastTarget` is set, catch
// touches); `Button`, `Toggle` and `Slider` react to the first finger; `CanvasGroup` fades and
// blocks a whole subtree; `EventTrigger` calls layout-bound handlers for raw pointer events.
// `EventSystem` routes the first finger: the topmost touch-catching element under the finger
// chooses the target, which is the nearest object at or above it with a pointer handler.
#pragma once

#include <string>

#include "engine/assets.h"
#include "engine/event.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class ComponentRegistry;
class World;

// The element's rectangle on the logical screen, after every parent's offset and scale.
[[nodiscard]] Rect ScreenRect(const GameObject& _object) noexcept;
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
};

class Image : public Graphic {
 public:
  enum class FillMethod { HORIZONTAL = 0, VERTICAL = 1, RADIAL360 = 2 };
  std::string m_sprite;          // sprite name ("" draws a plain rectangle)
  SpritePtr m_spriteRef;         // the sprite itself; a layout resolves "sprite" through its atlases
  float m_fillAmount = 1.0f;     // 0 to 1
  FillMethod m_fillMethod = FillMethod::HORIZONTAL;
  bool m_filled = false;         // draw only the filled part
  float m_cornerRadius = 0.0f;   // rounded corners of a plain rectangle
  bool m_gradient = false;       // a plain rectangle shading from m_color down to m_colorBottom
  Color m_colorBottom{};

  void SetFillAmount(float _amount) noexcept;
  // Shows a sprite (its name becomes m_sprite); null shows none.
  void SetSprite(SpritePtr _sprite);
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

class CanvasGroup : public Component {
 public:
  float m_alpha = 1.0f;
  bool m_interactable = true;
  bool m_blocksRaycasts = true;
};

// Base of the elements that react to the finger.
class Selectable : public Component, public IPointerHandler {
 public:
  bool m_interactable = true;
  [[nodiscard]] bool IsInteractable() const noexcept { return m_interactable && GroupInteractable(gameObject()); }
  [[nodiscard]] bool isPressed() const noexcept { return m_pressed; }
  void OnPointerDown(const PointerEventData& _e) override;
  void OnPointerUp(const PointerEventData& _e) override;

 private:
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
  void SetIsOn(bool _isOn);                 // runs the change handlers when the value changes
  void SetIsOnWithoutNotify(bool _isOn);    // does not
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
  void SetValue(float _value);              // clamps, rounds, runs the handlers on a change
  void SetValueWithoutNotify(float _value);
  [[nodiscard]] float value() const noexcept { return m_value; }
  [[nodiscard]] float normalizedValue() const noexcept;
  // The value a finger at this screen position gives.
  [[nodiscard]] float ValueAtPosition(Vec2 _screen) const noexcept;

 private:
  [[nodiscard]] float Clean(float _value) const noexcept;
  void UpdateVisuals();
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
  [[nodiscard]] GameObject* pressedObject() const noexcept { return m_pressed.Get(); }

 private:
  Weak<GameObject> m_pressed;
  PointerEventData m_data;
};

void RegisterUiComponents(ComponentRegistry& _registry);

}  // namespace engine
