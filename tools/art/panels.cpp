// The nine habitat panels. Each is a small landscape inside a rounded square: a sky, the
// habitat's scenery kept to the sides and the back, and a patch of ground in front where the
// anima stands.
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "art/creatures.h"
#include "art/scenery.h"

namespace artgen {
namespace {

constexpr float S = static_cast<float>(PANEL_SIZE);
constexpr float MID = S * 0.5f;

// Wraps the painter so that scenery cannot leave the rounded tile: Flat, Glow and Soft all clip to
// it, which lets the habitats below place shapes half outside. Call Sky first and Rim last, since
// later fills cover earlier ones.
class PanelPainter {
 public:
  explicit PanelPainter(Canvas& _canvas) : m_p(_canvas), m_tile(RoundRect({MID, MID}, MID - 6, MID - 6, 56)) {}

  Painter& painter() noexcept { return m_p; }
  const Shape& tile() const noexcept { return m_tile; }

  void Sky(Rgba _top, Rgba _bottom) { m_p.Fill(m_tile, Brush::Linear({MID, 0}, _top, {MID, S * 0.75f}, _bottom)); }
  void Flat(const Shape& _s, Rgba _c, float _opacity = 1.0f) { m_p.Fill(_s, _c, {.opacity = _opacity, .clip = &m_tile}); }
  // This overload has no opacity, so a see-through gradient must carry its alpha in the brush
  // colours, as Cloud does.
  void Flat(const Shape& _s, const Brush& _b) { m_p.Fill(_s, _b, {.clip = &m_tile}); }
  void Glow(const Shape& _s, Rgba _c, float _soft, float _opacity = 1.0f) {
    m_p.Fill(_s, _c, {.soft = _soft, .opacity = _opacity, .clip = &m_tile});
  }
  // A shape with a soft darker edge and a lighter top, like the anima's parts but calmer.
  void Soft(const Shape& _s, Rgba _c) {
    const Box& b = _s.box();
    m_p.Fill(_s, Darker(_c, 0.28f), {.clip = &m_tile});
    // The inset of 2.5 leaves the darker copy showing as the edge, so anything 5 or less across
    // would come out as edge alone; thin lines use Flat instead.
    m_p.Fill(Grow(_s, -2.5f), Brush::Linear({b.centre().x, b.y0}, Lighter(_c, 0.2f), {b.centre().x, b.y1}, _c),
             {.clip = &m_tile});
  }
  // The ground: a wide rounded rise whose top is flat where the model's feet are, and the
  // lighter patch the model stands on.
  void Ground(Rgba _c, Rgba _patch) {
    // The ellipse is 720 wide and its top lies 22 above the feet line; 150 to either side of the
    // middle it is still about 9 above, so the patch lies on nearly level ground.
    const Shape ground = Ellipse({MID, PanelGroundY() + 118}, 360, 140);
    Soft(ground, _c);
    Flat(Ellipse({MID, PanelGroundY() + 4}, 150, 30), _patch, 0.8f);
  }
  // Covers the cut edges of the scenery. The outer line is not clipped, so it can cross the tile's
  // edge, while the pale one follows the tile shrunk by 6.
  void Rim(Rgba _habitat) {
    m_p.Fill(Outline(m_tile, 3.0f), Darker(_habitat, 0.4f));
    const Shape inner = Outline(Grow(m_tile, -6.0f), 1.5f);
    m_p.Fill(inner, palette::WHITE, {.opacity = 0.55f, .clip = &m_tile});
  }

 private:
  Painter m_p;
  Shape m_tile;
};

void Cloud(PanelPainter& _pp, P _c, float _r, float _opacity = 1.0f) {
  // The bar reaches 1.6 _r to either side and fills the dips between the circles, so the cloud
  // gets one outline. With _r 24 it spans about 38 to the left and 41 to the right.
  const Shape cloud = Union({Circle(_c, _r), Circle({_c.x - _r * 0.9f, _c.y + _r * 0.25f}, _r * 0.7f),
                             Circle({_c.x + _r * 0.95f, _c.y + _r * 0.2f}, _r * 0.75f),
                             RoundRect({_c.x, _c.y + _r * 0.45f}, _r * 1.6f, _r * 0.45f, _r * 0.45f)});
  _pp.Flat(Grow(cloud, 2.0f), Hex("#C9DDF2"), _opacity);
  _pp.Flat(cloud, Brush::Linear({_c.x, _c.y - _r}, WithAlpha(palette::WHITE, _opacity), {_c.x, _c.y + _r},
                                WithAlpha(Hex("#EEF6FF"), _opacity)));
}

void Flower(PanelPainter& _pp, P _c, float _r, Rgba _petal) {
  // Neighbouring petals are 0.94 _r apart with a radius of 0.62 _r, so they overlap, each with its
  // own edge; the centre disc hides the hole of 0.18 _r they leave. A flower reaches 1.42 _r,
  // about 13 for _r 9.
  for (int i = 0; i < 5; ++i) _pp.Soft(Circle(Polar(_c, _r * 0.8f, -90.0f + 72.0f * static_cast<float>(i)), _r * 0.62f), _petal);
  _pp.Flat(Circle(_c, _r * 0.5f), palette::STAR);
}

void Pine(PanelPainter& _pp, P _base, float _h, Rgba _c) {
  _pp.Flat(RoundRect({_base.x, _base.y - _h * 0.08f}, _h * 0.05f, _h * 0.1f, 2), Hex("#5B4A4A"));
  // Each tier is 0.4 _h high but the next starts only 0.27 _h further up, so the upper one
  // overlaps the tip below it. The third ends at 1.09 _h: a pine of 190 stands about 207 tall.
  for (int i = 0; i < 3; ++i) {
    const float y = _base.y - _h * (0.15f + 0.27f * static_cast<float>(i));
    const float w = _h * (0.34f - 0.08f * static_cast<float>(i));
    _pp.Soft(RoundPolygon({{_base.x - w, y}, {_base.x + w, y}, {_base.x, y - _h * 0.4f}}, 5),
             Shift(_c, 0, 1, 1.0f + 0.06f * static_cast<float>(i)));
  }
}

void Pylon(PanelPainter& _pp, P _base, float _h, Rgba _c) {
  const float w = _h * 0.22f;
  const P top{_base.x, _base.y - _h};
  _pp.Flat(Capsule({_base.x - w, _base.y}, {top.x - 4, top.y}, 3.5f), _c);
  _pp.Flat(Capsule({_base.x + w, _base.y}, {top.x + 4, top.y}, 3.5f), _c);
  for (int i = 0; i < 4; ++i) {
    const float t0 = static_cast<float>(i) / 4.0f;
    const float t1 = static_cast<float>(i + 1) / 4.0f;
    // Gives the point on a leg at height share _t, with _side -1 for left and 1 for right, so the
    // braces end on the legs. For _h 220 the half width is 48.4 at the foot, 26.2 halfway and 4 at
    // the top.
    const auto at = [&](float _t, float _side) { return P{_base.x + _side * (w * (1 - _t) + 4 * _t), _base.y - _h * _t}; };
    _pp.Flat(Capsule(at(t0, -1), at(t1, 1), 2.0f), _c);
    _pp.Flat(Capsule(at(t0, 1), at(t1, -1), 2.0f), _c);
  }
  for (float t : {0.62f, 0.85f}) {
    const float y = _base.y - _h * t;
    _pp.Flat(Capsule({_base.x - w * 1.1f, y}, {_base.x + w * 1.1f, y}, 3.0f), _c);
  }
}

void LightningSign(PanelPainter& _pp, P _c, float _s) {
  const Shape bolt = RoundPolygon({{_c.x + 0.1f * _s, _c.y - 0.5f * _s},
                                   {_c.x - 0.32f * _s, _c.y + 0.06f * _s},
                                   {_c.x - 0.02f * _s, _c.y + 0.06f * _s},
                                   {_c.x - 0.12f * _s, _c.y + 0.5f * _s},
                                   {_c.x + 0.32f * _s, _c.y - 0.08f * _s},
                                   {_c.x + 0.02f * _s, _c.y - 0.08f * _s}},
                                  2);
  _pp.Glow(Circle(_c, _s * 0.4f), Hex("#FFF3A0"), 16, 0.7f);
  _pp.Soft(bolt, Hex("#FFC94D"));
}

void Sand(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#FFE3B8"), Hex("#FFF5E4"));
  _pp.Glow(Circle({330, 104}, 58), Hex("#FFF0B0"), 40, 0.8f);
  _pp.Soft(Circle({330, 104}, 40), Hex("#FFD36B"));
  _pp.Soft(Ellipse({90, 330}, 230, 90), Shift(_h, -4, 1.0f, 0.95f));
  _pp.Soft(Ellipse({380, 320}, 200, 70), Shift(_h, 4, 1.05f, 0.98f));
  // A little cactus at the side.
  const Rgba cactus = Hex("#8CC98A");
  _pp.Soft(Capsule({70, 300}, {70, 236}, 13), cactus);
  // Joined by Union before painting, since two Soft calls would draw a dark edge across the elbow.
  _pp.Soft(Union(Capsule({70, 272}, {48, 272}, 7), Capsule({48, 272}, {48, 250}, 7)), cactus);
  _pp.Soft(Union(Capsule({70, 262}, {92, 262}, 7), Capsule({92, 262}, {92, 240}, 7)), cactus);
  // The rise goes in after the dunes and cactus, so it hides what reaches down behind it; the
  // ripples must follow it.
  _pp.Ground(_h, Lighter(_h, 0.35f));
  for (float x : {120.0f, 300.0f}) _pp.Flat(QuadStroke({x - 36, 394}, {x, 384}, {x + 36, 394}, 2.0f), Darker(_h, 0.15f), 0.6f);
}

void Grass(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#D6F0FF"), Hex("#F2FFF0"));
  Cloud(_pp, {110, 90}, 24);
  Cloud(_pp, {330, 130}, 18);
  _pp.Soft(Ellipse({100, 320}, 210, 100), Lighter(_h, 0.15f));
  _pp.Soft(Ellipse({380, 330}, 200, 110), Shift(_h, 8, 1, 0.95f));
  _pp.Ground(_h, Lighter(_h, 0.35f));
  const Rgba petals[] = {palette::WHITE, Hex("#FFC2D9"), Hex("#FFE08A"), Hex("#CDB8FF")};
  const P spots[] = {{70, 370}, {110, 400}, {340, 372}, {380, 398}, {300, 410}, {150, 420}, {60, 300}, {400, 300}};
  // The last two spots lie higher up, at y 300, and get smaller flowers to look farther away.
  for (size_t i = 0; i < 8; ++i) Flower(_pp, spots[i], i < 6 ? 9.0f : 7.0f, petals[i % 4]);
}

void Ground(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#F6E2CC"), Hex("#FCF2E6"));
  _pp.Soft(RoundPolygon({{10, 320}, {30, 170}, {120, 150}, {150, 320}}, 10), Shift(_h, 0, 1, 0.92f));
  _pp.Soft(RoundPolygon({{300, 320}, {320, 200}, {400, 186}, {440, 320}}, 10), Shift(_h, -6, 1, 0.97f));
  _pp.Flat(Capsule({40, 210}, {110, 204}, 2.5f), Darker(_h, 0.2f), 0.5f);
  _pp.Flat(Capsule({330, 240}, {400, 236}, 2.5f), Darker(_h, 0.2f), 0.5f);
  _pp.Ground(_h, Lighter(_h, 0.3f));
  const P rocks[] = {{70, 372}, {100, 396}, {360, 380}, {330, 404}, {392, 352}};
  for (size_t i = 0; i < 5; ++i) {
    // The radius runs 10, 14, 18, 10, 14 and the tilt grows by 17 degrees a rock, so no two look
    // the same.
    const float r = 10.0f + 4.0f * static_cast<float>(i % 3);
    _pp.Soft(Ellipse(rocks[i], r * 1.3f, r, static_cast<float>(i) * 17.0f), Hex("#B8AEA6"));
  }
}

void DarkWoods(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#5E6F8C"), Hex("#A9C2B4"));
  // A crescent moon.
  _pp.Glow(Circle({320, 92}, 34), Hex("#FFF6D0"), 30, 0.5f);
  // The cut-out disc sits 12 to the right and 8 above the moon's centre, which leaves a crescent
  // thickest at the lower left.
  _pp.Soft(Subtract(Circle({320, 92}, 26), Circle({332, 84}, 22)), Hex("#FFF1B8"));
  // The first row names the tuple type and the rows after it take it over.
  for (const auto& [x, y, h] :
       {std::tuple{40.0f, 320.0f, 190.0f}, {110.0f, 318.0f, 150.0f}, {340.0f, 316.0f, 170.0f}, {404.0f, 322.0f, 200.0f}}) {
    Pine(_pp, {x, y}, h, Shift(_h, 0, 1, 1.1f));
  }
  _pp.Ground(Shift(_h, 0, 1, 1.3f), Lighter(_h, 0.45f));
  // Fireflies.
  for (const P f : {P{150, 200}, P{290, 240}, P{80, 260}, P{370, 200}, P{220, 130}}) {
    _pp.Glow(Circle(f, 6), Hex("#FFF59A"), 12, 0.9f);
    _pp.Flat(Circle(f, 2.5f), Hex("#FFFBE0"));
  }
}

void Volcano(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#FFC9BA"), Hex("#FFEBDD"));
  for (const auto& [c, r] : {std::pair{P{250, 70}, 26.0f}, {P{280, 50}, 20.0f}, {P{222, 52}, 18.0f}})
    _pp.Soft(Circle(c, r), Hex("#E8D6DA"));
  const Shape cone = RoundPolygon({{60, 330}, {190, 112}, {262, 112}, {390, 330}}, 14);
  _pp.Soft(cone, Hex("#B56C63"));
  // The crater is 72 wide like the cone's flat top and spans y 106 to 126; the lava streams start
  // at 120, inside it, so no gap shows.
  _pp.Flat(RoundRect({226, 116}, 36, 10, 8), Hex("#FF9B4A"));
  const Rgba lava = Hex("#FFB347");
  _pp.Glow(Capsule({212, 120}, {196, 190}, 5), Hex("#FFE0A0"), 8, 0.8f);
  _pp.Flat(Union({Capsule({212, 120}, {200, 168}, 6), Capsule({200, 168}, {206, 206}, 5), Capsule({244, 120}, {258, 160}, 5)}),
           lava);
  _pp.Ground(_h, Lighter(_h, 0.3f));
  for (const auto& [a, b] : {std::pair{P{50, 380}, P{100, 400}}, {P{340, 390}, P{396, 372}}}) {
    _pp.Glow(Capsule(a, b, 4), Hex("#FFE08A"), 8, 0.9f);
    _pp.Flat(Capsule(a, b, 2.5f), Hex("#FFD36B"));
  }
}

void Factory(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#D8E0EA"), Hex("#F2F5F8"));
  _pp.Soft(Gear({84, 96}, 40, 14, 10, 8), Shift(_h, 0, 1, 1.08f));
  _pp.Flat(Circle({84, 96}, 14), Darker(_h, 0.2f));
  const Rgba wall = Shift(_h, 0, 1, 1.05f);
  _pp.Soft(RoundRect({80, 270}, 70, 70, 8), wall);
  _pp.Soft(RoundRect({370, 260}, 64, 84, 8), wall);
  for (const auto& [x, top] : {std::pair{60.0f, 150.0f}, {392.0f, 120.0f}}) {
    _pp.Soft(RoundRect({x, top + 50}, 14, 56, 4), Darker(wall, 0.1f));
    // Puffs climb 22 and drift 10 to the right each time while their radius grows from 12 to 18.
    // With top 150 the first reaches down to 148, past the chimney's upper edge at 144, so the
    // smoke joins the chimney.
    for (int i = 0; i < 3; ++i)
      _pp.Soft(Circle({x + 10.0f * static_cast<float>(i), top - 14.0f - 22.0f * static_cast<float>(i)},
                      12.0f + 3.0f * static_cast<float>(i)),
               Hex("#EEF1F5"));
  }
  for (int i = 0; i < 3; ++i) {
    _pp.Flat(RoundRect({56.0f + 24.0f * static_cast<float>(i), 250}, 7, 10, 2), Hex("#FFE9A6"));
    _pp.Flat(RoundRect({350.0f + 20.0f * static_cast<float>(i), 230}, 6, 9, 2), Hex("#FFE9A6"));
  }
  _pp.Ground(Shift(_h, 0, 1, 1.02f), Lighter(_h, 0.4f));
  for (float x : {60.0f, 120.0f, 320.0f, 380.0f}) _pp.Flat(Circle({x, 400}, 4), Darker(_h, 0.25f));
}

void Sky(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#9ED6FF"), Hex("#E8F7FF"));
  _pp.Glow(Circle({340, 80}, 40), Hex("#FFF8D8"), 40, 0.9f);
  Cloud(_pp, {90, 120}, 28);
  Cloud(_pp, {340, 190}, 22, 0.9f);
  Cloud(_pp, {150, 230}, 16, 0.8f);
  // A cloud to stand on.
  const float g = PanelGroundY();
  // Takes the place of PanelPainter's Ground, so it is built from the same feet line, with the
  // lighter patch again centred 4 below it.
  const Shape platform = Union({Ellipse({MID, g + 40}, 190, 56), Circle({MID - 130, g + 10}, 44), Circle({MID + 130, g + 12}, 46),
                                Circle({MID - 60, g - 4}, 46), Circle({MID + 60, g - 2}, 48)});
  _pp.Flat(Grow(platform, 3), Shift(_h, 0, 1, 0.9f));
  _pp.Flat(platform, Brush::Linear({MID, g - 50}, palette::WHITE, {MID, g + 90}, Hex("#DCEFFF")));
  _pp.Flat(Ellipse({MID, g + 4}, 140, 26), Hex("#EAF6FF"), 0.9f);
  for (const P s : {P{60, 60}, P{240, 50}, P{400, 130}}) _pp.Flat(Star(s, 7, 2.5f, 4), palette::WHITE, 0.9f);
}

void PowerPlant(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#FFF0B3"), Hex("#FFFBE8"));
  const Rgba steel = Hex("#8C93A8");
  Pylon(_pp, {70, 320}, 220, steel);
  Pylon(_pp, {372, 320}, 190, steel);
  // The wires end about where Pylon puts its lower crossarms: 0.62 of 220 above 320 is y 183.6,
  // and 202.2 for the right one. Moving or resizing a pylon means changing these numbers too.
  _pp.Flat(QuadStroke({70 - 48, 186}, {220, 250}, {372 - 42, 200}, 1.6f), Darker(steel, 0.2f));
  _pp.Flat(QuadStroke({70 + 48, 186}, {220, 240}, {372 + 42, 200}, 1.6f), Darker(steel, 0.2f));
  LightningSign(_pp, {220, 110}, 60);
  LightningSign(_pp, {150, 200}, 30);
  LightningSign(_pp, {300, 140}, 34);
  _pp.Ground(Shift(_h, -8, 0.8f, 0.9f), Lighter(_h, 0.4f));
}

void Swamp(PanelPainter& _pp, Rgba _h) {
  _pp.Sky(Hex("#CFE3CC"), Hex("#EEF6E6"));
  _pp.Glow(Ellipse({140, 200}, 140, 16), palette::WHITE, 18, 0.6f);
  _pp.Glow(Ellipse({320, 250}, 120, 14), palette::WHITE, 18, 0.6f);
  const Rgba water = Hex("#9CCFC4");
  _pp.Flat(RoundRect({MID, 360}, 240, 90, 0), Brush::Linear({MID, 300}, Lighter(water, 0.2f), {MID, 440}, water));
  for (const auto& [x, h] : {std::pair{40.0f, 150.0f}, {62.0f, 120.0f}, {382.0f, 140.0f}, {404.0f, 170.0f}}) {
    _pp.Flat(Capsule({x, 330}, {x + 4, 330 - h}, 3), Hex("#6E8F5A"));
    _pp.Soft(Capsule({x + 3, 330 - h + 10}, {x + 4, 330 - h + 38}, 7), Hex("#9B6E4F"));
  }
  const Shape island = Ellipse({MID, PanelGroundY() + 40}, 180, 58);
  _pp.Soft(island, _h);
  _pp.Flat(Ellipse({MID, PanelGroundY() + 4}, 140, 28), Lighter(_h, 0.35f), 0.8f);
  for (const auto& [c, r] : {std::pair{P{56, 410}, 22.0f}, {P{390, 404}, 20.0f}, {P{110, 430}, 14.0f}}) {
    // The triangle from the centre to the right edge cuts the notch out of the leaf.
    _pp.Soft(Subtract(Ellipse(c, r, r * 0.45f), Polygon({c, {c.x + r, c.y - r * 0.3f}, {c.x + r, c.y + r * 0.1f}})),
             Hex("#8CCB78"));
  }
  Flower(_pp, {380, 396}, 6, Hex("#FFC7E0"));
}

}  // namespace

// The model square is centred in the panel, so the feet line is the margin above it plus FEET_Y
// inside it. The grounds follow this value, while scenery at fixed coordinates does not.
float PanelGroundY() noexcept { return (S - MODEL_SIZE) * 0.5f + FEET_Y; }

Canvas MakePanel(int _type) {
  Canvas canvas(PANEL_SIZE, PANEL_SIZE);
  PanelPainter pp(canvas);
  const Rgba h = HabitatColour(_type);
  switch (_type) {
    case 1:
      Sand(pp, h);
      break;
    case 2:
      Grass(pp, h);
      break;
    case 3:
      Ground(pp, h);
      break;
    case 4:
      DarkWoods(pp, h);
      break;
    case 5:
      Volcano(pp, h);
      break;
    case 6:
      Factory(pp, h);
      break;
    case 7:
      Sky(pp, h);
      break;
    case 8:
      PowerPlant(pp, h);
      break;
    // Takes type 9 and also every type outside 1 to 9, which then gets a swamp in HabitatColour's
    // neutral colour.
    default:
      Swamp(pp, h);
      break;
  }
  pp.Rim(h);
  return canvas;
}

}  // namespace artgen
