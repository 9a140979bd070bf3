// Materials: a shader name and named properties (textures, colours, vectors, floats) that the
// renderer's shaders read. Which properties a shader reads is the renderer's business; the
// engine only keeps them.
//
// Renderers (Image) own their material as in the game's original engine: `material()` gives the
// element a copy of its own on first use, so setting a property on one model's part changes no
// other element's look.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/transform.h"

namespace engine {

class RenderTexture;
class LayoutContext;

struct Vec4 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
  friend bool operator==(const Vec4&, const Vec4&) = default;
};

class Material {
 public:
  Material() = default;
  explicit Material(std::string _shader) : m_shader(std::move(_shader)) {}

  [[nodiscard]] const std::string& shader() const noexcept { return m_shader; }
  void SetShader(std::string _shader) { m_shader = std::move(_shader); }
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  void SetName(std::string _name) { m_name = std::move(_name); }

  void SetTexture(const std::string& _name, std::shared_ptr<RenderTexture> _texture);
  void SetColor(const std::string& _name, Color _color);
  void SetVector(const std::string& _name, Vec4 _vector);
  void SetFloat(const std::string& _name, float _value);

  // Null / nothing when the property was never set.
  [[nodiscard]] std::shared_ptr<RenderTexture> GetTexture(const std::string& _name) const;
  [[nodiscard]] std::optional<Color> GetColor(const std::string& _name) const;
  [[nodiscard]] std::optional<Vec4> GetVector(const std::string& _name) const;
  [[nodiscard]] std::optional<float> GetFloat(const std::string& _name) const;
  [[nodiscard]] bool HasProperty(const std::string& _name) const;

  // Changes with every property set, so a renderer can tell a material it already used.
  [[nodiscard]] uint64_t version() const noexcept { return m_version; }

 private:
  std::string m_shader;
  std::string m_name;
  std::map<std::string, std::shared_ptr<RenderTexture>> m_textures;
  std::map<std::string, Color> m_colors;
  std::map<std::string, Vec4> m_vectors;
  std::map<std::string, float> m_floats;
  uint64_t m_version = 0;
};

using MaterialPtr = std::shared_ptr<Material>;

// A material written in a layout:
//   {"shader": "Outline", "name": "...", "colors": {"_OutlineColor": "#3A2E4F"},
//    "floats": {"_OutlineWidth": 4}, "vectors": {"_AdaptiveScale": [1, 1, 1, 1]}}
// Null for a JSON null (no material). Errors go to the layout with `_where`.
[[nodiscard]] MaterialPtr ReadMaterial(const nlohmann::json& _value, LayoutContext& _ctx, const std::string& _where);

}  // namespace engine
