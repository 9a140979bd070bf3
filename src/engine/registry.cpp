/*
 * Turns JSON values into field values and event handlers, and answers lookups by component name.
 * The Parse overloads here share one contract: true with the output written, or false with a
 * message and the output left as it was. Event bindings work in two steps: BindAll queues one
 * fix-up per binding, and that fix-up later has ResolveMethod find the method and the target
 * component. A binding that fails there is reported through the context's AddError and adds no
 * handler, while the others go on.
 */
#include "engine/registry.h"

#include <cmath>
#include <limits>

namespace engine {
namespace field {

// Keeps error messages short: a dump of 40 bytes is shown whole, one of 41 becomes its first 37
// and three dots.
std::string Describe(const nlohmann::json& _value) {
  std::string text = _value.dump();
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

bool Parse(const nlohmann::json& _v, int32_t& _out, std::string& _error) {
  // A JSON number written with a fraction, even 3.0, is stored as floating point and so is
  // refused, not rounded.
  if (_v.is_number_integer()) {
    const auto wide = _v.get<int64_t>();
    if (wide >= std::numeric_limits<int32_t>::min() && wide <= std::numeric_limits<int32_t>::max()) {
      _out = static_cast<int32_t>(wide);
      return true;
    }
  }
  _error = "expected a 32-bit integer, found " + Describe(_v);
  return false;
}

bool Parse(const nlohmann::json& _v, uint32_t& _out, std::string& _error) {
  if (_v.is_number_integer()) {
    // The sign is tested before the value is read as uint64_t, where -1 would wrap to 2^64 - 1.
    // The library keeps signed and unsigned integers apart, and is_number_integer is true for
    // both.
    const bool negative = _v.is_number_integer() && !_v.is_number_unsigned() && _v.get<int64_t>() < 0;
    const auto wide = negative ? 0 : _v.get<uint64_t>();
    if (!negative && wide <= std::numeric_limits<uint32_t>::max()) {
      _out = static_cast<uint32_t>(wide);
      return true;
    }
  }
  _error = "expected an unsigned 32-bit integer, found " + Describe(_v);
  return false;
}

bool Parse(const nlohmann::json& _v, float& _out, std::string& _error) {
  // Integers pass too, so a layout may write 2 for 2.0.
  if (_v.is_number()) {
    const double d = _v.get<double>();
    if (std::isfinite(d)) {
      _out = static_cast<float>(d);
      return true;
    }
  }
  _error = "expected a number, found " + Describe(_v);
  return false;
}

bool Parse(const nlohmann::json& _v, bool& _out, std::string& _error) {
  if (_v.is_boolean()) {
    _out = _v.get<bool>();
    return true;
  }
  _error = "expected true or false, found " + Describe(_v);
  return false;
}

bool Parse(const nlohmann::json& _v, std::string& _out, std::string& _error) {
  if (_v.is_string()) {
    _out = _v.get<std::string>();
    return true;
  }
  _error = "expected a text, found " + Describe(_v);
  return false;
}

namespace {

// `_out` must have room for `_max` floats. Items missing from a shorter array keep what the caller
// put there, which is how defaults work. A bad item stops the loop with earlier ones already
// written, so callers pass a local array and copy it only on success.
bool ParseFloats(const nlohmann::json& _v, float* _out, size_t _min, size_t _max, std::string& _error, const char* _what) {
  if (!_v.is_array() || _v.size() < _min || _v.size() > _max) {
    _error = std::string("expected ") + _what + ", found " + Describe(_v);
    return false;
  }
  for (size_t i = 0; i < _v.size(); ++i) {
    if (!Parse(_v[i], _out[i], _error)) return false;
  }
  return true;
}

int HexDigit(char _c) {
  if (_c >= '0' && _c <= '9') return _c - '0';
  if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
  if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
  return -1;
}

}  // namespace

bool Parse(const nlohmann::json& _v, Color& _out, std::string& _error) {
  // "#RRGGBB" or "#RRGGBBAA", or [r, g, b] / [r, g, b, a] with values from 0 to 1.
  if (_v.is_string()) {
    const std::string s = _v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      // Alpha stays 1 when only six digits are given. "#FF8000" has size 7, so the loop runs three
      // times and gives 1, 128/255 (about 0.502) and 0.
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        const int hi = HexDigit(s[1 + 2 * i]);
        const int lo = HexDigit(s[2 + 2 * i]);
        // HexDigit gives -1 for a bad digit; the number computed from it below is dropped, since
        // `ok` stops the copy to `_out`.
        if (hi < 0 || lo < 0) ok = false;
        c[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        _out = Color{c[0], c[1], c[2], c[3]};
        return true;
      }
    }
    _error = "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", found " + Describe(_v);
    return false;
  }
  float c[4] = {1, 1, 1, 1};
  if (!ParseFloats(_v, c, 3, 4, _error, "a colour [r, g, b(, a)]")) return false;
  _out = Color{c[0], c[1], c[2], c[3]};
  return true;
}

bool Parse(const nlohmann::json& _v, Vec2& _out, std::string& _error) {
  float c[2] = {0, 0};
  if (!ParseFloats(_v, c, 2, 2, _error, "[x, y]")) return false;
  _out = Vec2{c[0], c[1]};
  return true;
}

bool Parse(const nlohmann::json& _v, Vec3& _out, std::string& _error) {
  float c[3] = {0, 0, 0};
  // Two items are enough: [4, 5] gives (4, 5, 0).
  if (!ParseFloats(_v, c, 2, 3, _error, "[x, y(, z)]")) return false;
  _out = Vec3{c[0], c[1], c[2]};
  return true;
}

}  // namespace field

namespace {

// Finds the method a binding names, checking it exists with the event's signature.
template <class M>
const M* ResolveMethod(const nlohmann::json& _b, LayoutContext& _ctx, GameObject* _anchor, const std::string& _where,
                       Weak<Component>& _target) {
  // The contains tests must come first, because operator[] on a const json object has no defined
  // result for a missing key.
  if (!_b.is_object() || !_b.contains("target") || !_b.contains("component") || !_b.contains("method") ||
      !_b["target"].is_string() || !_b["component"].is_string() || !_b["method"].is_string()) {
    _ctx.AddError(_where + ": a handler is {\"target\": path, \"component\": type, \"method\": name}, found " +
                  field::Describe(_b));
    return nullptr;
  }
  const std::string path = _b["target"].get<std::string>();
  const std::string type = _b["component"].get<std::string>();
  const std::string name = _b["method"].get<std::string>();
  const Method* method = _ctx.registry().FindMethod(type, name);
  if (!method) {
    _ctx.AddError(_where + ": component type '" + type + "' has no handler method '" + name + "'");
    return nullptr;
  }
  // The variant's alternative is the method's signature. A method registered with an int parameter
  // is found by name but stops here, as the BindEvent overloads ask for the void, float or bool
  // form.
  const M* typed = std::get_if<M>(method);
  if (!typed) {
    _ctx.AddError(_where + ": handler '" + type + "." + name + "' does not take this event's value");
    return nullptr;
  }
  GameObject* o = _ctx.ResolvePath(path, _anchor);
  if (!o) {
    _ctx.AddError(_where + ": no object at path '" + path + "'");
    return nullptr;
  }
  // The stored method static_casts its component to the type it was registered for, so this name
  // match decides whether the call is valid. With two components of the same name, the first one
  // is bound.
  for (const auto& c : o->components()) {
    if (c->TypeName() == type) {
      _target = c.get();
      return typed;
    }
  }
  _ctx.AddError(_where + ": the object '" + path + "' has no component '" + type + "'");
  return nullptr;
}

template <class E, class M, class Invoke>
void BindAll(E& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where, Invoke _invoke) {
  if (_value.is_null()) return;
  // A single binding is wrapped in a list so that both forms take the same loop; an empty list
  // binds nothing.
  nlohmann::json list = _value.is_array() ? _value : nlohmann::json::array({_value});
  for (const auto& b : list) {
    // The binding is copied because `list` is gone when the fix-up runs, and the anchor is read
    // now, while this value's template is the one being built. The event and the context are held
    // by reference, so both must stay in place until then.
    _ctx.Defer([&_event, &_ctx, b, _where, _invoke, anchor = _ctx.Anchor()] {
      Weak<Component> target;
      const M* method = ResolveMethod<M>(b, _ctx, anchor, _where, target);
      if (!method) return;
      _invoke(_event, *method, target);
    });
  }
}

}  // namespace

// The listener copies the method but holds its component weakly: Get is asked at every call, and
// the call is skipped when it returns null.
void BindEvent(Event<>& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  BindAll<Event<>, MethodVoid>(_event, _value, _ctx, _where, [](Event<>& _e, const MethodVoid& _m, Weak<Component> _t) {
    _e.AddListener([_m, _t] {
      if (Component* c = _t.Get()) _m(*c);
    });
  });
}

void BindEvent(Event<float>& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  BindAll<Event<float>, MethodFloat>(_event, _value, _ctx, _where,
                                     [](Event<float>& _e, const MethodFloat& _m, Weak<Component> _t) {
                                       _e.AddListener([_m, _t](float _v) {
                                         if (Component* c = _t.Get()) _m(*c, _v);
                                       });
                                     });
}

void BindEvent(Event<bool>& _event, const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  BindAll<Event<bool>, MethodBool>(_event, _value, _ctx, _where, [](Event<bool>& _e, const MethodBool& _m, Weak<Component> _t) {
    _e.AddListener([_m, _t](bool _v) {
      if (Component* c = _t.Get()) _m(*c, _v);
    });
  });
}

const ComponentType* ComponentRegistry::Find(const std::string& _name) const {
  auto it = m_types.find(_name);
  return it == m_types.end() ? nullptr : &it->second;
}

// Looks up the exact type, not its bases. A type registered under two names answers with the later
// one.
const std::string* ComponentRegistry::NameOf(const Component& _component) const {
  auto it = m_names.find(std::type_index(typeid(_component)));
  return it == m_names.end() ? nullptr : &it->second;
}

// The pointer refers to the registry's own entry. Both maps keep their elements in place as they
// grow, so registering further types does not invalidate it.
const Method* ComponentRegistry::FindMethod(const std::string& _typeName, const std::string& _method) const {
  const ComponentType* type = Find(_typeName);
  if (!type) return nullptr;
  auto it = type->methods.find(_method);
  return it == type->methods.end() ? nullptr : &it->second;
}

}  // namespace engine
