// Component types by name, for layout files: how to make a component, which of its fields a
// layout may set, and which of its methods a layout may bind to an event.
//
//   registry.Register<FadeCtrl>("FadeCtrl")
//       .Field("m_fadeTime", &FadeCtrl::m_fadeTime)
//       .Method("OnClick", &FadeCtrl::OnClick);
//
// Field values come from JSON. Fields that refer to other objects (`Weak<GameObject>`,
// `Weak<SomeComponent>`) take an object path and are resolved once the whole layout is built;
// a list of them (`std::vector<Weak<...>>`) takes a list of paths.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/assets.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class ComponentRegistry;

// What a field setter may ask of the layout being built.
class LayoutContext {
 public:
  virtual ~LayoutContext() = default;
  // The object at a path: "Root/Child" from the scene's roots, or "./Child" from the template
  // root. Null when there is none.
  [[nodiscard]] virtual GameObject* ResolvePath(const std::string& _path, GameObject* _anchor) const = 0;
  // The root of the template being built, against which "./" paths resolve (null in a scene).
  [[nodiscard]] virtual GameObject* Anchor() const = 0;
  // Runs once every object of the layout exists (for references).
  virtual void Defer(std::function<void()> _fixup) = 0;
  virtual void AddError(std::string _error) = 0;
  [[nodiscard]] virtual ComponentRegistry& registry() const = 0;
  // The sprite of that name in the atlases the layout lists, or null.
  [[nodiscard]] virtual SpritePtr FindSprite(std::string_view /*_name*/) const { return nullptr; }
  // The names of the atlases FindSprite searches, in its order (for error messages).
  [[nodiscard]] virtual std::vector<std::string> AtlasNames() const { return {}; }
};

// A field value that reads itself from a layout, with the layout's context at hand (for values
// that hold references or handlers, such as an object's animation clips).
template <class V>
concept LayoutReadable = requires(V& _v, const nlohmann::json& _j, LayoutContext& _ctx, const std::string& _where) {
  _v.FromLayout(_j, _ctx, _where);
};

// A bound method, by signature.
using MethodVoid = std::function<void(Component&)>;
using MethodFloat = std::function<void(Component&, float)>;
using MethodBool = std::function<void(Component&, bool)>;
using MethodInt = std::function<void(Component&, int)>;
using Method = std::variant<MethodVoid, MethodFloat, MethodBool, MethodInt>;

using FieldSetter = std::function<void(Component&, const nlohmann::json&, LayoutContext&, const std::string& _where)>;

struct ComponentType {
  std::string name;
  std::function<std::unique_ptr<Component>()> make;
  std::map<std::string, FieldSetter> fields;
  std::map<std::string, Method> methods;
};

// ---- field parsing, one overload per value type

namespace field {

std::string Describe(const nlohmann::json& _value);

bool Parse(const nlohmann::json& _v, int32_t& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, uint32_t& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, float& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, bool& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, std::string& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, Color& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, Vec2& _out, std::string& _error);
bool Parse(const nlohmann::json& _v, Vec3& _out, std::string& _error);

template <class T>
requires std::is_enum_v<T>
bool Parse(const nlohmann::json& _v, T& _out, std::string& _error) {
  std::underlying_type_t<T> raw{};
  if (!Parse(_v, raw, _error)) return false;
  _out = static_cast<T>(raw);
  return true;
}

template <class T>
bool Parse(const nlohmann::json& _v, std::vector<T>& _out, std::string& _error) {
  if (!_v.is_array()) {
    _error = "expected a list, found " + Describe(_v);
    return false;
  }
  std::vector<T> values(_v.size());
  for (size_t i = 0; i < _v.size(); ++i) {
    if (!Parse(_v[i], values[i], _error)) {
      _error = "item " + std::to_string(i) + ": " + _error;
      return false;
    }
  }
  _out = std::move(values);
  return true;
}

}  // namespace field

// Resolves an event binding {"target": path, "component": type, "method": name}, or a list of
// them, into handlers of an Event.
void BindEvent(Event<>& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);
void BindEvent(Event<float>& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);
void BindEvent(Event<bool>& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& _type) : m_type(_type) {}

  // Fields may belong to a base class of T (Image's colour is its Graphic's).
  template <class V, class Base>
  requires std::is_base_of_v<Base, T> TypeBuilder& Field(const std::string& _name, V Base::*_member) {
    m_type.fields[_name] = [_member](Component& _c, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
      SetField(static_cast<T&>(_c).*_member, _v, _ctx, _where);
    };
    return *this;
  }

  // A field the type reads with code of its own: for a value whose keys sit side by side in the
  // component entry (an Animator's "parameters" and "layers"), that is checked against other
  // fields once the layout is built (an Animation's "playOnAwake" against its clips) or that
  // needs more than parsing (an Image's sprite, found in the layout's atlases).
  template <class F>
  requires std::is_invocable_v<const F&, T&, const nlohmann::json&, LayoutContext&, const std::string&> TypeBuilder& FieldReader(
      const std::string& _name, F _read) {
    m_type.fields[_name] = [_read](Component& _c, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
      _read(static_cast<T&>(_c), _v, _ctx, _where);
    };
    return *this;
  }

  TypeBuilder& Method(const std::string& _name, void (T::*_fn)()) {
    m_type.methods[_name] = MethodVoid([_fn](Component& _c) { (static_cast<T&>(_c).*_fn)(); });
    return *this;
  }
  TypeBuilder& Method(const std::string& _name, void (T::*_fn)(float)) {
    m_type.methods[_name] = MethodFloat([_fn](Component& _c, float _v) { (static_cast<T&>(_c).*_fn)(_v); });
    return *this;
  }
  TypeBuilder& Method(const std::string& _name, void (T::*_fn)(bool)) {
    m_type.methods[_name] = MethodBool([_fn](Component& _c, bool _v) { (static_cast<T&>(_c).*_fn)(_v); });
    return *this;
  }
  TypeBuilder& Method(const std::string& _name, void (T::*_fn)(int)) {
    m_type.methods[_name] = MethodInt([_fn](Component& _c, int _v) { (static_cast<T&>(_c).*_fn)(_v); });
    return *this;
  }

 private:
  template <class V>
  static void SetField(V& _target, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
    std::string error;
    if (!field::Parse(_v, _target, error)) _ctx.AddError(_where + ": " + error);
  }
  // An object reference, or a component of the referred object, resolved once all exist.
  template <class R>
  static void SetField(Weak<R>& _target, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
    if (_v.is_null()) return;
    if (!_v.is_string()) {
      _ctx.AddError(_where + ": expected an object path, found " + field::Describe(_v));
      return;
    }
    _ctx.Defer([&_target, path = _v.get<std::string>(), &_ctx, _where, anchor = _ctx.Anchor()] {
      ResolveReference(_target, path, anchor, _ctx, _where);
    });
  }
  // A list of references, one path (or null for an empty slot) per item, in order.
  template <class R>
  static void SetField(std::vector<Weak<R>>& _target, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
    if (!_v.is_array()) {
      _ctx.AddError(_where + ": expected a list of object paths, found " + field::Describe(_v));
      return;
    }
    std::vector<std::string> paths(_v.size());  // "" leaves the slot empty
    for (size_t i = 0; i < _v.size(); ++i) {
      if (_v[i].is_null()) continue;
      if (!_v[i].is_string()) {
        _ctx.AddError(_where + " item " + std::to_string(i) + ": expected an object path, found " + field::Describe(_v[i]));
        return;
      }
      paths[i] = _v[i].get<std::string>();
    }
    // The whole list is replaced in one fix-up, so that a list a template set and the layout
    // copying it sets again ends as the later one, empty slots included.
    _ctx.Defer([&_target, paths = std::move(paths), &_ctx, _where, anchor = _ctx.Anchor()] {
      std::vector<Weak<R>> resolved(paths.size());
      for (size_t i = 0; i < paths.size(); ++i) {
        if (!paths[i].empty()) ResolveReference(resolved[i], paths[i], anchor, _ctx, _where + " item " + std::to_string(i));
      }
      _target = std::move(resolved);
    });
  }
  // False, with the layout's error, when the path or the component is missing.
  template <class R>
  static bool ResolveReference(Weak<R>& _target, const std::string& _path, GameObject* _anchor, LayoutContext& _ctx,
                               const std::string& _where) {
    GameObject* o = _ctx.ResolvePath(_path, _anchor);
    if (!o) {
      _ctx.AddError(_where + ": no object at path '" + _path + "'");
      return false;
    }
    if constexpr (std::is_same_v<R, GameObject>) {
      _target = o;
    } else {
      R* c = o->GetComponent<R>();
      if (!c) {
        _ctx.AddError(_where + ": the object '" + _path + "' has no component of the field's type");
        return false;
      }
      _target = c;
    }
    return true;
  }
  template <class... A>
  static void SetField(Event<A...>& _target, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
    BindEvent(_target, _v, _ctx, _where);
  }
  // A value that reads itself and may need the layout (references, handlers inside it).
  template <class V>
  requires LayoutReadable<V>
  static void SetField(V& _target, const nlohmann::json& _v, LayoutContext& _ctx, const std::string& _where) {
    _target.FromLayout(_v, _ctx, _where);
  }

  ComponentType& m_type;
};

class ComponentRegistry {
 public:
  template <class T>
  TypeBuilder<T> Register(const std::string& _name) {
    auto& type = m_types[_name];
    type.name = _name;
    type.make = [] {
      detail::NoteFrameWork<T>();
      return std::make_unique<T>();
    };
    m_names[std::type_index(typeid(T))] = _name;
    return TypeBuilder<T>(type);
  }

  [[nodiscard]] const ComponentType* Find(const std::string& _name) const;
  [[nodiscard]] const std::string* NameOf(const Component& _component) const;
  [[nodiscard]] const Method* FindMethod(const std::string& _typeName, const std::string& _method) const;

  // Names of the render layers the engine does not name itself (camera.h), told by the game
  // before its layouts load: the layouts' "layer" and "cullingMask" values use them.
  void SetLayerName(int _layer, std::string _name) { m_layerNames[std::move(_name)] = _layer; }
  [[nodiscard]] const std::map<std::string, int, std::less<>>& layerNames() const noexcept { return m_layerNames; }

 private:
  std::unordered_map<std::string, ComponentType> m_types;
  std::unordered_map<std::type_index, std::string> m_names;
  std::map<std::string, int, std::less<>> m_layerNames;
};

}  // namespace engine
