/*
 * Draws fixed interface pictures, each on a new Canvas returned to the caller. Every function
 * wraps its canvas in a Painter and lays parts down from back to front, so the order of the draw
 * calls decides what covers what. Positions are written by hand in canvas units, and paired
 * features mirror each other about the picture's middle, so moving one side means moving the
 * other.
 */
#include "art/ui_art.h"

#include <algorithm>

#include "art/look.h"

namespace artgen {

Canvas MakeRarityBadge(int _rare) {
  constexpr int SIZE = 64;
  Canvas canvas(SIZE, SIZE);
  Painter p(canvas);
  // Out-of-range rarities take the nearest valid one, which also keeps the colour index within 0
  // to 4.
  const int rare = std::clamp(_rare, 1, 5);
  static const char* const colours[] = {"#9EDFB8", "#9CC8F5", "#C3A8F5", "#FFB08A", "#FFD45E"};
  const Rgba c = Hex(colours[rare - 1]);
  const P centre{32, 30};
  // Six corners 60 degrees apart, starting at the top; the rounding of 4 adds to the radius of 24.
  const Shape gem = RoundPolygon({Polar(centre, 24, -90), Polar(centre, 24, -30), Polar(centre, 24, 30), Polar(centre, 24, 90),
                                  Polar(centre, 24, 150), Polar(centre, 24, 210)},
                                 4);
  if (rare == 5) DrawGlow(p, Circle(centre, 26), Hex("#FFF3B0"), 10, 0.8f);
  DrawPart(p, gem, c, {.outline = 2.6f, .topLight = 0.4f, .outlineDark = 0.45f});
  p.Fill(Star({centre.x, centre.y - 2}, 11, 5, 5, -90, 1.5f), palette::WHITE);
  // One pip per rarity step along the bottom.
  const float spacing = 8.0f;
  // Centres the row of pips: rarity 3 starts at 32 - 8 = 24, giving pips at 24, 32 and 40.
  const float x0 = centre.x - spacing * static_cast<float>(rare - 1) * 0.5f;
  for (int i = 0; i < rare; ++i) {
    const P at{x0 + spacing * static_cast<float>(i), 58};
    // The larger dark disc goes first, leaving a rim 1.2 wide around the white one.
    p.Fill(Circle(at, 3.6f), Darker(c, 0.45f));
    p.Fill(Circle(at, 2.4f), palette::WHITE);
  }
  return canvas;
}

Canvas MakeHeart() {
  constexpr int SIZE = 56;
  Canvas canvas(SIZE, SIZE);
  Painter p(canvas);
  DrawPart(p, Heart({28, 30}, 50), Hex("#FF7FA8"), {.outline = 2.8f, .topLight = 0.3f, .outlineDark = 0.4f});
  return canvas;
}

Canvas MakeStarRow(int _stars) {
  Canvas canvas(200, 40);
  Painter p(canvas);
  const int n = std::clamp(_stars, 1, 5);
  const float spacing = 38.0f;
  // Centres the row on x = 100: three stars fall at 62, 100 and 138, and five run from 24 to 176.
  const float x0 = 100.0f - spacing * static_cast<float>(n - 1) * 0.5f;
  for (int i = 0; i < n; ++i) DrawStar(p, {x0 + spacing * static_cast<float>(i), 21}, 17, palette::STAR);
  return canvas;
}

Canvas MakeAppIcon(int _size) {
  // Drawn on a 256-unit grid and scaled, so every size is the same picture.
  Canvas canvas(_size, _size);
  // A 512-pixel icon gives a scale of 2 and a 64-pixel one 0.25; the coordinates below stay on the
  // grid.
  const float scale = static_cast<float>(_size) / 256.0f;
  Painter p(canvas, scale, {}, scale);
  const Shape tile = RoundRect({128, 128}, 120, 120, 48);
  p.Fill(tile, Brush::Linear({128, 8}, Hex("#2E3566"), {128, 248}, Hex("#1B1F3B")));
  DrawGlow(p, Circle({128, 150}, 78), Hex("#FFE8F0"), 30, 0.35f);
  const Rgba body = Hex("#FFB3D1");
  const Shape ears = Symmetric(Tapered({92, 96}, {76, 52}, 20, 7), 128);
  // Ears and body are melted into one shape before drawing, so they are painted as a single part
  // with no seam between them.
  const Shape shape = SmoothUnion({Ellipse({128, 156}, 78, 66), ears}, 14);
  DrawPart(p, shape, body, {.outline = 5.0f});
  DrawEyeClosed(p, {100, 156}, 13);
  DrawEyeClosed(p, {156, 156}, 13);
  DrawBlush(p, {84, 176}, 10);
  DrawBlush(p, {172, 176}, 10);
  DrawMouthSmile(p, {128, 182}, 9);
  DrawZ(p, {196, 64}, 34);
  p.Fill(Star({58, 60}, 12, 5, 4), palette::STAR);
  return canvas;
}

Canvas MakeDovrin() {
  Canvas canvas(320, 360);
  Painter p(canvas);
  const Rgba body = Hex("#8E86E8");
  const Rgba belly = Hex("#E9E4FF");
  const Rgba wing = Hex("#6E63D4");
  DrawGlow(p, Circle({160, 190}, 130), Hex("#FFF6DA"), 40, 0.55f);
  // Wings first, so the body overlaps their roots.
  DrawPart(p, Ellipse({62, 214}, 44, 78, -24), wing);
  // Mirrors the first wing about x = 160: 62 becomes 258, and the tilt changes sign because a
  // reflection reverses rotation.
  DrawPart(p, Ellipse({258, 214}, 44, 78, 24), wing);
  const Shape ears = Symmetric(Tapered({112, 96}, {92, 40}, 26, 8), 160);
  const Shape shape = SmoothUnion({Ellipse({160, 206}, 100, 118), ears}, 18);
  DrawPart(p, shape, body);
  DrawMarking(p, Ellipse({160, 246}, 64, 70), shape, belly);
  // Feather marks on the belly.
  for (int i = 0; i < 3; ++i) {
    // Three marks centred at 136, 160 and 184, even about the middle.
    const float x = 136.0f + 24.0f * static_cast<float>(i);
    DrawMarking(p, QuadStroke({x - 8, 238}, {x, 248}, {x + 8, 238}, 2.4f), shape, Hex("#C9C1F5"));
  }
  // The crescent on the brow.
  p.Fill(Subtract(Circle({160, 122}, 16), Circle({167, 116}, 13)), palette::STAR);
  DrawEyeOpen(p, {122, 176}, 22, Hex("#3A2E4F"));
  DrawEyeOpen(p, {198, 176}, 22, Hex("#3A2E4F"));
  p.Fill(RoundPolygon({{150, 204}, {170, 204}, {160, 220}}, 3), palette::STAR);
  DrawBlush(p, {96, 212}, 14);
  DrawBlush(p, {224, 212}, 14);
  // Small feet under the body.
  DrawPart(p, Ellipse({130, 322}, 20, 12), palette::STAR, {.outline = 2.4f});
  DrawPart(p, Ellipse({190, 322}, 20, 12), palette::STAR, {.outline = 2.4f});
  return canvas;
}

}  // namespace artgen
