// Index:
//   [sprites]   the effect atlas: glows, rings, rays, sparkles, stars, badges, nuts
//   [effects]   one function per effect template
//   [eggs]      the three star-shop eggs
#include "art/effects.h"

#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <utility>

#include "art/look.h"

namespace artgen {
namespace {

// ============================================================ [sprites]

Canvas Sprite(int _w, int _h, const std::function<void(Painter&)>& _draw) {
  // The callback runs to its end before the canvas is returned, so a caller's lambda may capture
  // its own locals by reference, as the nut bits do.
  Canvas c(_w, _h);
  Painter p(c);
  _draw(p);
  return c;
}

// All sizes are fractions of _r, so the nut scales as one piece. With the radius of 26 used for
// the sprite, the body's bottom is at 32 + 1.05 * 26 = 59.3, inside the 64-pixel canvas.
void DrawNut(Painter& _p, P _c, float _r) {
  const Rgba nut = palette::NUTS;
  const Shape body = Egg({_c.x, _c.y + _r * 0.25f}, _r * 0.72f, _r * 0.8f);
  DrawPart(_p, body, Lighter(nut, 0.1f), {.outline = 2.4f, .topLight = 0.3f});
  // The ellipse gives the cap its dome and the square-cornered rectangle cuts it flat. The ellipse
  // spans -0.7 to 0.3 of _r about the centre and the rectangle -0.92 to -0.08, so the cap keeps
  // the part from -0.7 to -0.08. It is painted after the body to cover the body's top.
  const Shape cap =
      Intersect(Ellipse({_c.x, _c.y - _r * 0.2f}, _r * 0.86f, _r * 0.5f), RoundRect({_c.x, _c.y - _r * 0.5f}, _r, _r * 0.42f, 0));
  DrawPart(_p, cap, Darker(nut, 0.25f), {.outline = 2.4f, .shade = false, .topLight = 0.2f});
  // Five slanted scores at -0.6 to 0.6 of _r, each leaning 0.15 of _r to the right on its way
  // down.
  for (int i = -2; i <= 2; ++i) {
    DrawMarking(_p,
                Capsule({_c.x + static_cast<float>(i) * _r * 0.3f, _c.y - _r * 0.62f},
                        {_c.x + static_cast<float>(i) * _r * 0.3f + _r * 0.15f, _c.y - _r * 0.16f}, 1.1f),
                cap, Darker(nut, 0.45f), 0.6f);
  }
  // The stem starts right at the cap's top edge, 0.7 of _r above the centre, and goes on last so
  // that its foot covers the cap's outline.
  _p.Fill(Capsule({_c.x, _c.y - _r * 0.7f}, {_c.x + _r * 0.12f, _c.y - _r * 0.95f}, _r * 0.09f), Darker(nut, 0.5f));
}

// Draws the mark from a hook and a dot, each painted twice: a slightly larger dark shape first,
// then the coloured one over it, which leaves a thin rim.
void DrawQuestion(Painter& _p, P _c, float _s, Rgba _colour) {
  const float w = _s * 0.085f;
  // Turns coordinates given in units of _s about the centre into canvas pixels; negative y is up.
  const auto at = [&](float _x, float _y) { return P{_c.x + _x * _s, _c.y + _y * _s}; };
  // The second curve starts at (0.2, -0.2), exactly where the first ends. Move that point in both
  // or the hook breaks in two.
  const Shape hook = Union(CubicStroke(at(-0.2f, -0.16f), at(-0.2f, -0.44f), at(0.21f, -0.44f), at(0.2f, -0.2f), w),
                           CubicStroke(at(0.2f, -0.2f), at(0.19f, -0.04f), at(0.0f, -0.06f), at(0.0f, 0.12f), w));
  _p.Fill(Grow(hook, _s * 0.02f), Darker(_colour, 0.25f));
  _p.Fill(hook, _colour);
  _p.Fill(Circle(at(0.0f, 0.31f), w * 1.2f + _s * 0.02f), Darker(_colour, 0.25f));
  _p.Fill(Circle(at(0.0f, 0.31f), w * 1.2f), _colour);
}

}  // namespace

// The names given here are the keys by which the templates below ask for their images, so a rename
// has to be made in both places. Glows, rings and rays are drawn white or nearly so, which lets
// one sprite serve several effects: the soft glow is used with pink in the aura and with pale
// yellow in the level-up.
std::vector<NamedImage> MakeEffectSprites() {
  std::vector<NamedImage> out;
  out.push_back({"soft_glow", Sprite(256, 256, [](Painter& _p) {
                   DrawGlow(_p, Circle({128, 128}, 60), WithAlpha(palette::WHITE, 0.85f), 120);
                   DrawGlow(_p, Circle({128, 128}, 30), palette::WHITE, 50);
                 })});
  out.push_back({"flash", Sprite(256, 256, [](Painter& _p) {
                   DrawGlow(_p, Circle({128, 128}, 90), palette::WHITE, 70);
                   _p.Fill(Circle({128, 128}, 70), palette::WHITE, {.soft = 20});
                 })});
  out.push_back({"aura_ring", Sprite(256, 256, [](Painter& _p) {
                   DrawGlow(_p, Ring({128, 128}, 104, 6), WithAlpha(palette::WHITE, 0.9f), 22);
                   _p.Fill(Ring({128, 128}, 104, 2.5f), palette::WHITE);
                 })});
  out.push_back({"rays", Sprite(512, 512, [](Painter& _p) {
                   const P c{256, 256};
                   // Twelve rays 30 degrees apart, wide and narrow by turns. At the outer end they
                   // reach 7 and 4.5 degrees to each side, leaving gaps of 30 - 11.5 = 18.5
                   // degrees. At radius 20 the angles double, and 30 - 23 = 7 degrees still keep
                   // neighbouring wedges apart before softening.
                   for (int i = 0; i < 12; ++i) {
                     const float a = 30.0f * static_cast<float>(i);
                     const float spread = i % 2 == 0 ? 7.0f : 4.5f;
                     const Shape wedge = Polygon({Polar(c, 20, a - spread * 2), Polar(c, 250, a - spread),
                                                  Polar(c, 250, a + spread), Polar(c, 20, a + spread * 2)});
                     // The brush reaches zero alpha at radius 250, the same radius as the wedge's
                     // outer corners, so the cut ends do not show as hard edges.
                     _p.Fill(wedge, Brush::Radial(c, 250, WithAlpha(palette::WHITE, 0.95f), WithAlpha(palette::WHITE, 0.0f)),
                             {.soft = 6});
                   }
                 })});
  out.push_back({"sparkle", Sprite(64, 64, [](Painter& _p) { DrawSparkle(_p, {32, 32}, 28, Hex("#FFF3B0")); })});
  out.push_back({"star", Sprite(64, 64, [](Painter& _p) { DrawStar(_p, {32, 34}, 28, palette::STAR); })});
  out.push_back(
      {"max_badge", Sprite(184, 76, [](Painter& _p) {
         // The side factor mirrors one ribbon tail about x = 92. The tails come before the plate,
         // whose half-width of 66 covers their upper inner corners at 62. Their tips at 88 leave 4
         // pixels to the canvas edge for the outline.
         for (float side : {-1.0f, 1.0f}) {
           const Shape tail = RoundPolygon(
               {{92 + side * 62, 30}, {92 + side * 88, 34}, {92 + side * 78, 48}, {92 + side * 88, 62}, {92 + side * 58, 60}}, 3);
           DrawPart(_p, tail, Hex("#FF9CC2"), {.outline = 2.6f, .highlight = false, .shade = false});
         }
         DrawPart(_p, RoundRect({92, 38}, 66, 28, 26), palette::STAR, {.outline = 3.0f, .topLight = 0.45f, .outlineDark = 0.4f});
       })});
  out.push_back({"hatena", Sprite(112, 120, [](Painter& _p) {
                   // The circle and its small pointed tail are blended into one shape before
                   // painting, so a single outline runs round both.
                   const Shape bubble = SmoothUnion(Circle({56, 54}, 46), RoundPolygon({{40, 92}, {60, 96}, {34, 114}}, 3), 6);
                   DrawPart(_p, bubble, palette::WHITE,
                            {.outline = 3.0f, .highlight = false, .topLight = 0.0f, .outlineDark = 0.25f});
                   // Centred on the circle, not on the canvas, because the tail takes up the space
                   // below.
                   DrawQuestion(_p, {56, 54}, 80, palette::PRIMARY);
                 })});
  out.push_back({"banner", Sprite(364, 88, [](Painter& _p) {
                   // Built like the badge: mirrored tails first, then the plate over their inner
                   // ends. The plate covers x = 32 to 332 and the tails start at 182 - 140 = 42 on
                   // the left, so 10 pixels are tucked under it there.
                   for (float side : {-1.0f, 1.0f}) {
                     const Shape tail = RoundPolygon({{182 + side * 140, 30},
                                                      {182 + side * 178, 32},
                                                      {182 + side * 164, 50},
                                                      {182 + side * 178, 70},
                                                      {182 + side * 136, 66}},
                                                     3);
                     DrawPart(_p, tail, palette::BUTTON_PRESSED, {.outline = 2.6f, .highlight = false, .shade = false});
                   }
                   DrawPart(_p, RoundRect({182, 44}, 150, 34, 30), palette::PRIMARY,
                            {.outline = 3.0f, .topLight = 0.35f, .outlineDark = 0.4f});
                 })});
  out.push_back({"frame_shine", Sprite(440, 440, [](Painter& _p) {
                   // The frame is inset by 16 pixels (220 - 204) to give the glow room to fade
                   // before the canvas ends. The thin white line below follows the same rounded
                   // square, so change both together.
                   const Shape ring = Outline(RoundRect({220, 220}, 204, 204, 56), 10);
                   DrawGlow(_p, ring, WithAlpha(Hex("#FFF6C8"), 0.9f), 26);
                   _p.Fill(Outline(RoundRect({220, 220}, 204, 204, 56), 3), palette::WHITE);
                 })});
  out.push_back({"nut", Sprite(60, 64, [](Painter& _p) { DrawNut(_p, {30, 32}, 26); })});
  const Rgba shell = palette::NUTS;
  // Corner points of three uneven chips, in pixels of the 34 x 32 canvas below.
  const std::vector<std::vector<P>> bits = {
      {{6, 10}, {26, 4}, {30, 22}, {12, 28}}, {{4, 8}, {22, 4}, {18, 24}}, {{8, 4}, {28, 10}, {24, 26}, {6, 22}}};
  for (size_t i = 0; i < bits.size(); ++i) {
    // Numbered from 1, as the fragment effect expects. The second chip takes the darker shade of
    // the nut's cap and the other two the lighter shade of its body, so the pieces look broken
    // from the same nut.
    out.push_back({"nut_bit" + std::to_string(i + 1), Sprite(34, 32, [&](Painter& _p) {
                     DrawPart(_p, RoundPolygon(bits[i], 2.5f), i == 1 ? Darker(shell, 0.25f) : Lighter(shell, 0.1f),
                              {.outline = 2.2f, .shade = false, .topLight = 0.3f});
                   })});
  }
  return out;
}

// ============================================================ [effects]

namespace {

using Size = std::array<double, 2>;

// The atlas name is wrapped in a list of one: each template here draws on a single atlas.
Json Template(const std::string& _atlas, Json _object) { return {{"atlases", {_atlas}}, {"object", std::move(_object)}}; }

// An image that fades and plays `_clip` by itself.
Json Animated(const std::string& _name, std::array<double, 2> _pos, Size _size, const std::string& _sprite, const Clip& _clip,
              const std::optional<std::string>& _colour = std::nullopt, double _restAlpha = 0.0) {
  // The clip's own name is handed over as the one to play, so the two cannot drift apart. The
  // resting alpha defaults to 0, which suits clips that fade in from nothing; the breathing glows
  // pass a value from the middle of their range instead.
  return Object(_name, _pos, _size,
                Json::array({ImageComponent(_sprite, _colour), FadeGroup(_restAlpha), AnimationComponent({_clip}, _clip.name)}));
}

// The last key is at 0.7 seconds in a 1.4-second loop, so the sparkle is dark for half of each
// round. Callers pass different delays, all shorter than the loop, to keep a group of sparkles
// from blinking together.
Clip Twinkle(double _delay, std::string _name = "twinkle") {
  const Clip base{.name = "twinkle",
                  .length = 1.4,
                  .loop = true,
                  .scale = {{0, {0.2, 0.2}}, {0.35, {1.1, 1.1}}, {0.7, {0.2, 0.2}}},
                  .rotation = {{0, {0}}, {0.7, {90}}},
                  .alpha = {{0, {0}}, {0.35, {1}}, {0.7, {0}}}};
  // Looping clips in these effects are shifted with Delayed, and clips that play once with Later.
  return base.Delayed(_delay, std::move(_name));
}

// A sparkle that pops once, `_delay` seconds in.
Clip Pop(double _delay, std::array<double, 2> _drift) {
  // Fades in by 0.15 seconds, holds until 0.5 and is gone at 0.8. The clip does not loop and its
  // last alpha is 0, so a spent sparkle leaves nothing on screen.
  const Clip base{.name = "pop",
                  .length = 0.8,
                  .scale = {{0, {0.2, 0.2}}, {0.25, {1.2, 1.2}}, {0.8, {0.4, 0.4}}},
                  .offset = {{0, {0, 0}}, {0.8, _drift}},
                  .rotation = {{0, {0}}, {0.8, {120}}},
                  .alpha = {{0, {0}}, {0.15, {1}}, {0.5, {1}}, {0.8, {0}}}};
  return base.Later(_delay, "pop");
}

ResourceTemplate Aura() {
  // The first and last keys are equal in both tracks, so the loop has no visible seam.
  const Clip pulse{.name = "pulse",
                   .length = 2.0,
                   .loop = true,
                   .scale = {{0, {0.92, 0.92}}, {1.0, {1.06, 1.06}}, {2.0, {0.92, 0.92}}},
                   .alpha = {{0, {0.45}}, {1.0, {0.85}}, {2.0, {0.45}}}};
  // The scale jumps from 1.25 back to 0.7 when the loop restarts. Alpha is 0 at both ends to hide
  // that jump; keep it so if the keys change.
  const Clip spread{.name = "spread",
                    .length = 2.0,
                    .loop = true,
                    .scale = {{0, {0.7, 0.7}}, {2.0, {1.25, 1.25}}},
                    .alpha = {{0, {0}}, {0.4, {0.9}}, {2.0, {0}}}};
  // Both rings play the same clip, the second shifted by 1.0 of its 2.0 seconds, so a new ring
  // swells while the other fades.
  Json children = Json::array({Animated("Glow", {0, 0}, {300, 300}, "soft_glow", pulse, "#FFD6EC", 0.6),
                               Animated("Ring1", {0, 0}, {280, 280}, "aura_ring", spread, "#E4D6FF"),
                               Animated("Ring2", {0, 0}, {280, 280}, "aura_ring", spread.Delayed(1.0, "spread"), "#FFE3F1")});
  return {"prefab/effect/FX_Aura",
          Template(EFFECT_ATLAS, Object("FX_Aura", {0, 0}, {320, 320}, Json::array(), std::move(children)))};
}

ResourceTemplate LevelMax() {
  // Has the same 1.6-second length as the glow below, with both peaking at 0.8, so the badge rises
  // and grows as the light behind it brightens.
  const Clip bob{.name = "bob",
                 .length = 1.6,
                 .loop = true,
                 .scale = {{0, {1, 1}}, {0.8, {1.05, 1.05}}, {1.6, {1, 1}}},
                 .offset = {{0, {0, 0}}, {0.8, {0, -6}}, {1.6, {0, 0}}}};
  // The label is a child of the badge and so moves and scales with it, without a clip of its own.
  Json badge = Object("Badge", {0, 0}, {184, 76}, Json::array({ImageComponent("max_badge"), AnimationComponent({bob}, "bob")}),
                      Json::array({Object("Label", {0, -1}, {140, 44}, Json::array({TextComponent("MAX", 30, "#8A5A12")}))}));
  // The glow behind breathes while the sparkles twinkle.
  const Clip glow{.name = "glow", .length = 1.6, .loop = true, .alpha = {{0, {0.4}}, {0.8, {0.8}}, {1.6, {0.4}}}};
  // Order matters: the glow comes first so that it lies behind the badge, and the sparkles come
  // after it to lie on top. Their 1.4-second loop differs from the badge's 1.6, so the pattern
  // keeps shifting.
  Json children = Json::array({Animated("Glow", {0, 0}, {240, 160}, "soft_glow", glow, "#FFF0B8", 0.5), std::move(badge),
                               Animated("S1", {-84, -30}, {30, 30}, "sparkle", Twinkle(0.0)),
                               Animated("S2", {86, -24}, {24, 24}, "sparkle", Twinkle(0.5)),
                               Animated("S3", {70, 34}, {20, 20}, "sparkle", Twinkle(0.9))});
  // Up in the panel's corner, clear of the face of even the tallest species.
  return {"prefab/effect/FX_LevelMAX",
          Template(EFFECT_ATLAS, Object("FX_LevelMAX", {100, -150}, {200, 120}, Json::array(), std::move(children)))};
}

ResourceTemplate Hatena() {
  // The tilt swings to -6 degrees on the way up and to 6 on the way down, and is level at the top
  // and bottom of the bob. Both tracks end where they began, so the loop joins smoothly.
  const Clip bob{.name = "bob",
                 .length = 1.2,
                 .loop = true,
                 .offset = {{0, {0, 0}}, {0.6, {0, -10}}, {1.2, {0, 0}}},
                 .rotation = {{0, {0}}, {0.3, {-6}}, {0.6, {0}}, {0.9, {6}}, {1.2, {0}}}};
  Json children = Json::array(
      {Object("Bubble", {0, 0}, {112, 120}, Json::array({ImageComponent("hatena"), AnimationComponent({bob}, "bob")}))});
  return {"prefab/effect/FX_Hatena",
          Template(EFFECT_ATLAS, Object("FX_Hatena", {0, 0}, {120, 140}, Json::array(), std::move(children)))};
}

ResourceTemplate LevelUp() {
  // Springs up from 30 below to 10 above in the first 0.4 seconds, overshooting in scale, then
  // drifts slowly to 44 above. It fades only from 1.3 seconds on, which leaves the text about a
  // second at full strength.
  const Clip rise{.name = "rise",
                  .length = 1.8,
                  .scale = {{0, {0.6, 0.6}}, {0.25, {1.1, 1.1}}, {0.4, {1, 1}}},
                  .offset = {{0, {0, 30}}, {0.4, {0, -10}}, {1.8, {0, -44}}},
                  .alpha = {{0, {0}}, {0.2, {1}}, {1.3, {1}}, {1.8, {0}}}};
  // The fade and the clip sit on an empty parent, so the banner and its text move and vanish as
  // one.
  Json banner =
      Object("Rise", {0, 0}, {364, 88}, Json::array({FadeGroup(0.0), AnimationComponent({rise}, "rise")}),
             Json::array({Object("Banner", {0, 0}, {364, 88}, Json::array({ImageComponent("banner")})),
                          Object("Label", {0, -2}, {320, 60}, Json::array({TextComponent("LEVEL UP!", 40, "#FFFFFF")}))}));
  Json children = Json::array({Animated("Glow", {0, 0}, {420, 220}, "soft_glow",
                                        {.name = "flash",
                                         .length = 1.8,
                                         .scale = {{0, {0.5, 0.5}}, {0.3, {1.1, 1.1}}},
                                         .alpha = {{0, {0}}, {0.2, {0.9}}, {1.8, {0}}}},
                                        "#FFF0B8"),
                               std::move(banner)});
  const std::array<double, 2> spots[] = {{-170, -40}, {160, -50}, {-120, 50}, {140, 46}, {0, -70}};
  // The count must match the number of spots. Sparkles start 0.15 seconds apart; the last starts
  // at 0.6 and ends at 1.4, before the banner is gone at 1.8.
  for (int i = 0; i < 5; ++i) {
    // The drift takes a fifth of the spot's own x, so sparkles move outwards as they rise: the
    // first goes 34 to the left, and the middle one straight up.
    children.push_back(
        Animated("S" + std::to_string(i + 1), spots[i], {34, 34}, "sparkle", Pop(0.15 * i, {spots[i][0] * 0.2, -40.0})));
  }
  return {"prefab/effect/FX_LevelUP",
          Template(EFFECT_ATLAS, Object("FX_LevelUP", {0, 0}, {400, 240}, Json::array(), std::move(children)))};
}

ResourceTemplate FrameEvo() {
  const Clip flash{.name = "flash",
                   .length = 1.2,
                   .scale = {{0, {0.95, 0.95}}, {1.2, {1.12, 1.12}}},
                   .alpha = {{0, {0}}, {0.15, {1}}, {1.2, {0}}}};
  const Clip spin{.name = "spin",
                  .length = 1.2,
                  .scale = {{0, {0.6, 0.6}}, {1.2, {1.2, 1.2}}},
                  .rotation = {{0, {0}}, {1.2, {40}}},
                  .alpha = {{0, {0}}, {0.2, {0.8}}, {1.2, {0}}}};
  // The rays are larger than the 440 frame, so they reach out past its edges, and they come first
  // to stay behind the shine.
  Json children = Json::array({Animated("Rays", {0, 0}, {520, 520}, "rays", spin, "#FFF4C8"),
                               Animated("Shine", {0, 0}, {440, 440}, "frame_shine", flash)});
  // Listed clockwise from the upper left, so the 0.1-second steps send the sparkles round the
  // frame. The last ends at 0.3 + 0.8 = 1.1 seconds, within the 1.2 of the flash.
  const std::array<double, 2> corners[] = {{-190, -190}, {190, -190}, {190, 190}, {-190, 190}};
  for (int i = 0; i < 4; ++i)
    children.push_back(Animated("S" + std::to_string(i + 1), corners[i], {44, 44}, "sparkle", Pop(0.1 * i, {0, -20})));
  return {"prefab/effect/FX_FrameEvo",
          Template(EFFECT_ATLAS, Object("FX_FrameEvo", {0, 0}, {440, 440}, Json::array(), std::move(children)))};
}

ResourceTemplate GetStar() {
  Json children = Json::array({Animated("Glow", {0, 0}, {200, 200}, "soft_glow",
                                        {.name = "flash",
                                         .length = 1.2,
                                         .scale = {{0, {0.4, 0.4}}, {0.25, {1.2, 1.2}}},
                                         .alpha = {{0, {0}}, {0.1, {0.9}}, {0.8, {0}}}},
                                        "#FFF0B8")});
  for (int i = 0; i < 6; ++i) {
    // Up and outwards, a fan of stars that slow down and fade.
    const double a = (-150.0 + 24.0 * i) * std::numbers::pi / 180.0;
    // The angles run from -150 to -30 degrees, evenly about straight up, since negative y is up.
    // The extra -30 lifts the whole fan: the first star ends near (-95, -85).
    const std::array<double, 2> far{std::cos(a) * 110.0, std::sin(a) * 110.0 - 30.0};
    // Three quarters of the way is covered in the first 0.35 seconds and the rest takes 0.85,
    // which gives the slowing down. Neighbours spin in opposite directions.
    const Clip burst{.name = "burst",
                     .length = 1.2,
                     .scale = {{0, {0.4, 0.4}}, {0.2, {1.1, 1.1}}, {1.2, {0.8, 0.8}}},
                     .offset = {{0, {0, 0}}, {0.35, {far[0] * 0.75, far[1] * 0.75}}, {1.2, far}},
                     .rotation = {{0, {0}}, {1.2, {i % 2 == 0 ? 180.0 : -180.0}}},
                     .alpha = {{0, {1}}, {0.75, {1}}, {1.2, {0}}}};
    // The first and fourth stars are larger. Starts are 0.04 seconds apart, so the last star
    // finishes at 0.2 + 1.2 = 1.4 seconds.
    children.push_back(Animated("Star" + std::to_string(i + 1), {0, 0}, {i % 3 == 0 ? 52.0 : 40.0, i % 3 == 0 ? 52.0 : 40.0},
                                "star", burst.Later(0.04 * i, "burst")));
  }
  return {"prefab/effect/FX_GetStar",
          Template(EFFECT_ATLAS, Object("FX_GetStar", {0, 0}, {240, 240}, Json::array(), std::move(children)))};
}

ResourceTemplate Evolution() {
  // The rays, glow and flashes share this length, so they stay in step with each other each time
  // the loop restarts.
  constexpr double LENGTH = 8.0;
  // Builds up for 7.5 seconds, then scale and alpha fall back to their starting values in the last
  // half second, ready for the next round.
  const Clip spin{.name = "spin",
                  .length = LENGTH,
                  .loop = true,
                  .scale = {{0, {0.8, 0.8}}, {7.5, {1.3, 1.3}}, {8.0, {0.8, 0.8}}},
                  .rotation = {{0, {0}}, {8.0, {90}}},
                  .alpha = {{0, {0.2}}, {6.0, {0.9}}, {7.5, {1}}, {8.0, {0.2}}}};
  const Clip grow{.name = "grow",
                  .length = LENGTH,
                  .loop = true,
                  .scale = {{0, {0.4, 0.4}}, {7.6, {2.2, 2.2}}, {8.0, {0.4, 0.4}}},
                  .alpha = {{0, {0.6}}, {7.0, {1}}, {8.0, {0.6}}}};
  Json children = Json::array({Animated("Rays", {0, 0}, {700, 700}, "rays", spin, "#FFF4D6"),
                               Animated("Glow", {0, 0}, {400, 400}, "soft_glow", grow, "#FFF8E8")});
  // The times at which the flashes begin. The last coincides with the moment the rays are largest
  // and brightest.
  const double flashes[] = {2.5, 5.0, 7.5};
  for (int i = 0; i < 3; ++i) {
    const double t = flashes[i];
    // Each flash runs for the whole loop and is invisible except around its time t, from t - 0.1
    // to t + 0.45. The last is dark again at 7.95 seconds; a later t would push keys past the
    // 8-second end.
    const Clip flash{.name = "flash",
                     .length = LENGTH,
                     .loop = true,
                     .scale = {{0, {0.6, 0.6}}, {t - 0.1, {0.6, 0.6}}, {t + 0.4, {1.4, 1.4}}},
                     .alpha = {{0, {0}}, {t - 0.1, {0}}, {t + 0.05, {1}}, {t + 0.45, {0}}}};
    children.push_back(Animated("Flash" + std::to_string(i + 1), {0, 0}, {720, 720}, "flash", flash));
  }
  const std::array<double, 2> spots[] = {{-200, -160}, {210, -120}, {-150, 170}, {180, 200}, {0, -250}, {-260, 20}};
  // Six different delays, from 0 to 1.15 seconds, all within the 1.4-second twinkle.
  for (int i = 0; i < 6; ++i)
    children.push_back(Animated("S" + std::to_string(i + 1), spots[i], {40, 40}, "sparkle", Twinkle(0.23 * i)));
  return {"prefab/effect/FX_Evolution",
          Template(EFFECT_ATLAS, Object("FX_Evolution", {0, 0}, {720, 720}, Json::array(), std::move(children)))};
}

ResourceTemplate NutsFragment() {
  Json children = Json::array();
  for (int i = 0; i < 6; ++i) {
    // Spreads the six bits from -160 to -20 degrees, an arc over the top. The radius is 70 across
    // and 60 up, a slightly flattened burst.
    const double a = (-160.0 + 28.0 * i) * std::numbers::pi / 180.0;
    const double dx = std::cos(a) * 70.0;
    const double dy = std::sin(a) * 60.0;
    // Bits fly out in 0.3 seconds, then fall 70 while still drifting outwards, as if pulled down.
    // The third, at -104 degrees, goes to about (-17, -58) and ends at (-24, 12).
    const Clip scatter{.name = "scatter",
                       .length = 0.9,
                       .offset = {{0, {0, 0}}, {0.3, {dx, dy}}, {0.9, {dx * 1.4, dy + 70.0}}},
                       .rotation = {{0, {0}}, {0.9, {i % 2 == 0 ? 240.0 : -240.0}}},
                       .alpha = {{0, {1}}, {0.6, {1}}, {0.9, {0}}}};
    // The remainder cycles through the three chip sprites twice, giving names 1 to 3.
    children.push_back(Animated("Bit" + std::to_string(i + 1), {0, 0}, {30, 28}, "nut_bit" + std::to_string(i % 3 + 1), scatter));
  }
  return {"prefab/effect/FX_NutsFragment",
          Template(EFFECT_ATLAS, Object("FX_NutsFragment", {0, 0}, {200, 200}, Json::array(), std::move(children)))};
}

ResourceTemplate DropNuts() {
  Json children = Json::array();
  const double xs[] = {-50, 0, 50};
  for (int i = 0; i < 3; ++i) {
    // Added to the nut's own position, so the outer nuts land at -70 and 70, not at -50 and 50.
    // The same x stands in each offset key, which makes them fall straight.
    const double x = xs[i] * 0.4;
    // Drops 200 in 0.45 seconds, then bounces 26 and 6 high. Alpha has no closing key at 0, so
    // unlike the other one-shot effects the nuts remain in view once landed.
    const Clip drop{.name = "drop",
                    .length = 1.0,
                    .offset = {{0, {x, -200}}, {0.45, {x, 0}}, {0.6, {x, -26}}, {0.75, {x, 0}}, {0.85, {x, -6}}, {0.95, {x, 0}}},
                    .rotation = {{0, {i == 1 ? 20.0 : -20.0}}, {0.45, {0}}},
                    .alpha = {{0, {0}}, {0.06, {1}}}};
    children.push_back(Animated("Nut" + std::to_string(i + 1), {xs[i], 100}, {56, 60}, "nut", drop.Later(0.18 * i, "drop")));
  }
  return {"prefab/effect/FX_DropNuts",
          Template(EFFECT_ATLAS, Object("FX_DropNuts", {0, 0}, {200, 300}, Json::array(), std::move(children)))};
}

}  // namespace

// In each template the root object's name repeats the last part of its path; rename both together.
std::vector<ResourceTemplate> MakeEffectTemplates() {
  return {Aura(), LevelMax(), Hatena(), LevelUp(), FrameEvo(), GetStar(), Evolution(), NutsFragment(), DropNuts()};
}

// ============================================================ [eggs]

namespace {

// Colours are kept as hex text and parsed when an egg is drawn.
struct EggLook {
  const char* base;
  const char* pattern;
  const char* extra;
};

// Indexed directly by the egg's kind, so that must be 0, 1 or 2; these become eggs a, b and c.
const EggLook EGGS[] = {{"#FFC6DC", "#FFFFFF", "#C9B4FF"}, {"#C4D4FF", "#FFD45E", "#FFFFFF"}, {"#BFF0D8", "#FFB99A", "#FFFFFF"}};

// Serves both as the sprite's size in pixels and as the egg's size in its template, so the picture
// is shown unscaled. The pattern positions below are absolute pixels for this size and do not
// follow if it changes.
constexpr float EGG_W = 200.0f;
constexpr float EGG_H = 262.0f;

Canvas DrawEggSprite(int _kind) {
  Canvas c(static_cast<int>(EGG_W), static_cast<int>(EGG_H));
  Painter p(c);
  const EggLook& look = EGGS[_kind];
  // Slightly below the middle, at y = 138.9. The egg then spans x from 10 to 190 and y from about
  // 18 to 259.
  const P centre{EGG_W * 0.5f, EGG_H * 0.53f};
  const Shape egg = Egg(centre, EGG_W * 0.45f, EGG_H * 0.46f);
  DrawPart(p, egg, Hex(look.base), {.outline = 3.4f, .topLight = 0.4f, .outlineDark = 0.38f});
  const Rgba pattern = Hex(look.pattern);
  const Rgba extra = Hex(look.extra);
  // The pattern is painted over the finished egg, with the egg passed along as the shape each
  // marking belongs to. The star badge goes on last, over any pattern at the centre.
  switch (_kind) {
    case 0: {
      // A zig-zag band with dots above and below.
      std::vector<P> zig;
      // Eleven points 18 apart run from x = 10 to 190, the egg's full width, so the band has no
      // loose ends inside it.
      for (int i = 0; i <= 10; ++i)
        zig.push_back({10.0f + 18.0f * static_cast<float>(i), centre.y + (i % 2 == 0 ? -12.0f : 12.0f)});
      // The wider, darker stroke goes first; the narrower one on top leaves it showing as a thin
      // edge on both sides.
      DrawMarking(p, Stroke(zig, 9), egg, Darker(pattern, 0.1f));
      DrawMarking(p, Stroke(zig, 6), egg, pattern);
      for (const P d : {P{60, 80}, P{100, 64}, P{140, 84}, P{70, 200}, P{130, 206}, P{100, 226}})
        DrawMarking(p, Circle(d, 8), egg, extra);
      break;
    }
    case 1: {
      // Only the first entry spells out std::pair; the list takes its element type from it, and
      // the bare braces that follow depend on that.
      for (const auto& [at, r] : {std::pair{P{70, 96}, 18.0f},
                                  {P{128, 72}, 12.0f},
                                  {P{136, 150}, 20.0f},
                                  {P{66, 180}, 14.0f},
                                  {P{110, 220}, 12.0f},
                                  {P{40, 132}, 9.0f}}) {
        // A darker star 2.5 larger lies beneath each one as its rim, so it has to be drawn first.
        DrawMarking(p, Grow(Star(at, r + 2.5f, (r + 2.5f) * 0.5f, 5, -90, 2), 0.0f), egg, Darker(pattern, 0.3f));
        DrawMarking(p, Star(at, r, r * 0.5f, 5, -90, 2), egg, pattern);
      }
      for (const P d : {P{100, 118}, P{150, 110}, P{90, 160}, P{150, 196}}) DrawMarking(p, Circle(d, 3.5f), egg, extra);
      break;
    }
    default: {
      // A wavy stripe and soft spots.
      std::vector<P> wave;
      // Twenty-five points from x = 8 to 192.8 reach past both sides of the egg. At 0.7 radians a
      // step they make 16.8 radians, a little over two and a half waves.
      for (int i = 0; i <= 24; ++i) {
        const float x = 8.0f + 7.7f * static_cast<float>(i);
        wave.push_back({x, centre.y + 18.0f + 10.0f * std::sin(static_cast<float>(i) * 0.7f)});
      }
      DrawMarking(p, Stroke(wave, 10), egg, Darker(pattern, 0.12f));
      DrawMarking(p, Stroke(wave, 7), egg, pattern);
      for (const auto& [at, r] :
           {std::pair{P{70, 90}, 16.0f}, {P{126, 110}, 11.0f}, {P{100, 66}, 9.0f}, {P{80, 206}, 12.0f}, {P{134, 200}, 15.0f}}) {
        DrawMarking(p, Ellipse(at, r, r * 0.85f, 20), egg, pattern, 0.9f);
      }
      break;
    }
  }
  // A gold star badge on every egg: they are bought with stars.
  DrawStar(p, {centre.x, centre.y - 4}, 22, palette::STAR);
  return c;
}

}  // namespace

std::vector<NamedImage> MakeEggSprites() {
  std::vector<NamedImage> out;
  // The letter is counted up from 'a', and the egg templates build the same names in the same way.
  for (int i = 0; i < 3; ++i) out.push_back({std::string("egg_") + static_cast<char>('a' + i), DrawEggSprite(i)});
  out.push_back({"egg_shadow", Sprite(200, 40, [](Painter& _p) {
                   // Only a glow is drawn, with no filled ellipse, so the shadow has no hard edge.
                   DrawGlow(_p, Ellipse({100, 20}, 80, 11), WithAlpha(palette::TEXT, 0.3f), 14);
                 })});
  out.push_back({"egg_shine", Sprite(48, 48, [](Painter& _p) { DrawSparkle(_p, {24, 24}, 21, Hex("#FFF6C8")); })});
  return out;
}

std::vector<ResourceTemplate> MakeEggTemplates() {
  std::vector<ResourceTemplate> out;
  // The egg rocks about its bottom: turning about its centre, it slides the other way by the
  // sine of the angle times half its height.
  const double halfH = EGG_H * 0.5;
  // Gives the sideways shift that cancels the swing of the egg's bottom. For 6 degrees it is 131 *
  // sin(6) = 13.7 pixels. The sign follows the angle, so pass the very angle used in the rotation
  // key at the same time. The small vertical change, about 0.7 pixels here, is left alone.
  const auto slide = [&](double _degrees) { return halfH * std::sin(_degrees * std::numbers::pi / 180.0); };
  for (int i = 0; i < 3; ++i) {
    const std::string letter(1, static_cast<char>('a' + i));
    const std::string name = "shop_star_egg_" + letter;
    // The eggs lean 6, 7 and 8 degrees with periods of 2.4, 2.7 and 3.0 seconds, so a row of them
    // does not rock in unison.
    const double lean = 6.0 + i;
    const double period = 2.4 + 0.3 * i;
    // Rocks one way, the other, then back by 40 percent, and is still from 1.2 seconds to the end
    // of the period. Offset and rotation must share their key times, or the bottom slides on the
    // ground between keys.
    const Clip wobble{
        .name = "wobble",
        .length = period,
        .loop = true,
        .offset = {{0, {0, 0}}, {0.3, {slide(-lean), 0}}, {0.7, {slide(lean), 0}}, {1.0, {slide(-lean * 0.4), 0}}, {1.2, {0, 0}}},
        .rotation = {{0, {0}}, {0.3, {-lean}}, {0.7, {lean}}, {1.0, {-lean * 0.4}}, {1.2, {0}}}};
    // The shadow and the shine are siblings of the egg, not its children, so they stay in place
    // while it rocks. The shadow comes first to lie under it.
    Json children = Json::array({Object("Shadow", {0, 128}, {180, 36}, Json::array({ImageComponent("egg_shadow")})),
                                 Object("Egg", {0, -8}, {EGG_W, EGG_H},
                                        Json::array({ImageComponent("egg_" + letter), AnimationComponent({wobble}, "wobble")})),
                                 Animated("Shine", {56, -96}, {36, 36}, "egg_shine", Twinkle(0.3 * i))});
    out.push_back(
        {"prefab/ui/shop/" + name, Template(EGG_ATLAS, Object(name, {0, 0}, {240, 300}, Json::array(), std::move(children)))});
  }
  return out;
}

}  // namespace artgen
