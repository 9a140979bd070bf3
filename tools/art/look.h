// The shared look: how a part gets its soft outline, shading and highlight, the face parts every
// anima shares, the small effect shapes (sparkles, Z's, tears) and the frame materials by grade.
#pragma once

#include "art/canvas.h"
#include "art/shape.h"

namespace artgen {

// The palette of DESIGN.md's "Look" that the art shares with the screens.
namespace palette {
inline const Rgba TEXT = Hex("#3A2E4F");
inline const Rgba PRIMARY = Hex("#7C6CF2");
inline const Rgba BUTTON_PRESSED = Hex("#5F50D6");
inline const Rgba STAR = Hex("#FFC94D");
inline const Rgba NUTS = Hex("#B07A4F");
inline const Rgba WHITE = Hex("#FFFFFF");
inline const Rgba BLUSH = Hex("#FF8FB5");
}  // namespace palette

// The habitat colour of a type 1..9; out-of-range types get a neutral lavender.
[[nodiscard]] Rgba HabitatColour(int _type);

struct PartStyle {
  // Outline thickness in pixels of the full-size art (it follows the painter's resolution).
  float outline = 3.2f;
  bool highlight = true;
  bool shade = true;
  // How much lighter the top is than the base.
  float topLight = 0.22f;
  float outlineDark = 0.42f;
};

// A filled part: soft dark outline, a gradient lighter at the top, a shaded lower-right rim and
// a soft highlight at the upper left.
void DrawPart(Painter& _p, const Shape& _shape, Rgba _base, const PartStyle& _style = {});
// Flat markings clipped to a part (spots, bellies, stripes), with their own faint edge.
void DrawMarking(Painter& _p, const Shape& _marking, const Shape& _within, Rgba _colour, float _opacity = 1.0f);
// A soft light spot (cheeks, glows, gloss).
void DrawGlow(Painter& _p, const Shape& _shape, Rgba _colour, float _softPixels, float _opacity = 1.0f);

// ---- face parts; `_r` is the eye's half width, `_w` the mouth's half width

void DrawEyeOpen(Painter& _p, P _c, float _r, Rgba _iris);
// Sleeping: a line curving down.
void DrawEyeClosed(Painter& _p, P _c, float _r);
// Joy: a line curving up.
void DrawEyeHappy(Painter& _p, P _c, float _r);
void DrawMouthSmile(Painter& _p, P _c, float _w);
void DrawMouthOpen(Painter& _p, P _c, float _w);
void DrawMouthSad(Painter& _p, P _c, float _w);
void DrawBlush(Painter& _p, P _c, float _r);
void DrawTear(Painter& _p, P _c, float _r);

// ---- small effect shapes

// A four-pointed twinkle with a soft halo.
void DrawSparkle(Painter& _p, P _c, float _r, Rgba _colour);
// A five-pointed star with outline and shine.
void DrawStar(Painter& _p, P _c, float _r, Rgba _colour);
// A bubbly letter Z of height `_h`.
void DrawZ(Painter& _p, P _c, float _h);

// ---- frame materials

enum class Grade { PLASTIC = 0, IRON, COPPER, SILVER, GOLD, PLATINUM };
inline constexpr int GRADE_COUNT = 6;

struct Material {
  Rgba light;
  Rgba base;
  Rgba dark;
  bool metal = false;
};
[[nodiscard]] Material GradeMaterial(Grade _grade);

// A band shape (a ring, a rounded square ring) dressed in its grade: plain matte plastic, then
// metal, rivets from copper, a sheen from silver, gems from gold, sparkles at platinum. `_studs`
// are the points on the band where rivets and gems sit.
void DrawGradeBand(Painter& _p, const Shape& _band, Grade _grade, const std::vector<P>& _studs, float _studRadius);

}  // namespace artgen
