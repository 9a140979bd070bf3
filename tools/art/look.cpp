/*
 * Paints the look that parts, faces, effects and frame bands share, by stacking fills on the
 * caller's Painter from back to front. DrawPart holds the basic recipe of dark silhouette,
 * shrunken gradient body, rim and highlight; stars, gems and rivets go through it with a PartStyle
 * of their own. Shapes are measured in painter units and line widths in art pixels, which Px
 * converts so that lines keep their weight at another scale. Nothing is kept between calls, and y
 * grows downwards.
 */
#include "art/look.h"

#include <algorithm>
#include <cmath>

namespace artgen {
namespace {

// A width given in pixels of the full-size art, in the painter's units.
float Px(const Painter& _p, float _pixels) noexcept { return _pixels * _p.resolution() / _p.scale(); }

const Rgba EYE_DARK = Hex("#2B2140");
const Rgba MOUTH_DARK = Hex("#5A2E4A");
const Rgba TONGUE = Hex("#FF8FA8");
const Rgba TEAR = Hex("#8FD3FF");

}  // namespace

Rgba HabitatColour(int _type) {
  static const char* const colours[] = {"#F2D49B", "#9ED98C", "#C9A27E", "#4E6B5A", "#E8735A",
                                        "#9AA3AD", "#9FD4F5", "#F5E26B", "#7E9C6B"};
  // The table starts at type 1, so type 9 reads entry 8; this test keeps a bad type from indexing
  // outside the nine colours.
  if (_type < 1 || _type > 9) return Hex("#C8C0E8");
  return Hex(colours[_type - 1]);
}

void DrawPart(Painter& _p, const Shape& _shape, Rgba _base, const PartStyle& _style) {
  const float ow = Px(_p, _style.outline);
  // The dark silhouette goes down first and the shrunken body covers all but a ring of it, so the
  // outline lies inside the shape and does not make the part bigger.
  _p.Fill(_shape, Darker(_base, _style.outlineDark));
  const Shape inner = Grow(_shape, -ow);
  const Box& b = _shape.box();
  const float w = b.width();
  const float h = b.height();
  const float cx = b.centre().x;
  _p.Fill(inner, Brush::Linear({cx, b.y0}, Lighter(_base, _style.topLight), {cx, b.y1}, Darker(_base, 0.05f)));
  if (_style.shade) {
    // The lower-right rim: what is left of the part after covering it with itself moved up-left.
    const float m = std::min(w, h);
    // With a 100 by 50 part, m is 50 and the copy moves 3 left and 4 up, so a strip about that
    // thick stays uncovered at the lower right. Using the smaller side keeps the rim slim on long
    // parts.
    const Shape rim = Subtract(inner, Move(inner, {-0.06f * m, -0.08f * m}));
    // Blur is counted in output pixels, hence the factor scale() on a length in units; the clip
    // keeps it off the outline.
    _p.Fill(rim, Darker(_base, 0.22f), {.soft = std::max(1.0f, 0.06f * m * _p.scale()), .opacity = 0.5f, .clip = &inner});
  }
  if (_style.highlight) {
    const Shape spot = Ellipse({b.x0 + 0.32f * w, b.y0 + 0.24f * h}, 0.2f * w, 0.1f * h, -28.0f);
    _p.Fill(spot, palette::WHITE, {.soft = std::max(1.0f, 0.08f * w * _p.scale()), .opacity = 0.55f, .clip = &inner});
  }
}

void DrawMarking(Painter& _p, const Shape& _marking, const Shape& _within, Rgba _colour, float _opacity) {
  // The inset equals PartStyle's default outline, so a marking stops where that outline begins; on
  // a part with a thicker outline it would paint over the inner edge.
  const Shape inner = Grow(_within, -Px(_p, 3.2f));
  _p.Fill(_marking, _colour, {.opacity = _opacity, .clip = &inner});
}

void DrawGlow(Painter& _p, const Shape& _shape, Rgba _colour, float _softPixels, float _opacity) {
  _p.Fill(_shape, _colour, {.soft = std::max(1.0f, _softPixels * _p.resolution()), .opacity = _opacity});
}

// ---- face parts

void DrawEyeOpen(Painter& _p, P _c, float _r, Rgba _iris) {
  const Shape eye = Ellipse(_c, _r, _r * 1.2f);
  _p.Fill(eye, Brush::Linear({_c.x, _c.y - _r}, EYE_DARK, {_c.x, _c.y + 1.2f * _r}, Mix(EYE_DARK, _iris, 0.55f)));
  // A glint of the iris colour along the bottom.
  const Shape low = Ellipse({_c.x, _c.y + 0.72f * _r}, 0.62f * _r, 0.36f * _r);
  _p.Fill(low, Mix(_iris, palette::WHITE, 0.25f),
          {.soft = std::max(1.0f, 0.3f * _r * _p.scale()), .opacity = 0.8f, .clip = &eye});
  _p.Fill(Circle({_c.x + 0.32f * _r, _c.y - 0.42f * _r}, 0.36f * _r), palette::WHITE);
  _p.Fill(Circle({_c.x - 0.34f * _r, _c.y + 0.36f * _r}, 0.15f * _r), WithAlpha(palette::WHITE, 0.9f));
}

void DrawEyeClosed(Painter& _p, P _c, float _r) {
  // The stroke grows with the eye but has a floor of 2.4 art pixels, so that it stays visible on a
  // small face; the other line-drawn eyes and mouths have such a floor too.
  _p.Fill(QuadStroke({_c.x - _r, _c.y - 0.1f * _r}, {_c.x, _c.y + 0.85f * _r}, {_c.x + _r, _c.y - 0.1f * _r},
                     std::max(0.17f * _r, Px(_p, 2.4f))),
          EYE_DARK);
}

void DrawEyeHappy(Painter& _p, P _c, float _r) {
  _p.Fill(QuadStroke({_c.x - _r, _c.y + 0.35f * _r}, {_c.x, _c.y - 0.9f * _r}, {_c.x + _r, _c.y + 0.35f * _r},
                     std::max(0.19f * _r, Px(_p, 2.6f))),
          EYE_DARK);
}

void DrawMouthSmile(Painter& _p, P _c, float _w) {
  _p.Fill(QuadStroke({_c.x - _w, _c.y - 0.25f * _w}, {_c.x, _c.y + 0.75f * _w}, {_c.x + _w, _c.y - 0.25f * _w},
                     std::max(0.13f * _w, Px(_p, 2.2f))),
          MOUTH_DARK);
}

void DrawMouthOpen(Painter& _p, P _c, float _w) {
  // The box runs from 0.25 _w above _c to 1.45 _w below, so it cuts off the ellipse's upper part
  // flat; the ellipse itself ends 0.8 _w below _c, which is the mouth's lowest point.
  const Shape mouth = Intersect(Ellipse({_c.x, _c.y - 0.15f * _w}, _w, 0.95f * _w),
                                RoundRect({_c.x, _c.y + 0.6f * _w}, 1.2f * _w, 0.85f * _w, 0.0f));
  // Shrinking and growing by the same amount rounds the two sharp corners left by the cut and
  // otherwise keeps the size.
  const Shape rounded = Grow(Grow(mouth, -0.12f * _w), 0.12f * _w);
  _p.Fill(Grow(rounded, Px(_p, 1.2f)), Darker(MOUTH_DARK, 0.2f));
  _p.Fill(rounded, MOUTH_DARK);
  // The tongue reaches 0.96 _w below _c, past the mouth's lower edge, and the clip trims it there.
  _p.Fill(Ellipse({_c.x, _c.y + 0.62f * _w}, 0.62f * _w, 0.34f * _w), TONGUE, {.clip = &rounded});
}

void DrawMouthSad(Painter& _p, P _c, float _w) {
  _p.Fill(QuadStroke({_c.x - 0.85f * _w, _c.y + 0.3f * _w}, {_c.x, _c.y - 0.55f * _w}, {_c.x + 0.85f * _w, _c.y + 0.3f * _w},
                     std::max(0.13f * _w, Px(_p, 2.2f))),
          MOUTH_DARK);
}

void DrawBlush(Painter& _p, P _c, float _r) {
  _p.Fill(Ellipse(_c, _r, 0.58f * _r), palette::BLUSH, {.soft = std::max(1.0f, 0.5f * _r * _p.scale()), .opacity = 0.7f});
}

void DrawTear(Painter& _p, P _c, float _r) {
  const Shape drop = Drop(_c, _r);
  _p.Fill(drop, Darker(TEAR, 0.3f));
  const Shape inner = Grow(drop, -Px(_p, 2.0f));
  _p.Fill(inner, Brush::Linear({_c.x, _c.y - 2 * _r}, Lighter(TEAR, 0.5f), {_c.x, _c.y + _r}, TEAR));
  _p.Fill(Ellipse({_c.x - 0.3f * _r, _c.y - 0.25f * _r}, 0.2f * _r, 0.32f * _r, 20.0f), palette::WHITE,
          {.opacity = 0.85f, .clip = &inner});
}

// ---- small effect shapes

void DrawSparkle(Painter& _p, P _c, float _r, Rgba _colour) {
  DrawGlow(_p, Circle(_c, _r * 0.55f), _colour, _r * 0.9f, 0.45f);
  const Shape star = Star(_c, _r, _r * 0.26f, 4, -90.0f, _r * 0.04f);
  _p.Fill(Grow(star, Px(_p, 1.2f)), WithAlpha(Darker(_colour, 0.15f), 0.6f));
  _p.Fill(star, Brush::Radial(_c, _r, palette::WHITE, _colour));
}

void DrawStar(Painter& _p, P _c, float _r, Rgba _colour) {
  const Shape star = Star(_c, _r, _r * 0.5f, 5, -90.0f, _r * 0.12f);
  DrawPart(_p, star, _colour, {.outline = 2.6f, .shade = true, .topLight = 0.35f, .outlineDark = 0.35f});
}

void DrawZ(Painter& _p, P _c, float _h) {
  const float w = _h * 0.42f;
  // One stroke runs through the corners in this order: top left, top right, bottom left, bottom
  // right. Another order would not give a Z.
  const std::vector<P> points{
      {_c.x - w, _c.y - _h * 0.5f}, {_c.x + w, _c.y - _h * 0.5f}, {_c.x - w, _c.y + _h * 0.5f}, {_c.x + w, _c.y + _h * 0.5f}};
  const float r = _h * 0.11f;
  _p.Fill(Stroke(points, r + Px(_p, 2.6f)), Hex("#6A5FB8"));
  _p.Fill(Stroke(points, r), Brush::Linear({_c.x, _c.y - _h * 0.5f}, palette::WHITE, {_c.x, _c.y + _h * 0.5f}, Hex("#D9D2FF")));
}

// ---- frame materials

Material GradeMaterial(Grade _grade) {
  switch (_grade) {
    case Grade::PLASTIC:
      return {Hex("#F1EDFF"), Hex("#D6CCF5"), Hex("#A597D6"), false};
    case Grade::IRON:
      return {Hex("#D3D8DE"), Hex("#9AA2AD"), Hex("#5D6470"), true};
    case Grade::COPPER:
      return {Hex("#F6C8A3"), Hex("#D08A5C"), Hex("#8A4E31"), true};
    case Grade::SILVER:
      return {Hex("#FFFFFF"), Hex("#C8D0DB"), Hex("#8590A2"), true};
    case Grade::GOLD:
      return {Hex("#FFF0B8"), Hex("#F2BF45"), Hex("#AE7A22"), true};
    case Grade::PLATINUM:
      return {Hex("#FFFFFF"), Hex("#DDE5F2"), Hex("#97A6C4"), true};
  }
  return {};
}

void DrawGradeBand(Painter& _p, const Shape& _band, Grade _grade, const std::vector<P>& _studs, float _studRadius) {
  const Material m = GradeMaterial(_grade);
  const Box& b = _band.box();
  // Grades are compared as numbers below, so the enumerators must stay in rising order for a
  // higher grade to keep the dressing of the lower metals.
  const int g = static_cast<int>(_grade);
  _p.Fill(_band, m.dark);
  const Shape inner = Grow(_band, -Px(_p, 2.6f));
  if (!m.metal) {
    _p.Fill(inner, Brush::Linear({b.x0, b.y0}, m.light, {b.x0, b.y1}, m.base));
  } else {
    // Metal: bright at the top, darker below, with a soft bevel along the band's edges.
    _p.Fill(inner, Brush::Linear({b.x0, b.y0}, m.light, {b.x1, b.y1}, Mix(m.base, m.dark, 0.35f)));
    // The copy moves down and right here, the reverse of DrawPart's rim, so the light strip is
    // left along the upper-left edges.
    const Shape bevel = Subtract(inner, Move(inner, {Px(_p, 3.0f), Px(_p, 3.0f)}));
    _p.Fill(bevel, palette::WHITE, {.soft = 1.5f * _p.resolution(), .opacity = 0.6f, .clip = &inner});
  }
  if (_grade == Grade::PLATINUM) {
    // A pastel shimmer across the band.
    _p.Fill(inner, Brush::Linear({b.x0, b.y0}, WithAlpha(Hex("#FFD6F0"), 0.45f), {b.x1, b.y1}, WithAlpha(Hex("#C9F2FF"), 0.45f)));
  }
  if (g >= static_cast<int>(Grade::SILVER)) {
    // Diagonal sheen stripes.
    const float span = b.width() + b.height();
    for (float t : {0.3f, 0.38f, 0.68f}) {
      // For a 300 by 300 band span is 600, and the stripes are centred 30, 78 and 258 from the
      // left; the middle one is narrower, 7.2 against 18 in half width.
      const P c{b.x0 + span * t - b.height() * 0.5f, b.centre().y};
      const float width = (t == 0.38f ? 0.012f : 0.03f) * span;
      _p.Fill(RoundRect(c, width, span, width, 35.0f), palette::WHITE,
              {.soft = 2.0f * _p.resolution(), .opacity = 0.5f, .clip = &inner});
    }
  }
  if (g >= static_cast<int>(Grade::COPPER)) {
    const Rgba gems[] = {Hex("#FF7FB0"), Hex("#6FD3E8"), Hex("#B48CFF"), Hex("#7FE0A0")};
    for (size_t i = 0; i < _studs.size(); ++i) {
      const P s = _studs[i];
      // Gold alternates gems and rivets from stud 0, so i % 4 gives it only the first and third
      // gem colours; platinum puts a gem on every stud and goes through all four.
      const bool gem = (_grade == Grade::GOLD && i % 2 == 0) || _grade == Grade::PLATINUM;
      if (gem) {
        const Rgba c = gems[i % 4];
        const Shape diamond = RoundRect(s, _studRadius * 0.78f, _studRadius * 0.78f, _studRadius * 0.2f, 45.0f);
        DrawPart(_p, diamond, c, {.outline = 2.0f, .shade = false, .topLight = 0.45f, .outlineDark = 0.45f});
        _p.Fill(Circle({s.x - _studRadius * 0.25f, s.y - _studRadius * 0.3f}, _studRadius * 0.2f), palette::WHITE,
                {.opacity = 0.9f});
      } else {
        const Shape rivet = Circle(s, _studRadius * 0.55f);
        DrawPart(_p, rivet, m.base, {.outline = 1.8f, .shade = false, .topLight = 0.6f, .outlineDark = 0.5f});
      }
    }
  }
  if (_grade == Grade::PLATINUM) {
    // Studs are taken in pairs 0-1, 2-3 and so on, with one sparkle halfway between the two; a
    // last odd stud gets none, and an empty or single-stud list draws nothing.
    for (size_t i = 1; i < _studs.size(); i += 2) {
      DrawSparkle(_p, Lerp(_studs[i - 1], _studs[i], 0.5f), _studRadius * 1.1f, Hex("#FFF6C8"));
    }
  }
}

}  // namespace artgen
