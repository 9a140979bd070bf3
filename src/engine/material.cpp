/*
 * Stores a material's named properties in one map per kind and builds whole materials from layout
 * JSON. Every property setter overwrites the old value and raises the version, which lets a
 * renderer notice the change. The JSON reader fills a new material through these same setters,
 * carries on past a bad entry so that one load reports several mistakes, and hands the material
 * out only if nothing failed.
 */
#include "engine/material.h"

#include <nlohmann/json.hpp>

#include "engine/registry.h"

namespace engine {

void Material::SetTexture(const std::string& _name, std::shared_ptr<RenderTexture> _texture) {
  m_textures[_name] = std::move(_texture);
  // Counts up even when the new value equals the old one. SetShader and SetName leave the version
  // alone, so a change of shader does not show in it.
  ++m_version;
}

void Material::SetColor(const std::string& _name, Color _color) {
  m_colors[_name] = _color;
  ++m_version;
}

void Material::SetVector(const std::string& _name, Vec4 _vector) {
  m_vectors[_name] = _vector;
  ++m_version;
}

void Material::SetFloat(const std::string& _name, float _value) {
  m_floats[_name] = _value;
  ++m_version;
}

// Null also for a name that was set to a null texture; HasProperty still answers true for that
// name.
std::shared_ptr<RenderTexture> Material::GetTexture(const std::string& _name) const {
  const auto it = m_textures.find(_name);
  return it == m_textures.end() ? nullptr : it->second;
}

std::optional<Color> Material::GetColor(const std::string& _name) const {
  const auto it = m_colors.find(_name);
  if (it == m_colors.end()) return std::nullopt;
  return it->second;
}

std::optional<Vec4> Material::GetVector(const std::string& _name) const {
  const auto it = m_vectors.find(_name);
  if (it == m_vectors.end()) return std::nullopt;
  return it->second;
}

std::optional<float> Material::GetFloat(const std::string& _name) const {
  const auto it = m_floats.find(_name);
  if (it == m_floats.end()) return std::nullopt;
  return it->second;
}

// Each kind has its own map, so one name can hold a colour and a float at once; a match in any of
// them is enough.
bool Material::HasProperty(const std::string& _name) const {
  return m_textures.contains(_name) || m_colors.contains(_name) || m_vectors.contains(_name) || m_floats.contains(_name);
}

// Null stands for both "no material" and "failed"; only the errors added to `_ctx` tell them
// apart.
MaterialPtr ReadMaterial(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where) {
  if (_value.is_null()) return nullptr;
  if (!_value.is_object()) {
    _ctx.AddError(_where + ": expected a material object, found " + field::Describe(_value));
    return nullptr;
  }
  auto material = std::make_shared<Material>();
  bool ok = true;
  // A missing section is fine. `_set` stores one property or returns false with the reason, and
  // the loop then goes on to the next one.
  const auto section = [&](const char* _key, auto _set) {
    const auto it = _value.find(_key);
    if (it == _value.end()) return;
    if (!it->is_object()) {
      _ctx.AddError(_where + "." + _key + ": expected an object of properties, found " + field::Describe(*it));
      ok = false;
      return;
    }
    for (const auto& [name, v] : it->items()) {
      std::string error;
      if (!_set(name, v, error)) {
        _ctx.AddError(_where + "." + _key + "." + name + ": " + error);
        ok = false;
      }
    }
  };
  // Unknown keys fail the material, so a misspelt section is not silently dropped. "textures" is
  // refused too: textures are set from code only.
  for (const auto& [key, v] : _value.items()) {
    if (key != "shader" && key != "name" && key != "colors" && key != "floats" && key != "vectors") {
      _ctx.AddError(_where + ": unknown material key '" + key + "'");
      ok = false;
    }
  }
  if (const auto it = _value.find("shader"); it != _value.end()) {
    std::string shader;
    std::string error;
    if (field::Parse(*it, shader, error))
      material->SetShader(std::move(shader));
    else
      _ctx.AddError(_where + ".shader: " + error), ok = false;
  }
  if (const auto it = _value.find("name"); it != _value.end()) {
    std::string name;
    std::string error;
    if (field::Parse(*it, name, error))
      material->SetName(std::move(name));
    else
      _ctx.AddError(_where + ".name: " + error), ok = false;
  }
  section("colors", [&](const std::string& _name, const nlohmann::json& _v, std::string& _error) {
    Color c;
    if (!field::Parse(_v, c, _error)) return false;
    material->SetColor(_name, c);
    return true;
  });
  section("floats", [&](const std::string& _name, const nlohmann::json& _v, std::string& _error) {
    float f = 0.0f;
    if (!field::Parse(_v, f, _error)) return false;
    material->SetFloat(_name, f);
    return true;
  });
  section("vectors", [&](const std::string& _name, const nlohmann::json& _v, std::string& _error) {
    std::vector<float> parts;
    if (!field::Parse(_v, parts, _error)) return false;
    if (parts.empty() || parts.size() > 4) {
      _error = "expected 1 to 4 numbers, found " + std::to_string(parts.size());
      return false;
    }
    // Missing parts become zero: [1, 2] is stored as (1, 2, 0, 0).
    parts.resize(4, 0.0f);
    material->SetVector(_name, Vec4{parts[0], parts[1], parts[2], parts[3]});
    return true;
  });
  return ok ? material : nullptr;
}

}  // namespace engine
