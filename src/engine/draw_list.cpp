#include "engine/draw_list.h"

#include "engine/ui.h"
#include "engine/world.h"

namespace engine {
namespace {

void Visit(const GameObject& _o, float _alpha, DrawList& _out, bool _isSortingRoot) {
  if (!_o.activeSelf() || _o.IsDestroyQueued()) return;
  if (_o.overrideSorting() && !_isSortingRoot) return;  // drawn at its own place in the order
  float alpha = _alpha;
  if (const auto* g = _o.GetComponent<CanvasGroup>()) alpha *= g->m_alpha;
  if (alpha <= 0.0f) return;
  const Rect rect = ScreenRect(_o);
  for (const auto& c : _o.components()) {
    if (!c->enabled()) continue;
    if (const auto* img = dynamic_cast<const Image*>(c.get())) {
      DrawCommand d;
      d.kind = img->m_sprite.empty() && !img->m_spriteRef ? DrawCommand::Kind::RECT : DrawCommand::Kind::IMAGE;
      d.rect = rect;
      d.color = img->m_color;
      d.color.a *= alpha;
      d.colorBottom = img->m_colorBottom;
      d.colorBottom.a *= alpha;
      d.gradient = img->m_gradient;
      d.rotation = _o.transform().rotation;
      d.cornerRadius = img->m_cornerRadius;
      d.sprite = img->m_sprite;
      d.spriteRef = img->m_spriteRef;
      d.fillAmount = img->m_fillAmount;
      d.fillMethod = static_cast<int>(img->m_fillMethod);
      d.filled = img->m_filled;
      _out.commands.push_back(std::move(d));
    } else if (const auto* txt = dynamic_cast<const Text*>(c.get())) {
      if (txt->m_text.empty()) continue;
      DrawCommand d;
      d.kind = DrawCommand::Kind::TEXT;
      d.rect = rect;
      d.color = txt->m_color;
      d.color.a *= alpha;
      d.text = txt->m_text;
      d.fontSize = txt->m_fontSize * _o.transform().scale.y;
      d.bold = txt->m_bold;
      d.align = static_cast<int>(txt->m_align);
      _out.commands.push_back(std::move(d));
    }
  }
  for (const auto& child : _o.children()) Visit(*child, alpha, _out, false);
}

}  // namespace

void BuildDrawList(const World& _world, DrawList& _out) {
  _out.commands.clear();
  for (const GameObject* root : _world.RootsInDrawOrder()) {
    // A nested object sorting on its own still fades with the groups above it.
    const float alpha = root->parent() ? GroupAlpha(*root->parent()) : 1.0f;
    Visit(*root, alpha, _out, true);
  }
}

}  // namespace engine
