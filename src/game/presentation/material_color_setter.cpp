/*
 * Walks the object's whole subtree on every update and writes the colour to each graphic, so parts
 * added later are coloured on the next update.
 */
#include "game/presentation/material_color_setter.h"

#include "engine/ui.h"

namespace game {
namespace {

void ApplyTo(const engine::GameObject& _object, const engine::Color& _color) {
  for (const auto& c : _object.components()) {
    if (auto* graphic = dynamic_cast<engine::Graphic*>(c.get())) graphic->m_materialColor = _color;
  }
  for (const auto& child : _object.children()) ApplyTo(*child, _color);
}

}  // namespace

void MaterialColorSetter::Update(float /*_deltaTime*/) { Apply(); }

void MaterialColorSetter::Apply() const { ApplyTo(gameObject(), color); }

}  // namespace game
