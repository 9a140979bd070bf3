// Frames by grade: the panel's border ring, the round level badge, the box cell frame, and
// the box's selection cursor.
#include <cmath>
#include <vector>

#include "art/scenery.h"

namespace artgen {
namespace {

// Points around a rounded square's middle line: the middle of each side and each corner's
// middle, clockwise from the top.
std::vector<P> RoundSquareStuds(P _c, float _half, float _radius) {
  const float inset = _half - _radius;
  const float diagonal = inset + _radius * 0.7071f;
  return {{_c.x, _c.y - _half}, {_c.x + diagonal, _c.y - diagonal}, {_c.x + _half, _c.y}, {_c.x + diagonal, _c.y + diagonal},
          {_c.x, _c.y + _half}, {_c.x - diagonal, _c.y + diagonal}, {_c.x - _half, _c.y}, {_c.x - diagonal, _c.y - diagonal}};
}

// The grades get a wider band as they go up, so the richer frames also look heavier.
float BandGrowth(Grade _grade) { return 1.5f * static_cast<float>(_grade); }

}  // namespace

Canvas MakePanelFrame(Grade _grade) {
  Canvas canvas(PANEL_SIZE, PANEL_SIZE);
  Painter p(canvas);
  const P c{PANEL_SIZE * 0.5f, PANEL_SIZE * 0.5f};
  const float outer = PANEL_SIZE * 0.5f - 3.0f;
  const float width = 20.0f + BandGrowth(_grade);
  const Shape band = Subtract(RoundRect(c, outer, outer, 58), RoundRect(c, outer - width, outer - width, 58 - width * 0.8f));
  DrawGradeBand(p, band, _grade, RoundSquareStuds(c, outer - width * 0.5f, 58 - width * 0.4f), 10.0f);
  return canvas;
}

Canvas MakeLevelFrame(Grade _grade) {
  constexpr int SIZE = 140;
  Canvas canvas(SIZE, SIZE);
  Painter p(canvas);
  const P c{SIZE * 0.5f, SIZE * 0.5f + 4.0f};
  const float width = 9.0f + 0.8f * static_cast<float>(_grade);
  const float r = 54.0f - width * 0.5f;
  if (_grade >= Grade::GOLD) {
    // A crown of three points above the badge.
    const Material m = GradeMaterial(_grade);
    const Shape crown = RoundPolygon({{c.x - 26, c.y - 48},
                                      {c.x - 30, c.y - 64},
                                      {c.x - 12, c.y - 54},
                                      {c.x, c.y - 68},
                                      {c.x + 12, c.y - 54},
                                      {c.x + 30, c.y - 64},
                                      {c.x + 26, c.y - 48}},
                                     2.5f);
    DrawPart(p, crown, m.base, {.outline = 2.4f, .shade = false, .topLight = 0.5f, .outlineDark = 0.5f});
  }
  std::vector<P> studs;
  for (int i = 0; i < 8; ++i) studs.push_back(Polar(c, r, -90.0f + 45.0f * static_cast<float>(i)));
  DrawGradeBand(p, Ring(c, r, width * 0.5f), _grade, studs, 5.5f);
  return canvas;
}

Canvas MakeCellFrame(Grade _grade) {
  constexpr int SIZE = 160;
  Canvas canvas(SIZE, SIZE);
  Painter p(canvas);
  const P c{SIZE * 0.5f, SIZE * 0.5f};
  const float outer = 77.0f;
  const float width = 8.0f + 0.8f * static_cast<float>(_grade);
  const Shape band = Subtract(RoundRect(c, outer, outer, 24), RoundRect(c, outer - width, outer - width, 24 - width * 0.7f));
  std::vector<P> studs;
  const std::vector<P> all = RoundSquareStuds(c, outer - width * 0.5f, 24 - width * 0.35f);
  // Corners only: a cell is small.
  for (size_t i = 1; i < all.size(); i += 2) studs.push_back(all[i]);
  DrawGradeBand(p, band, _grade, studs, 5.0f);
  return canvas;
}

Canvas MakeCursor() {
  constexpr int SIZE = 176;
  Canvas canvas(SIZE, SIZE);
  Painter p(canvas);
  const P c{SIZE * 0.5f, SIZE * 0.5f};
  DrawGlow(p, Outline(RoundRect(c, 80, 80, 28), 2), WithAlpha(palette::PRIMARY, 0.45f), 8);
  const Shape ring = Outline(RoundRect(c, 80, 80, 28), 3.5f);
  p.Fill(Grow(ring, 1.5f), palette::BUTTON_PRESSED);
  p.Fill(ring, Brush::Linear({c.x, c.y - 86}, Lighter(palette::PRIMARY, 0.35f), {c.x, c.y + 86}, palette::PRIMARY));
  // Corner brackets in the stars' gold.
  for (float sx : {-1.0f, 1.0f}) {
    for (float sy : {-1.0f, 1.0f}) {
      const P corner{c.x + sx * 70.0f, c.y + sy * 70.0f};
      const Shape bracket = Union(Capsule(corner, {corner.x - sx * 22.0f, corner.y}, 4.5f),
                                  Capsule(corner, {corner.x, corner.y - sy * 22.0f}, 4.5f));
      DrawPart(p, Grow(bracket, -0.5f), palette::STAR, {.outline = 2.2f, .shade = false, .topLight = 0.4f, .outlineDark = 0.4f});
    }
  }
  return canvas;
}

}  // namespace artgen
