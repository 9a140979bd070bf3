/*
 * Works out where interface elements lie on the logical screen, finds the one under the finger and
 * turns the first touch into presses, drags and clicks on it. An element's rectangle comes from
 * its parents' rectangles and scales and is then projected at its depth; hit tests and sliders
 * both use that projected rectangle. EventSystem::Process keeps the pressed object and the pointer
 * data between frames, so moves and the release go to the object that took the press, wherever the
 * finger is by then. Controls change state inside those handler calls and then run their own
 * events. The last function ties component members to the names layouts use.
 */
#include "engine/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/draw_list.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

// Offsets are scaled by the parents only, the size also by the object's own scale. On the bare
// screen, position (100, -40), size 200 x 80 and scale 0.5 give the centre (460, 600) and the
// rectangle {410, 580, 100, 40}.
Rect LayoutRect(const Rect& _parent, Vec2 _parentScale, const Transform& _t) noexcept {
  const Vec2 centre = _parent.Center();
  // The parent's rectangle already carries the parents' scales, so a stretched object takes it as
  // it is, and its own size and scale play no part.
  const float w = _t.stretch ? _parent.w : _t.size.x * _parentScale.x * _t.scale.x;
  const float h = _t.stretch ? _parent.h : _t.size.y * _parentScale.y * _t.scale.y;
  const float cx = centre.x + _t.position.x * _parentScale.x;
  const float cy = centre.y + _t.position.y * _parentScale.y;
  return Rect{cx - w * 0.5f, cy - h * 0.5f, w, h};
}

Rect ScreenRect(const GameObject& _object) noexcept {
  Rect parent{0.0f, 0.0f, LOGICAL_SCREEN_WIDTH, LOGICAL_SCREEN_HEIGHT};
  Vec2 parentScale{1.0f, 1.0f};
  if (const GameObject* p = _object.parent()) {
    // Recursion ends at a root object, whose parent rectangle is the whole screen. The object's
    // own scale stays out of parentScale because LayoutRect applies it; parents scaled 0.5 and 2
    // multiply to 1.
    parent = ScreenRect(*p);
    // The accumulated scale of the parent chain scales offsets of children.
    for (const GameObject* o = p; o != nullptr; o = o->parent()) {
      parentScale.x *= o->transform().scale.x;
      parentScale.y *= o->transform().scale.y;
    }
  }
  return LayoutRect(parent, parentScale, _object.transform());
}

Rect DisplayRect(const GameObject& _object) noexcept { return ProjectRect(ScreenRect(_object), DepthOf(_object)); }

float GroupAlpha(const GameObject& _object) noexcept {
  // Nested groups multiply: 0.5 inside 0.5 shows at 0.25, and a single 0 hides everything below
  // it.
  float alpha = 1.0f;
  for (const GameObject* o = &_object; o != nullptr; o = o->parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>()) alpha *= g->m_alpha;
  }
  return alpha;
}

bool GroupInteractable(const GameObject& _object) noexcept {
  for (const GameObject* o = &_object; o != nullptr; o = o->parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>(); g && !g->m_interactable) return false;
  }
  return true;
}

void Image::SetFillAmount(float _amount) noexcept { m_fillAmount = std::clamp(_amount, 0.0f, 1.0f); }

void Image::SetSprite(SpritePtr _sprite) {
  // The name has to be read before the next line moves the pointer away.
  m_sprite = _sprite ? _sprite->name() : std::string();
  m_spriteRef = std::move(_sprite);
}

Material& Image::material() {
  // SetSharedMaterial clears the flag, so the next call here copies again. Without the copy, a
  // property set through the returned reference would change every element sharing the material.
  if (!m_ownsMaterial) {
    m_material = m_material ? std::make_shared<Material>(*m_material) : std::make_shared<Material>("Default");
    m_ownsMaterial = true;
  }
  return *m_material;
}

namespace {

// "sprite" in a layout: a name found in the layout's atlases. Where the layout lists none, the
// name stays a plain name, as images that only ever showed placeholders were written.
void SetSpriteFromLayout(Image& _image, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
  // Null and an empty name both clear the sprite. A value of another type is reported and leaves
  // the image as it was.
  if (_v.is_null()) {
    _image.SetSprite(nullptr);
    return;
  }
  if (!_v.is_string()) {
    _ctx.AddError(_where + ": expected a sprite name, found " + field::Describe(_v));
    return;
  }
  const std::string name = _v.get<std::string>();
  if (name.empty()) {
    _image.SetSprite(nullptr);
    return;
  }
  // The name is kept as the layout wrote it, where SetSprite would take the sprite's own name.
  if (SpritePtr sprite = _ctx.FindSprite(name)) {
    _image.m_sprite = name;
    _image.m_spriteRef = std::move(sprite);
    return;
  }
  const std::vector<std::string> atlases = _ctx.AtlasNames();
  if (atlases.empty()) {
    _image.m_sprite = name;
    _image.m_spriteRef.reset();
    return;
  }
  std::string searched;
  // Builds a quoted list for the message: atlases ui and icons become 'ui', 'icons'.
  for (const auto& a : atlases) searched += (searched.empty() ? "'" : ", '") + a + "'";
  _ctx.AddError(_where + ": no sprite '" + name + "' in the atlases " + searched);
}

}  // namespace

// ---- Selectable, Button, Toggle

void Selectable::OnPointerDown(const PointerEventData&) { m_pressed = IsInteractable(); }
// Clears the flag without asking IsInteractable, so a control switched off while held does not
// stay pressed.
void Selectable::OnPointerUp(const PointerEventData&) { m_pressed = false; }

void Button::OnPointerClick(const PointerEventData&) { Press(); }

void Button::Press() {
  // The check sits here and not in OnPointerClick because code can call Press directly, and a
  // disabled or blocked button must ignore that too.
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  m_onClick.Invoke();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  SetIsOn(!m_isOn);
}

void Toggle::SetIsOn(bool _isOn) {
  // Setting the same value again runs no handlers, which also ends loops where two toggles set
  // each other. The value and the graphic are updated before the event, so handlers see the new
  // state.
  if (m_isOn == _isOn) return;
  m_isOn = _isOn;
  UpdateGraphic();
  m_onValueChanged.Invoke(m_isOn);
}

// There is no early return here, so the graphic is brought in line even when the value stays the
// same.
void Toggle::SetIsOnWithoutNotify(bool _isOn) {
  m_isOn = _isOn;
  UpdateGraphic();
}

void Toggle::UpdateGraphic() {
  if (GameObject* g = m_graphic.Get()) g->SetActive(m_isOn);
}

// ---- Slider

void Slider::Awake() {
  // A layout writes m_value directly, so it is brought into range here before the fill and handle
  // are placed. No change event runs.
  m_value = Clean(m_value);
  UpdateVisuals();
}

float Slider::Clean(float _value) const noexcept {
  // std::clamp needs its low bound first, so the limits are sorted and a reversed slider works:
  // with minimum 10 and maximum 0, 12 becomes 10.
  float v = std::clamp(_value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
  if (m_wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const noexcept {
  // An empty range would divide by zero and counts as the start of the track. Reversed limits
  // still come out right: 7.5 between 10 and 0 gives -2.5 / -10 = 0.25.
  if (m_maxValue == m_minValue) return 0.0f;
  return (m_value - m_minValue) / (m_maxValue - m_minValue);
}

float Slider::ValueAtPosition(Vec2 _screen) const noexcept {
  const Rect r = DisplayRect(gameObject());
  // Only x matters. On a track from 100 to 500, a finger at 200 gives t = 0.25, which is 2.5 in a
  // range of 0 to 10, or 3 with whole numbers. A track without width gives the minimum.
  const float t = r.w > 0.0f ? std::clamp((_screen.x - r.x) / r.w, 0.0f, 1.0f) : 0.0f;
  return Clean(m_minValue + t * (m_maxValue - m_minValue));
}

void Slider::SetValue(float _value) {
  // The comparison uses the cleaned value, so a drag that stays within one whole-number step, or
  // past the end of the track, runs no handlers.
  const float v = Clean(_value);
  if (v == m_value) return;
  m_value = v;
  UpdateVisuals();
  m_onValueChanged.Invoke(m_value);
}

void Slider::SetValueWithoutNotify(float _value) {
  m_value = Clean(_value);
  UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEventData& _e) {
  Selectable::OnPointerDown(_e);
  // Reset on every press, or a press on the bare track would be followed by drags shifted by an
  // older grab.
  m_grabOffset = 0.0f;
  if (!IsInteractable()) return;
  // A press on the handle takes hold of it where it was pressed, also where it sticks out past
  // the track's ends: the value stays until the finger moves, then follows it by that offset.
  if (const GameObject* handle = m_handleRect.Get(); handle && handle->activeInHierarchy()) {
    const Rect r = DisplayRect(*handle);
    if (r.Contains(_e.position)) {
      // With the handle's centre at 300 and the finger at 308 the offset is 8; a drag to 358 then
      // gives the value at 350.
      m_grabOffset = _e.position.x - (r.x + r.w * 0.5f);
      return;
    }
  }
  SetValue(ValueAtPosition(_e.position));
}

void Slider::OnDrag(const PointerEventData& _e) {
  // Asked again on each move, so a slider or group switched off in the middle of a drag stops
  // following the finger.
  if (IsInteractable()) SetValue(ValueAtPosition({_e.position.x - m_grabOffset, _e.position.y}));
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  // Unscaled width is right here, since LayoutRect applies the slider's scale to its children.
  // Offsets count from the centre: at width 400 and t = 0.25 the fill is 100 wide at -150,
  // covering -200 to -100, and the handle sits at -100, the fill's right edge.
  const float width = gameObject().transform().size.x;
  if (GameObject* fill = m_fillRect.Get()) {
    fill->transform().size.x = width * t;
    fill->transform().position.x = -width * 0.5f + width * t * 0.5f;
  }
  if (GameObject* handle = m_handleRect.Get()) handle->transform().position.x = -width * 0.5f + width * t;
}

// ---- EventSystem

namespace {

bool BlocksRaycasts(const GameObject& _object) {
  for (const GameObject* o = &_object; o != nullptr; o = o->parent()) {
    if (const auto* g = o->GetComponent<CanvasGroup>(); g && !g->m_blocksRaycasts) return false;
  }
  return true;
}

// Children draw over their parent and later children over earlier ones, so the search runs
// from the last drawn child back to the parent itself.
GameObject* RaycastTree(GameObject& _object, Vec2 _p, bool _isSortingRoot) {
  // An inactive or dying object hides its whole subtree from touches.
  if (!_object.activeSelf() || _object.IsDestroyQueued()) return nullptr;
  if (_object.overrideSorting() && !_isSortingRoot) return nullptr;  // searched at its own place
  std::vector<GameObject*> children;
  ActiveChildrenInDrawOrder(_object, children);
  // Children are searched before the object's own rectangle is tested, so a child that sticks out
  // of its parent can still be hit there.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (GameObject* hit = RaycastTree(**it, _p, false)) return hit;
  }
  for (const auto& c : _object.components()) {
    auto* g = dynamic_cast<Graphic*>(c.get());
    if (g && g->enabled() && g->m_raycastTarget && DisplayRect(_object).Contains(_p) && BlocksRaycasts(_object)) return &_object;
  }
  return nullptr;
}

template <class Fn>
void ForEachHandler(GameObject* _target, Fn _fn) {
  if (!_target) return;
  // A copy of the list: a handler may add components.
  std::vector<Weak<Component>> components;
  // Weak references let a component that an earlier handler removed be skipped. Activity is
  // checked just before each call, so a handler that disables its object silences the ones after
  // it.
  for (const auto& c : _target->components()) components.emplace_back(c.get());
  for (auto& ref : components) {
    Component* c = ref.Get();
    if (!c || !c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<IPointerHandler*>(c)) _fn(*h);
  }
}

}  // namespace

GameObject* EventSystem::Raycast(const World& _world, Vec2 _screen) {
  const auto roots = _world.RootsInDrawOrder();
  // The last drawn root is asked first. Passing true lets a nested object with its own sorting be
  // searched here, as its parent's search leaves it out.
  for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
    if (GameObject* hit = RaycastTree(**it, _screen, true)) return hit;
  }
  return nullptr;
}

GameObject* EventSystem::PointerTarget(GameObject* _hit) {
  for (GameObject* o = _hit; o != nullptr; o = o->parent()) {
    for (const auto& c : o->components()) {
      // A label inside a button leads to the button. A handler that is not interactable is still
      // chosen, so the press does not pass on to a handler further up.
      if (c->enabled() && dynamic_cast<IPointerHandler*>(c.get())) return o;
    }
  }
  return nullptr;
}

void EventSystem::Process(World& _world, const Input& _input) {
  if (_input.touchCount() == 0) return;
  const Touch& t = _input.GetTouch(0);
  switch (t.phase) {
    case TouchPhase::BEGAN: {
      m_data = PointerEventData{
          .pointerId = t.fingerId, .position = t.position, .pressPosition = t.position, .delta = {}, .dragging = false};
      GameObject* target = PointerTarget(Raycast(_world, t.position));
      // Stored even when null, so a touch that began on nothing sends no moves or release to an
      // object it later slides over.
      m_pressed = target;
      ForEachHandler(target, [&](IPointerHandler& h) { h.OnPointerDown(m_data); });
      break;
    }
    case TouchPhase::MOVED: {
      m_data.delta = t.deltaPosition;
      m_data.position = t.position;
      GameObject* target = m_pressed.Get();
      if (!target) break;
      if (!m_data.dragging) {
        const float dx = t.position.x - m_data.pressPosition.x;
        const float dy = t.position.y - m_data.pressPosition.y;
        // Squared lengths save the root: a move of 6 and 8 gives 36 + 64 = 100 and just starts the
        // drag. Once started it lasts until the release, even if the finger returns, and OnDrag
        // follows OnBeginDrag in the same call.
        if (dx * dx + dy * dy >= DRAG_THRESHOLD * DRAG_THRESHOLD) {
          m_data.dragging = true;
          ForEachHandler(target, [&](IPointerHandler& h) { h.OnBeginDrag(m_data); });
        }
      }
      if (m_data.dragging) ForEachHandler(target, [&](IPointerHandler& h) { h.OnDrag(m_data); });
      break;
    }
    case TouchPhase::STATIONARY:
      break;
    case TouchPhase::ENDED:
    case TouchPhase::CANCELED: {
      m_data.position = t.position;
      GameObject* target = m_pressed.Get();
      m_pressed.Reset();
      if (!target) break;
      ForEachHandler(target, [&](IPointerHandler& h) { h.OnPointerUp(m_data); });
      for (const auto& c : target->components()) {
        if (auto* s = dynamic_cast<Selectable*>(c.get())) s->m_pressed = false;
      }
      // Handlers hear the release, then the end of the drag, then the click. A drag let go over
      // its own target is still a click; a cancelled touch never is.
      if (m_data.dragging) ForEachHandler(target, [&](IPointerHandler& h) { h.OnEndDrag(m_data); });
      // A click is a release over the element that took the press.
      if (t.phase == TouchPhase::ENDED && PointerTarget(Raycast(_world, t.position)) == target) {
        ForEachHandler(target, [&](IPointerHandler& h) { h.OnPointerClick(m_data); });
      }
      break;
    }
  }
}

void RegisterUiComponents(ComponentRegistry& _r) {
  // The quoted names are what layouts must write, so changing one breaks layouts that use it.
  // Sprite and material go through readers because they need the layout's context to be resolved.
  _r.Register<Image>("Image")
      .Field("color", &Image::m_color)
      .Field("raycastTarget", &Image::m_raycastTarget)
      .FieldReader("sprite", SetSpriteFromLayout)
      .FieldReader("material", [](Image& _i, const nlohmann::json& _v, LayoutContext& _ctx,
                                  const std::string& _where) { _i.SetSharedMaterial(ReadMaterial(_v, _ctx, _where)); })
      .Field("fillAmount", &Image::m_fillAmount)
      .Field("fillMethod", &Image::m_fillMethod)
      .Field("filled", &Image::m_filled)
      .Field("cornerRadius", &Image::m_cornerRadius)
      .Field("gradient", &Image::m_gradient)
      .Field("colorBottom", &Image::m_colorBottom);
  _r.Register<Text>("Text")
      .Field("color", &Text::m_color)
      .Field("raycastTarget", &Text::m_raycastTarget)
      .Field("text", &Text::m_text)
      .Field("fontSize", &Text::m_fontSize)
      .Field("bold", &Text::m_bold)
      .Field("align", &Text::m_align);
  _r.Register<CanvasGroup>("CanvasGroup")
      .Field("alpha", &CanvasGroup::m_alpha)
      .Field("interactable", &CanvasGroup::m_interactable)
      .Field("blocksRaycasts", &CanvasGroup::m_blocksRaycasts);
  _r.Register<RenderLayer>("RenderLayer")
      .Field("tint", &RenderLayer::m_tint)
      .FieldReader("layer", [](RenderLayer& _l, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
        std::string name;
        std::string error;
        if (!field::Parse(_v, name, error)) {
          _ctx.AddError(_where + ": " + error);
          return;
        }
        const int layer = NameToLayer(name, _ctx.registry());
        // Both error paths leave m_layer at the value it had.
        if (layer < 0)
          _ctx.AddError(_where + ": unknown layer '" + name + "' (" + LayerNamesText(_ctx.registry()) + ")");
        else
          _l.m_layer = layer;
      });
  _r.Register<Button>("Button")
      .Field("interactable", &Button::m_interactable)
      .Field("pressedTint", &Button::m_pressedTint)
      .Field("onClick", &Button::m_onClick)
      .Method("Press", &Button::Press);
  // The members inherited from Selectable are listed again for each control, so a new control has
  // to name them too.
  _r.Register<Toggle>("Toggle")
      .Field("interactable", &Toggle::m_interactable)
      .Field("pressedTint", &Toggle::m_pressedTint)
      .Field("isOn", &Toggle::m_isOn)
      .Field("graphic", &Toggle::m_graphic)
      .Field("onValueChanged", &Toggle::m_onValueChanged);
  _r.Register<Slider>("Slider")
      .Field("interactable", &Slider::m_interactable)
      .Field("pressedTint", &Slider::m_pressedTint)
      .Field("minValue", &Slider::m_minValue)
      .Field("maxValue", &Slider::m_maxValue)
      .Field("wholeNumbers", &Slider::m_wholeNumbers)
      .Field("value", &Slider::m_value)
      .Field("fillRect", &Slider::m_fillRect)
      .Field("handleRect", &Slider::m_handleRect)
      .Field("onValueChanged", &Slider::m_onValueChanged);
  _r.Register<EventTrigger>("EventTrigger")
      .Field("onPointerDown", &EventTrigger::m_onPointerDown)
      .Field("onPointerUp", &EventTrigger::m_onPointerUp)
      .Field("onPointerClick", &EventTrigger::m_onPointerClick)
      .Field("onBeginDrag", &EventTrigger::m_onBeginDrag)
      .Field("onDrag", &EventTrigger::m_onDrag)
      .Field("onEndDrag", &EventTrigger::m_onEndDrag);
}

}  // namespace engine
