// Index:
//   [colours]    habitat colour, per-line tint, complementary accent
//   [archetypes] one function per evolution line; each draws in its own unit frame whose origin
//                is the point between the feet (y up is negative) and whose size grows by stage
//   [dispatch]   line -> archetype, the stage's scale and the rig in model pixels
#include "art/creatures.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

#include "art/look.h"

namespace artgen {
namespace {

// ============================================================ [colours]

struct LineTint {
  // Degrees added to the habitat colour's hue. The next two are factors, so 1 leaves the colour as
  // it is.
  float hue = 0.0f;
  float saturation = 1.0f;
  float lightness = 1.0f;
  // Degrees turned from the finished body colour to reach the accent; 180 is the opposite side of
  // the colour wheel.
  float accentHue = 180.0f;
};

// Two lines that share a habitat get different tints so they never look alike.
LineTint TintOf(int _line) {
  switch (_line) {
    case 1:
      return {0.0f, 1.0f, 1.0f, 190.0f};  // sand fox
    case 2:
      return {-4.0f, 0.9f, 1.02f, 170.0f};  // pebble mole
    case 3:
      return {4.0f, 0.95f, 1.05f, 150.0f};  // sprout bunny
    case 4:
      return {10.0f, 1.1f, 1.12f, 160.0f};  // frog blob
    case 5:
      return {0.0f, 0.75f, 1.12f, 200.0f};  // cloud wisp
    case 6:
      return {0.0f, 1.0f, 1.12f, 180.0f};  // cog robot
    case 7:
      // Factors this large need a dull, dark habitat colour. A lightness of 0.3 becomes 0.54, but
      // from about 0.56 up Shift clamps it to 1 and the colour is lost.
      return {14.0f, 2.1f, 1.8f, 150.0f};  // shadow ghost
    case 8:
      return {4.0f, 0.95f, 1.08f, 170.0f};  // flame pup
    case 9:
      return {-6.0f, 1.0f, 1.02f, 200.0f};  // spark mouse
    case 10:
      return {40.0f, 0.85f, 1.05f, 170.0f};  // star sprite
    case 11:
      return {-14.0f, 1.1f, 1.0f, 175.0f};  // glass crystal
    case 12:
      return {-10.0f, 0.62f, 1.12f, 200.0f};  // dynamo cow
    case 13:
      return {105.0f, 2.4f, 1.9f, 150.0f};  // hollow wisp
    default:
      return {static_cast<float>((_line * 37) % 60) - 30.0f, 1.0f, 1.0f, 180.0f};
  }
}

// ============================================================ [archetypes]

struct Ctx {
  // Already scaled and moved to the archetype's frame by DrawBody. This and the colours are
  // references to DrawBody's locals, so a Ctx must not outlive that call.
  Painter& p;
  const Colours& c;
  // Clamped to 0, 1 or 2 by DrawBody, so the archetypes test it without a range check.
  int stage;
};

// Rig positions in the archetype's own frame.
struct LocalRig {
  // Archetypes return this struct with designated initialisers, so whatever they leave out keeps
  // the value written here: SandFox, for one, gets blushRadius 13 and shadowWidth 150. The
  // designators must follow the order of these fields.
  P eye{30.0f, -140.0f};  // the right eye; the left mirrors it
  float eyeRadius = 13.0f;
  P mouth{0.0f, -112.0f};
  float mouthWidth = 8.0f;
  P blush{50.0f, -122.0f};
  float blushRadius = 13.0f;
  P headTop{0.0f, -200.0f};
  // Set by the four archetypes that raise their whole drawing by a `lift`; the others stand on the
  // ground line, y 0.
  bool floating = false;
  float shadowWidth = 150.0f;
};

// These call Hex during static initialisation, where nothing can catch its exception, so a
// mistyped colour here ends the program at once instead of failing one picture.
const Rgba CREAM = Hex("#FFF4E2");
const Rgba INNER_EAR = Hex("#FFC2D4");
const Rgba NOSE = Hex("#4A3350");

// Nothing sorts the parts by depth: a later call paints over an earlier one. Every archetype
// therefore lists its parts from back to front, and moving a line changes what covers what.
void Part(Ctx& _x, const Shape& _s, Rgba _colour, PartStyle _style = {}) { DrawPart(_x.p, _s, _colour, _style); }

// Turns off the highlight and the shade but keeps the default outline; used for feet, hands and
// other small parts.
PartStyle Flat() { return PartStyle{.highlight = false, .shade = false}; }

// A pair of shapes mirrored about the body's middle.
Shape Pair(const Shape& _right) { return Symmetric(_right, 0.0f); }

// ---- 1: sand fox, big ears and a curled tail

LocalRig SandFox(Ctx& _x) {
  const int s = _x.stage;
  const Shape tail =
      Blob({{30, -44}, {70, -34}, {112, -62}, {128, -112}, {112, -156}, {84, -168}, {90, -128}, {76, -88}, {44, -66}});
  // Painted before the body, whose ellipse then hides the root of the tail near (30, -44).
  Part(_x, tail, _x.c.body);
  DrawMarking(_x.p, Circle({108, -154}, 30), tail, CREAM);
  if (s >= 2) {
    DrawMarking(_x.p, Circle({108, -160}, 16), tail, _x.c.accent);
  }
  Part(_x, Pair(Ellipse({38, -10}, 20, 12)), _x.c.dark, Flat());
  const Shape body = Ellipse({0, -50}, 56, 44);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -62}, 30, 32), body, CREAM);
  Part(_x, Pair(Ellipse({20, -9}, 15, 11)), CREAM, Flat());
  // Height of the ear tips: -236, -246 and -256 for stages 0 to 2. The inner ear and the tufts are
  // placed relative to it, so they rise with the ears.
  const float tip = -236.0f - 10.0f * static_cast<float>(s);
  const Shape ear = RoundPolygon({{22, -178}, {76, -150}, {70, tip}}, 9);
  Part(_x, Pair(ear), _x.c.body);
  // A plain Fill has no outline of its own, so the pink reads as the inside of the ear and not as
  // another part.
  _x.p.Fill(Pair(RoundPolygon({{36, -172}, {66, -158}, {66, tip + 34}}, 6)), INNER_EAR);
  if (s >= 1) {
    // Ear tufts that wave out of the tips.
    Part(_x, Pair(Ellipse({72, tip + 2}, 7, 13, 25)), CREAM, Flat());
  }
  const Shape head = SmoothUnion(Ellipse({0, -136}, 74, 58), Pair(Ellipse({62, -116}, 26, 17, 28)), 14);
  Part(_x, head, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -112}, 42, 26), head, CREAM);
  if (s >= 1) {
    DrawMarking(_x.p, Pair(Ellipse({16, -190}, 8, 18, 20)), head, _x.c.dark, 0.7f);
  }
  if (s >= 2) {
    const Shape gem = RoundRect({0, -178}, 11, 11, 3, 45);
    Part(_x, gem, _x.c.accent, {.outline = 2.4f, .shade = false, .topLight = 0.5f});
  }
  _x.p.Fill(Ellipse({0, -124}, 9, 6.5f), NOSE);
  return {.eye = {30, -144}, .eyeRadius = 13, .mouth = {0, -110}, .mouthWidth = 8, .blush = {52, -122}, .headTop = {40, -205}};
}

// ---- 2: pebble mole, an upright pebble of a body with a pink nose, big claws and pebbles

LocalRig PebbleMole(Ctx& _x) {
  const int s = _x.stage;
  // Painted before the body so that only their outer edges show around it: the middle plate
  // reaches up to -190 - 0.8 * 42 = -223.6, while the body ends at -190.
  if (s >= 2) {
    // Boulder plates on the back.
    for (const auto& [c, r, a] :
         {std::tuple{P{-66, -140}, 36.0f, -20.0f}, {P{0, -190}, 42.0f, 0.0f}, {P{66, -140}, 36.0f, 20.0f}}) {
      Part(_x, RoundRect(c, r, r * 0.8f, r * 0.4f, a), Hex("#B3A9A0"));
    }
  }
  // The box spans y -44 to 0 and gives the egg shape a broad, flat base on the ground line.
  const Shape body = SmoothUnion(Ellipse({0, -98}, 76, 92), RoundRect({0, -22}, 70, 22, 20), 24);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -50}, 50, 44), body, Lighter(_x.c.body, 0.35f));
  // Pebbles on the back, in the belly's shade.
  for (const auto& [c, r] : {std::pair{P{-50, -146}, 10.0f}, {P{-28, -172}, 7.0f}, {P{46, -156}, 9.0f}, {P{62, -124}, 6.5f}}) {
    DrawMarking(_x.p, Ellipse(c, r, r * 0.8f, 20), body, Darker(_x.c.body, 0.18f));
  }
  if (s >= 1) {
    const Shape rock = RoundPolygon({{-32, -178}, {-8, -206}, {26, -202}, {38, -180}, {8, -172}}, 8);
    Part(_x, rock, Hex("#B9B0A8"));
  }
  if (s >= 2) {
    // Its base at y -206 is level with the highest corner of the rock from the stage before, so
    // the two have to be moved together.
    Part(_x, RoundPolygon({{-8, -206}, {8, -206}, {0, -234}}, 5), _x.c.accent);
  }
  // Big digging claws, held up in front.
  const float pawR = 19.0f + 4.0f * static_cast<float>(s);
  const P pawAt{62, -58};
  Part(_x, Pair(Ellipse(pawAt, pawR, pawR * 0.78f, -30)), INNER_EAR, Flat());
  // The claws point at -70, -42 and -14 degrees, where -90 is straight up and 0 is outward.
  // Running from 0.7 to 1.3 of the paw's radius, they grow with it from stage to stage.
  for (int i = 0; i < 3; ++i) {
    const float a = -70.0f + 28.0f * static_cast<float>(i);
    Part(_x, Pair(Tapered(Polar(pawAt, pawR * 0.7f, a), Polar(pawAt, pawR * 1.3f, a), 5, 2)), CREAM, Flat());
  }
  Part(_x, Pair(Ellipse({30, -8}, 22, 11)), Darker(_x.c.body, 0.12f), Flat());
  const Shape nose = Ellipse({0, -100}, 19, 14);
  Part(_x, nose, Hex("#FF9DB8"), {.outline = 2.6f, .shade = false, .topLight = 0.4f});
  // Whiskers.
  for (float dy : {-4.0f, 6.0f}) {
    // The factor 1.6 fans the whiskers out: they start 10 units apart, at -104 and -94, and end 16
    // apart, at -112.4 and -96.4.
    _x.p.Fill(Pair(Capsule({30, -100 + dy}, {60, -106 + dy * 1.6f}, 1.6f)), Darker(_x.c.body, 0.35f));
  }
  return {.eye = {30, -128},
          .eyeRadius = 11,
          .mouth = {0, -74},
          .mouthWidth = 8,
          .blush = {52, -104},
          .headTop = {50, -200},
          .shadowWidth = 170};
}

// ---- 3: sprout bunny, long ears and a sprout on its head

LocalRig SproutBunny(Ctx& _x) {
  const int s = _x.stage;
  const Rgba leaf = Shift(_x.c.body, 8, 1.2f, 0.8f);
  if (s >= 2) {
    // A mane of leaves around the head.
    for (int i = 0; i < 9; ++i) {
      // Nine steps of 22.5 degrees run from -180 to 0, the upper half circle from left to right.
      // Each leaf is turned by the same angle, so its long axis points away from the head.
      const float a = -180.0f + 22.5f * static_cast<float>(i);
      const P c = Polar({0, -132}, 70, a);
      Part(_x, Ellipse(c, 30, 16, a), leaf, Flat());
    }
  }
  // The puff of a tail is centred beyond the body's side and painted before it, so only its outer
  // part stays visible.
  Part(_x, Circle({66, -44}, 20), CREAM);
  const float earLen = 52.0f + 6.0f * static_cast<float>(s);
  // Stage 0 has plain ovals centred at y -228. Later stages taper to a point at -176 - 2 * earLen,
  // which is -292 and then -304. Both kinds begin below the top of the head, so the body painted
  // afterwards covers their roots.
  const Shape ear = s >= 1 ? Blob({{20, -168}, {46, -176}, {54, -176 - earLen}, {34, -176 - 2 * earLen}, {18, -176 - earLen}})
                           : Ellipse({30, -176 - earLen}, 19, earLen + 6, 12);
  Part(_x, Pair(ear), _x.c.body);
  _x.p.Fill(Pair(Ellipse({32, -180 - earLen}, 8, earLen * 0.7f, 12)), INNER_EAR, {.opacity = 0.9f});
  const Shape body = SmoothUnion(Ellipse({0, -58}, 62, 52), Ellipse({0, -134}, 68, 56), 30);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -46}, 40, 34), body, CREAM);
  Part(_x, Pair(Ellipse({32, -7}, 25, 13)), Lighter(_x.c.body, 0.3f), Flat());
  // The sprout: a stem and two leaves; a flower from the second stage.
  _x.p.Fill(QuadStroke({0, -186}, {-6, -206}, {2, -222}, 4.0f), Darker(leaf, 0.3f));
  Part(_x, Ellipse({-18, -224}, 18, 9, -30), leaf, {.outline = 2.6f, .shade = false});
  Part(_x, Ellipse({20, -226}, 20, 10, 30), leaf, {.outline = 2.6f, .shade = false});
  if (s >= 1) {
    const P f{2, -232};
    // Five petals 72 degrees apart, the first one straight up. The yellow centre has to follow
    // them, since it covers the place where they overlap.
    for (int i = 0; i < 5; ++i) Part(_x, Circle(Polar(f, 9, -90.0f + 72.0f * static_cast<float>(i)), 7), _x.c.accent, Flat());
    _x.p.Fill(Circle(f, 5), palette::STAR);
  }
  if (s >= 2) {
    for (const P f : {P{-58, -178}, P{60, -176}}) {
      for (int i = 0; i < 5; ++i) Part(_x, Circle(Polar(f, 7, 72.0f * static_cast<float>(i)), 5.5f), palette::WHITE, Flat());
      _x.p.Fill(Circle(f, 4), palette::STAR);
    }
  }
  return {.eye = {28, -138}, .eyeRadius = 13, .mouth = {0, -110}, .mouthWidth = 8, .blush = {48, -118}, .headTop = {46, -196}};
}

// ---- 4: frog blob, wide and squat with eye bumps

LocalRig FrogBlob(Ctx& _x) {
  const int s = _x.stage;
  if (s >= 2) {
    // Reeds with cattails growing from the back.
    for (const auto& [base, top] :
         {std::pair{P{-60, -90}, P{-84, -214}}, {P{56, -92}, P{80, -206}}, {P{-20, -110}, P{-30, -236}}}) {
      _x.p.Fill(Capsule(base, top, 4), Darker(_x.c.dark, 0.15f));
      // The cattail covers the reed from 80 to 98 percent of its length; on the first reed that is
      // from y -189.2 to -211.5. Lerp along the stem keeps it in line with the reed's slant.
      Part(_x, Capsule(Lerp(base, top, 0.8f), Lerp(base, top, 0.98f), 8), _x.c.accent, Flat());
    }
  }
  // The bumps are centred at (50, -110) and the rig below puts the eyes at (50, -112), so a change
  // to one needs the same change to the other.
  const Shape body = SmoothUnion(Ellipse({0, -56}, 112, 54), Pair(Circle({50, -110}, 30)), 24);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -36}, 70, 34), body, Lighter(_x.c.body, 0.45f));
  // The last stage swaps the quiet skin shade of the spots for the accent, the same colour as its
  // cattails.
  const Rgba spot = s >= 2 ? _x.c.accent : Darker(_x.c.body, 0.15f);
  for (const auto& [c, r] : {std::pair{P{-80, -76}, 9.0f}, {P{-62, -96}, 6.0f}, {P{84, -70}, 8.0f}, {P{70, -94}, 5.0f}}) {
    DrawMarking(_x.p, Circle(c, r), body, spot, 0.9f);
  }
  const Shape foot = Ellipse({64, -8}, 30, 11);
  Part(_x, Pair(foot), Lighter(_x.c.body, 0.2f), Flat());
  for (int i = -1; i <= 1; ++i)
    Part(_x, Pair(Circle({64.0f + 18.0f * static_cast<float>(i), -3}, 6)), Lighter(_x.c.body, 0.35f), Flat());
  // The wedge taken out of the pad starts at the pad's own centre and widens towards the upper
  // right, which makes the notch of a lily leaf.
  if (s >= 1) {
    // A lily pad hat with a flower.
    const Shape pad = Subtract(Ellipse({0, -138}, 50, 15), Polygon({{0, -138}, {40, -160}, {52, -144}}));
    Part(_x, pad, Hex("#7FC77A"), {.outline = 2.6f, .shade = false});
    // Position and rotation use the same angle, so each of the six petals points away from the
    // flower's centre.
    for (int i = 0; i < 6; ++i)
      Part(_x,
           Ellipse(Polar({-4, -154}, 8, -90.0f + 60.0f * static_cast<float>(i)), 9, 5, -90.0f + 60.0f * static_cast<float>(i)),
           Hex("#FFC7E0"), Flat());
    _x.p.Fill(Circle({-4, -154}, 4), palette::STAR);
  }
  return {.eye = {50, -112},
          .eyeRadius = 16,
          .mouth = {0, -72},
          .mouthWidth = 13,
          .blush = {82, -76},
          .blushRadius = 14,
          .headTop = {70, -152},
          .shadowWidth = 230};
}

// ---- 5: cloud wisp, a puff of cloud with a curling wisp

LocalRig CloudWisp(Ctx& _x) {
  const int s = _x.stage;
  // Added to every y of the drawing and of the rig, which leaves 24 units of air above the ground
  // line. A new part without it would hang lower than the rest.
  const float lift = -24.0f;
  if (s >= 1) {
    // A pastel rainbow arching behind.
    const Rgba bands[] = {Hex("#FFB3C7"), Hex("#FFE2A8"), Hex("#BDF0C4"), Hex("#B8D8FF")};
    for (int i = 0; i < 4; ++i) {
      // Radii 118, 107, 96 and 85, from the outside in. The step of 11 is twice the 5.5 passed as
      // the thickness, so the two have to be changed together.
      const float r = 118.0f - 11.0f * static_cast<float>(i);
      // The box ends at y -96 + lift, exactly the centre of the rings, so just their upper halves
      // remain and nothing of the rainbow shows below the cloud.
      _x.p.Fill(Intersect(Ring({0, -96 + lift}, r, 5.5f), RoundRect({0, -160 + lift}, 140, 64, 0)), bands[i]);
    }
  }
  const Shape tail = Tapered({60, -52 + lift}, {112, -20 + lift}, 20, 6);
  Part(_x, SmoothUnion(tail, Circle({116, -28 + lift}, 10), 8), Lighter(_x.c.body, 0.3f), Flat());
  // The puffs are joined into one shape before drawing so that a single outline runs around the
  // whole cloud; drawn one by one, each would leave its outline inside it.
  const Shape cloud = Union({Circle({0, -104 + lift}, 60), Circle({-56, -84 + lift}, 44), Circle({56, -86 + lift}, 46),
                             Circle({-28, -142 + lift}, 40), Circle({34, -140 + lift}, 42), Circle({-76, -54 + lift}, 30),
                             Circle({74, -56 + lift}, 32), Ellipse({0, -56 + lift}, 70, 36)});
  Part(_x, cloud, _x.c.body, {.topLight = 0.6f, .outlineDark = 0.32f});
  DrawMarking(_x.p, Ellipse({0, -56 + lift}, 52, 20), cloud, _x.c.belly, 0.7f);
  if (s >= 1) {
    _x.p.Fill(QuadStroke({-6, -178 + lift}, {-2, -200 + lift}, {16, -196 + lift}, 5), Darker(_x.c.body, 0.25f));
    for (float side : {-1.0f, 1.0f}) {
      const P at{side * 92.0f, -74 + lift};
      _x.p.Fill(Capsule(at, {at.x, at.y + 14}, 1.4f), Darker(_x.c.body, 0.3f));
      DrawTear(_x.p, {at.x, at.y + 26}, 7);
    }
  }
  return {.eye = {26, -104 + lift},
          .eyeRadius = 13,
          .mouth = {0, -80 + lift},
          .mouthWidth = 8,
          .blush = {48, -84 + lift},
          .headTop = {60, -184 + lift},
          .floating = true,
          .shadowWidth = 170};
}

// ---- 6: cog robot, a rounded box with a gear on top

LocalRig CogRobot(Ctx& _x) {
  const int s = _x.stage;
  const Rgba metal = _x.c.body;
  // Half the height of the box: 64, 70 or 76. The box is centred at -40 - bodyH, so its bottom
  // stays at -40 while its top rises from -168 to -180 and -192. The antennas, the face and
  // headTop are derived from the same value.
  const float bodyH = 64.0f + 6.0f * static_cast<float>(s);
  // Legs: short, springy from the second stage.
  for (float side : {-1.0f, 1.0f}) {
    if (s >= 1) {
      // A zig-zag line with no outline stands for the spring; stage 0 has a plain rod between the
      // same two heights, give or take 4 units.
      _x.p.Fill(Bolt({side * 34.0f, -36}, {side * 34.0f, -10}, 7, 3, 3), Darker(metal, 0.35f));
    } else {
      Part(_x, Capsule({side * 34.0f, -36}, {side * 34.0f, -14}, 9), Darker(metal, 0.15f), Flat());
    }
    Part(_x, RoundRect({side * 36.0f, -8}, 22, 9, 8), Darker(metal, 0.2f), Flat());
    // Arms with round hands.
    Part(_x, Capsule({side * 74.0f, -76}, {side * 96.0f, -56}, 8), Darker(metal, 0.1f), Flat());
    Part(_x, Circle({side * 100.0f, -52}, 13), _x.c.accent, Flat());
  }
  const int antennas = s >= 2 ? 2 : 1;
  for (int i = 0; i < antennas; ++i) {
    // One antenna stands in the middle, two stand 34 units to either side.
    const float x = antennas == 1 ? 0.0f : (i == 0 ? -34.0f : 34.0f);
    const float top = -40.0f - 2 * bodyH - 26.0f;
    // The stem starts 6 units below the top of the box. The box is painted later and covers that
    // end, so no gap can show where they meet.
    _x.p.Fill(Capsule({x, -40.0f - 2 * bodyH + 6.0f}, {x, top}, 3.5f), Darker(metal, 0.35f));
    Part(_x, Gear({x, top - 14}, 14, 7, 8, 10), _x.c.accent, {.outline = 2.6f, .shade = false});
    _x.p.Fill(Circle({x, top - 14}, 5), Darker(_x.c.accent, 0.3f));
  }
  const Shape box = RoundRect({0, -40.0f - bodyH}, 80, bodyH, 30);
  Part(_x, box, metal, {.topLight = 0.4f});
  // A little above the middle of the box, about -107 at stage 0 and -120 at stage 2. The plate,
  // the ears and the rig's eyes, mouth and blush are all placed from it, so the face moves as one.
  const float faceY = -40.0f - bodyH * 1.05f;
  const Shape plate = RoundRect({0, faceY}, 60, 40, 22);
  Part(_x, plate, Hex("#F3FBFF"), {.outline = 2.6f, .highlight = false, .shade = false});
  if (s >= 1) {
    for (float side : {-1.0f, 1.0f}) {
      Part(_x, Gear({side * 84.0f, faceY}, 13, 7, 7, 0), Darker(metal, 0.2f), {.outline = 2.6f, .shade = false});
      _x.p.Fill(Circle({side * 84.0f, faceY}, 4.5f), _x.c.accent);
    }
  } else {
    Part(_x, Pair(Circle({84, faceY}, 10)), _x.c.accent, {.outline = 2.6f, .shade = false});
  }
  if (s >= 2) {
    // Rivets along the bottom and a dial on the chest.
    for (int i = -2; i <= 2; ++i) _x.p.Fill(Circle({28.0f * static_cast<float>(i), -54}, 3.5f), Darker(metal, 0.3f));
  }
  return {.eye = {26, faceY - 4},
          .eyeRadius = 12,
          .mouth = {0, faceY + 22},
          .mouthWidth = 8,
          .blush = {44, faceY + 16},
          .blushRadius = 10,
          .headTop = {40, -40.0f - 2 * bodyH - 20},
          .shadowWidth = 170};
}

// ---- 7: shadow ghost, a sheet-like body with a candle flame on its head

void Candle(Ctx& _x, P _base, float _size, Rgba _wax) {
  // `_base` is the foot of the candle. The wax is centred one `_size` above it with that same half
  // height, so it ends 2 * `_size` up, and the flame is placed 0.45 * `_size` higher: for size 18
  // that is 36 and 44.1 above the foot.
  const Shape candle = RoundRect({_base.x, _base.y - _size}, _size * 0.5f, _size, _size * 0.22f);
  Part(_x, candle, _wax, {.outline = 2.6f, .shade = false});
  _x.p.Fill(Ellipse({_base.x + _size * 0.22f, _base.y - _size * 1.3f}, _size * 0.12f, _size * 0.35f), Lighter(_wax, 0.5f));
  const P flameAt{_base.x, _base.y - 2.0f * _size - _size * 0.45f};
  DrawGlow(_x.p, Circle({flameAt.x, flameAt.y - _size * 0.2f}, _size * 0.6f), Hex("#FFE9A8"), _size * 1.2f, 0.55f);
  const Shape flame = Flame(flameAt, _size * 0.38f, _size * 1.1f, _size * 0.08f);
  // A slightly larger copy in dark orange goes first; what the flame does not cover of it remains
  // as a rim.
  _x.p.Fill(Grow(flame, 1.5f), Hex("#F08A4B"));
  _x.p.Fill(flame,
            Brush::Linear({flameAt.x, flameAt.y + _size * 0.4f}, Hex("#FFF6C2"), {flameAt.x, flameAt.y - _size}, Hex("#FFAA55")));
}

LocalRig ShadowGhost(Ctx& _x) {
  const int s = _x.stage;
  const float lift = -14.0f;
  const float top = -206.0f - 8.0f * static_cast<float>(s);
  // The points go once around the body: from the top down the right side, along the hem from right
  // to left, then up the left side. Keep that order when adding one, or the outline crosses
  // itself.
  std::vector<P> outline{{0, top + lift}, {52, top + 16 + lift}, {76, -140 + lift}, {80, -84 + lift}, {86, -34 + lift}};
  // The wavy hem.
  const float hem[] = {64, 40, 14, -14, -40, -64};
  // Points with an even index hang down to -14 and the others rise to -34. The low ones are at x
  // 64, 14 and -40, so unlike the sides the hem is not mirrored.
  for (int i = 0; i < 6; ++i) outline.push_back({hem[i], (i % 2 == 0 ? -14.0f : -34.0f) + lift});
  outline.push_back({-86, -34 + lift});
  outline.push_back({-80, -84 + lift});
  outline.push_back({-76, -140 + lift});
  outline.push_back({-52, top + 16 + lift});
  if (s >= 1) {
    // A curling wisp of a tail.
    Part(_x, Tapered({50, -40 + lift}, {116, -70 + lift}, 20, 6), Darker(_x.c.body, 0.08f), Flat());
  }
  const Shape body = Blob(outline);
  Part(_x, body, _x.c.body);
  Part(_x, Pair(Ellipse({86, -98 + lift}, 18, 11, -30)), _x.c.body, Flat());
  DrawMarking(_x.p, Ellipse({0, -70 + lift}, 46, 30), body, _x.c.belly, 0.5f);
  const Rgba wax = Lighter(_x.c.accent, 0.35f);
  if (s >= 1) {
    // The side candles are smaller and stand 12 units lower than the middle one, following the
    // head as it slopes from `top` to top + 16 at x 52.
    Candle(_x, {-40, top + 24 + lift}, 14, wax);
    Candle(_x, {40, top + 24 + lift}, 14, wax);
  }
  // Painted after the body, like the other two, so its foot at top + 12 stands in front of the
  // head instead of vanishing behind it.
  Candle(_x, {0, top + 12 + lift}, 18, wax);
  return {.eye = {27, -140 + lift},
          .eyeRadius = 14,
          .mouth = {0, -110 + lift},
          .mouthWidth = 8,
          .blush = {50, -118 + lift},
          .headTop = {70, top + 20 + lift},
          .floating = true,
          .shadowWidth = 160};
}

// ---- 8: flame pup, floppy ears, a flame tail and a teal collar

LocalRig FlamePup(Ctx& _x) {
  const int s = _x.stage;
  const Rgba fireOut = Hex("#FF9A4D");
  const Rgba fireIn = Hex("#FFE7A0");
  // `_base` and `_height` only place the gradient, pale at the base and orange from `_height`
  // upwards; they do not shape the flame. The gradient runs straight up even when the flame passed
  // in has been rotated.
  const auto fire = [&](const Shape& _flame, P _base, float _height) {
    _x.p.Fill(Grow(_flame, 2.5f), Darker(fireOut, 0.2f));
    _x.p.Fill(_flame, Brush::Linear({_base.x, _base.y}, fireIn, {_base.x, _base.y - _height}, fireOut));
  };
  if (s >= 1) {
    // A mane of flames around the head.
    for (int i = 0; i < 7; ++i) {
      // Seven flames from -165 to -15 degrees, 25 apart, with the fourth straight up at -90.
      const float a = -165.0f + 25.0f * static_cast<float>(i);
      const P at = Polar({0, -132}, 60, a);
      // An unrotated flame points up, which is -90 degrees here, so adding 90 to the angle turns
      // each one away from the head; the fourth gets no turn at all.
      fire(Rotate(Flame(at, 20, 50), at, a + 90.0f), at, 50);
    }
  }
  const float tailH = 70.0f + 14.0f * static_cast<float>(s);
  fire(Rotate(Flame({70, -50}, 20, tailH, 10), {70, -50}, 35), {70, -50}, tailH);
  Part(_x, Pair(Ellipse({38, -10}, 19, 12)), _x.c.dark, Flat());
  const Shape body = Ellipse({0, -50}, 60, 44);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -40}, 34, 26), body, CREAM);
  Part(_x, Pair(Ellipse({20, -9}, 15, 11)), CREAM, Flat());
  // The collar.
  Part(_x, Intersect(Ring({0, -120}, 56, 7), RoundRect({0, -70}, 70, 20, 0)), _x.c.accent, {.outline = 2.4f, .shade = false});
  // The collar is a ring cut down to its lowest arc, which passes through y -120 + 56 = -64; the
  // tag is placed right there.
  if (s >= 1) Part(_x, Circle({0, -60}, 9), palette::STAR, {.outline = 2.2f, .shade = false});
  const Shape head = Ellipse({0, -134}, 70, 58);
  Part(_x, head, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -110}, 38, 24), head, CREAM);
  // These ears come after the head so that they flop over its sides; the ears of SandFox come
  // before it and rise from behind.
  Part(_x, Pair(Ellipse({68, -126}, 19, 38, -18)), _x.c.dark, {.outline = 3.0f, .shade = false});
  // The flame grows with the stage but the gradient's height stays 40, so the added tip is plain
  // orange.
  fire(Flame({0, -186}, 14, 40 + 6.0f * static_cast<float>(s), -4), {0, -186}, 40);
  _x.p.Fill(Ellipse({0, -122}, 10, 7), NOSE);
  return {.eye = {28, -142}, .eyeRadius = 13, .mouth = {0, -108}, .mouthWidth = 8, .blush = {48, -120}, .headTop = {50, -200}};
}

// ---- 9: spark mouse, big round ears and a curly cable tail ending in a plug

LocalRig SparkMouse(Ctx& _x) {
  const int s = _x.stage;
  const Rgba cable = Hex("#6E6A8C");
  // The tail: a curly cable and a two-pin plug.
  const std::vector<P> tail{{40, -30}, {80, -24}, {100, -50}, {84, -74}, {66, -60}, {80, -40}, {112, -42}, {128, -70}};
  // The same path is stroked twice, first wide and dark, then narrower and lighter, which leaves a
  // dark rim along both sides of the cable.
  _x.p.Fill(Stroke(tail, 5.5f), cable);
  _x.p.Fill(Stroke(tail, 3.0f), Lighter(cable, 0.35f));
  Part(_x, RoundRect({132, -84}, 12, 15, 5, 15), _x.c.accent, {.outline = 2.4f, .shade = false});
  // The plug is tilted by 15 degrees, so its upward direction is -75. The two pins leave it at -85
  // and -65, to either side of that axis.
  for (float dx : {-5.0f, 5.0f})
    _x.p.Fill(Capsule(Polar({132, -84}, 16, -75 + dx * 2), Polar({132, -84}, 26, -75 + dx * 2), 2.2f), Hex("#C8C2D8"));
  const float earR = 36.0f + 4.0f * static_cast<float>(s);
  Part(_x, Pair(Circle({58, -176}, earR)), _x.c.body);
  // The inner ear is a fixed share of the radius and so keeps its proportion as the ears grow from
  // 36 to 40 and 44.
  _x.p.Fill(Pair(Circle({60, -174}, earR * 0.62f)), _x.c.accent, {.opacity = 0.8f});
  if (s >= 1) {
    // A crest of zig-zag spikes.
    for (int i = -1; i <= 1; ++i) {
      const float x = 18.0f * static_cast<float>(i);
      Part(_x,
           RoundPolygon(
               {{x - 10, -182}, {x + 10, -182}, {x + 4, -206}, {x + 12, -206}, {x - 2, -232}, {x - 2, -212}, {x - 10, -212}},
               2.5f),
           _x.c.accent, {.outline = 2.4f, .shade = false});
    }
  }
  const Shape body = SmoothUnion(Ellipse({0, -56}, 64, 54), Ellipse({0, -130}, 66, 54), 36);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Ellipse({0, -44}, 40, 34), body, CREAM);
  // Zig-zag stripes on the back.
  for (float y : {-70.0f, -90.0f}) {
    DrawMarking(_x.p, Pair(Bolt({48, y}, {74, y - 6}, 4, 2, 3.2f)), body, _x.c.accent, 0.9f);
  }
  if (s >= 1) DrawMarking(_x.p, Bolt({-8, -182}, {8, -164}, 5, 1, 3.2f), body, _x.c.accent, 0.9f);
  // The same pink as INNER_EAR but written out, so changing the constant does not change these
  // feet.
  Part(_x, Pair(Ellipse({30, -8}, 20, 11)), Hex("#FFC2D4"), Flat());
  // Whiskers with sparks at their tips.
  for (float dy : {-4.0f, 6.0f}) _x.p.Fill(Pair(Capsule({42, -112 + dy}, {78, -118 + dy * 2.0f}, 1.5f)), Darker(_x.c.body, 0.4f));
  // Placed just past the end of the upper whisker at (78, -126); the lower whisker, which ends at
  // y -106, has no sparkle.
  for (float side : {-1.0f, 1.0f}) DrawSparkle(_x.p, {side * 84.0f, -124}, 8, Hex("#FFF6B0"));
  _x.p.Fill(Ellipse({0, -120}, 7, 5), NOSE);
  return {.eye = {27, -136}, .eyeRadius = 13, .mouth = {0, -106}, .mouthWidth = 7, .blush = {46, -116}, .headTop = {40, -196}};
}

// ---- 10: star sprite, a soft five-pointed star with a halo

LocalRig StarSprite(Ctx& _x) {
  const int s = _x.stage;
  const float lift = -26.0f;
  const P c{0, -112 + lift};
  if (s >= 1) {
    // Aurora ribbons trailing below.
    const Rgba ribbons[] = {Hex("#B8F5E0"), Hex("#FFC6E8"), Hex("#CFC4FF")};
    for (int i = 0; i < 3; ++i) {
      const float x = -36.0f + 36.0f * static_cast<float>(i);
      // The lowest point of the ribbons is 18 + lift = -8, so even they end just above the ground
      // line.
      const std::vector<P> wave{{x, -60 + lift}, {x + 14, -30 + lift}, {x - 8, 0 + lift}, {x + 10, 18 + lift}};
      _x.p.Fill(Stroke(wave, 9), Darker(ribbons[i], 0.2f));
      _x.p.Fill(Stroke(wave, 6.5f), ribbons[i]);
    }
  }
  // Painted before the star, so only the light that spills past its edge is seen.
  DrawGlow(_x.p, Circle(c, 96), Lighter(_x.c.glow, 0.5f), 40, 0.5f);
  // The -90 turns the first of the five points straight up.
  const Shape star = Star(c, 108, 64, 5, -90, 22);
  Part(_x, star, _x.c.body, {.topLight = 0.45f});
  for (const auto& [at, r] : {std::pair{P{-46, -84 + lift}, 7.0f}, {P{50, -90 + lift}, 6.0f}, {P{-8, -58 + lift}, 5.0f}}) {
    _x.p.Fill(Star(at, r, r * 0.45f, 4), WithAlpha(palette::WHITE, 0.9f));
  }
  // The halo.
  Part(_x, Outline(Ellipse({0, -236 + lift}, 36, 9), 4), palette::STAR, {.outline = 2.0f, .shade = false});
  if (s >= 1) {
    // The middle star is larger, 13 against 9, and 12 units higher, so the three form a small
    // arch.
    for (int i = -1; i <= 1; ++i)
      DrawStar(_x.p, {30.0f * static_cast<float>(i), -206.0f + lift - (i == 0 ? 12.0f : 0.0f)}, i == 0 ? 13.0f : 9.0f,
               palette::STAR);
  }
  return {.eye = {24, -112 + lift},
          .eyeRadius = 12,
          .mouth = {0, -90 + lift},
          .mouthWidth = 7,
          .blush = {42, -96 + lift},
          .blushRadius = 11,
          .headTop = {50, -214 + lift},
          .floating = true,
          .shadowWidth = 150};
}

// ---- 11: glass crystal, a faceted gem body

LocalRig GlassCrystal(Ctx& _x) {
  const int s = _x.stage;
  const Rgba glass = _x.c.body;
  if (s >= 1) {
    // Crystal spikes on the back.
    for (const auto& [base, a, len] :
         {std::tuple{P{-52, -120}, -30.0f, 90.0f}, {P{52, -120}, 30.0f, 90.0f}, {P{-20, -170}, -10.0f, 70.0f}}) {
      // `a` is the lean from straight up, negative to the left, so 90 is subtracted to get a Polar
      // angle. The corners l and r lie at right angles to that direction, 18 units to either side
      // of the base.
      const P tip = Polar(base, len, a - 90.0f);
      const P l = Polar(base, 18, a - 180.0f);
      const P r = Polar(base, 18, a);
      Part(_x, RoundPolygon({l, r, Lerp(r, tip, 0.8f), tip, Lerp(l, tip, 0.8f)}, 3), _x.c.accent,
           {.outline = 2.6f, .shade = false, .topLight = 0.5f});
    }
  }
  // Half the height of the gem, which runs from y -30 up to -30 - 2 * h = -222. The facets and
  // edge lines further down repeat the corner formulas with 1.55f, 1.45f and 0.6f, so a change to
  // the gem has to be made there too.
  const float h = 96.0f;
  const std::vector<P> gem{{0, -30 - 2 * h}, {62, -30 - 1.55f * h}, {70, -30 - 0.6f * h},  {36, -30},
                           {-36, -30},       {-70, -30 - 0.6f * h}, {-62, -30 - 1.55f * h}};
  // Little feet and shard arms.
  Part(_x, Pair(RoundPolygon({{14, -36}, {38, -36}, {30, -6}, {18, -6}}, 4)), Darker(glass, 0.15f), Flat());
  // The inner corner at (66, -100) lies within the gem's outline and is covered by the body
  // painted next, so the shard seems to grow out of the side.
  Part(_x, Pair(RoundPolygon({{66, -100}, {92, -86}, {78, -66}}, 3)), _x.c.accent, {.outline = 2.4f, .shade = false});
  const Shape body = RoundPolygon(gem, 8);
  Part(_x, body, glass, {.topLight = 0.5f});
  // Facets: a lighter crown, darker sides and bright edges.
  DrawMarking(
      _x.p,
      Polygon({{0, -30 - 2 * h}, {62, -30 - 1.55f * h}, {30, -30 - 1.45f * h}, {-30, -30 - 1.45f * h}, {-62, -30 - 1.55f * h}}),
      body, Lighter(glass, 0.45f), 0.8f);
  DrawMarking(_x.p, Polygon({{70, -30 - 0.6f * h}, {36, -30}, {20, -30 - 0.35f * h}}), body, Darker(glass, 0.12f), 0.7f);
  // Mirrors the facet before it in shape but not in colour: this side takes 40 percent of the
  // accent where the other is merely darker.
  DrawMarking(_x.p, Polygon({{-70, -30 - 0.6f * h}, {-36, -30}, {-20, -30 - 0.35f * h}}), body, Mix(glass, _x.c.accent, 0.4f),
              0.6f);
  // The three segments follow the lower border of the crown facet and meet at its inner corners, x
  // -30 and 30.
  for (const auto& [a, b] : {std::pair{P{-30, -30 - 1.45f * h}, P{30, -30 - 1.45f * h}},
                             {P{-62, -30 - 1.55f * h}, P{-30, -30 - 1.45f * h}},
                             {P{62, -30 - 1.55f * h}, P{30, -30 - 1.45f * h}}}) {
    DrawMarking(_x.p, Capsule(a, b, 1.6f), body, palette::WHITE, 0.8f);
  }
  if (s >= 1) {
    // A prism's rainbow across the lower body.
    const Rgba bands[] = {Hex("#FFB3C7"), Hex("#FFE2A8"), Hex("#BDF0C4"), Hex("#B8D8FF")};
    for (int i = 0; i < 4; ++i) {
      // The bands run to x -80 and 80, past the gem's widest point of 70, and leave it to the body
      // passed along to end them at the edge. Each lies 7 units above the one before and rises 40
      // units from left to right.
      DrawMarking(_x.p, Capsule({-80, -60.0f - 7.0f * static_cast<float>(i)}, {80, -100.0f - 7.0f * static_cast<float>(i)}, 3.5f),
                  body, bands[i], 0.55f);
    }
  }
  _x.p.Fill(Star({-40, -150}, 10, 3, 4), WithAlpha(palette::WHITE, 0.95f));
  return {.eye = {26, -120},
          .eyeRadius = 12,
          .mouth = {0, -94},
          .mouthWidth = 7,
          .blush = {46, -100},
          .blushRadius = 11,
          .headTop = {50, -230},
          .shadowWidth = 140};
}

// ---- 12: dynamo cow, a calf with spots, little horns and a dynamo on its back

LocalRig DynamoCow(Ctx& _x) {
  const int s = _x.stage;
  const Rgba spots = _x.c.accent;
  // The dynamo on the back: a wheel that grows into a geared one.
  if (s >= 1) {
    // Painted first, so the body covers the lower part and the dynamo appears to sit behind the
    // back.
    Part(_x, Gear({62, -104}, 30, 10, 9, 0), Hex("#D9A56E"), {.outline = 2.6f, .shade = false});
    _x.p.Fill(Circle({62, -104}, 12), Darker(Hex("#D9A56E"), 0.3f));
  } else {
    Part(_x, RoundRect({56, -96}, 22, 28, 8), Hex("#D9A56E"), {.outline = 2.6f, .shade = false});
    _x.p.Fill(RoundRect({56, -126}, 8, 5, 2), Darker(Hex("#D9A56E"), 0.3f));
  }
  for (float x : {-44.0f, -18.0f, 22.0f, 48.0f}) Part(_x, RoundRect({x, -18}, 11, 18, 6), Lighter(_x.c.body, 0.2f), Flat());
  // A second pass over the same four positions adds the hooves on the lowest 10 units of each leg.
  // The two lists have to stay equal.
  for (float x : {-44.0f, -18.0f, 22.0f, 48.0f}) _x.p.Fill(RoundRect({x, -5}, 11, 5, 3), Hex("#6E5A6E"));
  const Shape body = Ellipse({0, -58}, 78, 46);
  Part(_x, body, _x.c.body);
  DrawMarking(_x.p, Circle({-46, -66}, 18), body, spots, 0.9f);
  DrawMarking(_x.p, Ellipse({40, -44}, 16, 12), body, spots, 0.9f);
  // A bolt-shaped tuft for a tail.
  _x.p.Fill(Bolt({-76, -72}, {-104, -96}, 5, 1, 3.5f), Darker(_x.c.body, 0.3f));
  // Horns: stubs, then electrodes with sparking balls.
  for (float side : {-1.0f, 1.0f}) {
    const P base{side * 36.0f, -176};
    // The tips spread and rise with the stage: (50, -206), (56, -214), (62, -222) on the right
    // side. The electrode and its sparkle are placed from the tip and follow it.
    const P tip{side * (50.0f + 6.0f * static_cast<float>(s)), -206.0f - 8.0f * static_cast<float>(s)};
    // The base at y -176 lies within the head, which is painted later and hides it.
    Part(_x, Tapered(base, tip, 11, 6), Hex("#FFF1D6"), {.outline = 2.6f, .shade = false});
    if (s >= 1) {
      Part(_x, Circle(tip, 9), palette::STAR, {.outline = 2.2f, .shade = false});
      DrawSparkle(_x.p, {tip.x + side * 12.0f, tip.y - 12}, 9, Hex("#FFF6B0"));
    }
  }
  Part(_x, Pair(Ellipse({72, -150}, 24, 12, 18)), _x.c.body, Flat());
  _x.p.Fill(Pair(Ellipse({72, -150}, 14, 6, 18)), INNER_EAR);
  const Shape head = Ellipse({0, -144}, 64, 52);
  Part(_x, head, _x.c.body);
  // On one side only, like the two spots on the body, so the coat does not look mirrored.
  DrawMarking(_x.p, Ellipse({-34, -176}, 22, 16, -20), head, spots, 0.9f);
  const Shape muzzle = Ellipse({0, -112}, 44, 26);
  Part(_x, muzzle, Hex("#FFCBD8"), {.outline = 2.4f, .highlight = false, .shade = false});
  _x.p.Fill(Pair(Ellipse({16, -114}, 5, 7)), Hex("#C77D96"));
  // Painted after the muzzle, so the collar at y -94 crosses its lower edge, 6 units below the
  // rig's mouth at -100. Lowering the mouth would run it into the collar.
  if (s >= 1) {
    // A bell on a collar.
    _x.p.Fill(Capsule({-40, -94}, {40, -94}, 5), _x.c.accent);
    Part(_x, Circle({0, -86}, 12), palette::STAR, {.outline = 2.4f, .shade = false});
    _x.p.Fill(Circle({0, -82}, 3), Darker(palette::STAR, 0.5f));
  }
  return {.eye = {28, -150},
          .eyeRadius = 12,
          .mouth = {0, -100},
          .mouthWidth = 9,
          .blush = {52, -130},
          .blushRadius = 11,
          .headTop = {60, -210},
          .shadowWidth = 190};
}

// ---- 13: hollow wisp, a floating flame spirit circled by a hollow ring

LocalRig HollowWisp(Ctx& _x) {
  // The stage is not read in this archetype: its shapes are the same at every stage, and just
  // DrawBody's scale and the colours differ.
  const float lift = -30.0f;
  const P c{0, -126 + lift};
  const Rgba ring = _x.c.accent;
  // The ring's far half goes behind the body.
  const Shape ringShape = Outline(Ellipse({c.x, c.y + 22}, 112, 28, -8), 5);
  // Two boxes with the ring's own tilt of -8 degrees split it. They meet near c.y + 20, close to
  // the ring's centre at c.y + 22, so the halves join without a visible gap.
  const Shape backHalf = Intersect(ringShape, RoundRect({c.x, c.y - 20}, 130, 40, 0, -8));
  const Shape frontHalf = Intersect(ringShape, RoundRect({c.x, c.y + 60}, 130, 40, 0, -8));
  Part(_x, backHalf, Darker(ring, 0.1f), {.outline = 2.4f, .shade = false});
  DrawGlow(_x.p, Circle(c, 90), _x.c.glow, 48, 0.45f);
  const Shape body = Blob({{0, -232 + lift},
                           {40, -200 + lift},
                           {68, -140 + lift},
                           {60, -92 + lift},
                           {30, -66 + lift},
                           {40, -38 + lift},
                           {10, -12 + lift},
                           {-8, -40 + lift},
                           {-36, -64 + lift},
                           {-64, -100 + lift},
                           {-68, -150 + lift},
                           {-38, -206 + lift}});
  Part(_x, body, _x.c.body, {.topLight = 0.45f});
  DrawMarking(_x.p, Ellipse({0, -110 + lift}, 40, 36), body, Lighter(_x.c.glow, 0.4f), 0.5f);
  // Has to come after the body, as the back half has to come before it; this order is what makes
  // the ring pass around the spirit.
  Part(_x, frontHalf, ring, {.outline = 2.4f, .shade = false});
  // Two small spirit orbs.
  for (const auto& [at, r] : {std::pair{P{-104, -200 + lift}, 14.0f}, {P{108, -70 + lift}, 11.0f}}) {
    // The glow's width is a multiple of the radius, so the smaller orb gets a smaller halo.
    DrawGlow(_x.p, Circle(at, r), _x.c.glow, r * 1.6f, 0.6f);
    Part(_x, Flame(at, r, r * 2.4f), Lighter(_x.c.body, 0.35f), {.outline = 2.4f, .shade = false});
  }
  return {.eye = {24, -150 + lift},
          .eyeRadius = 14,
          .mouth = {0, -122 + lift},
          .mouthWidth = 8,
          .blush = {44, -128 + lift},
          .headTop = {60, -232 + lift},
          .floating = true,
          .shadowWidth = 130};
}

// ============================================================ [dispatch]

using Archetype = LocalRig (*)(Ctx&);

Archetype ArchetypeOf(int _line) {
  static const Archetype all[] = {SandFox,  PebbleMole, SproutBunny, FrogBlob,     CloudWisp, CogRobot,  ShadowGhost,
                                  FlamePup, SparkMouse, StarSprite,  GlassCrystal, DynamoCow, HollowWisp};
  constexpr int count = static_cast<int>(sizeof all / sizeof all[0]);
  // Lines beyond the known ones still get a body, drawn in their own habitat's colours.
  const int index = _line >= 1 && _line <= count ? _line - 1 : (_line % count + count) % count;
  return all[index];
}

// Gives 0.72, 0.86 and 1 for stages 0, 1 and 2. The outer min keeps float rounding from pushing
// the last one above full size.
float StageScale(int _stage) { return std::min(1.0f, 0.72f + 0.14f * static_cast<float>(std::clamp(_stage, 0, 2))); }

}  // namespace

// The order matters: the habitat colour is tinted for the line, then enriched for the stage, and
// the other colours are derived from that result, so they follow both. At stage 2 the saturation
// is multiplied by 1.16 and the lightness by 0.94.
Colours SpeciesColours(const Species& _species) {
  const LineTint t = TintOf(_species.line());
  const int stage = std::clamp(_species.stage(), 0, 2);
  Rgba body = Shift(HabitatColour(_species.type), t.hue, t.saturation, t.lightness);
  // Later stages are a touch richer.
  body = Shift(body, 0.0f, 1.0f + 0.08f * static_cast<float>(stage), 1.0f - 0.03f * static_cast<float>(stage));
  Colours c;
  c.body = body;
  c.belly = Lighter(body, 0.55f);
  // The step after this raises a weak saturation to 0.55: an accent at 0.2 is multiplied by 2.75,
  // one at 0.7 is left alone. The floor of 0.05 avoids a division by zero and limits the factor to
  // 11.
  Rgba accent = Shift(body, t.accentHue, 1.1f, 1.0f);
  // A grey body's complement is grey too; the accent must still read as a colour.
  accent = Shift(accent, 0.0f, std::max(1.0f, 0.55f / std::max(0.05f, Saturation(accent))), 1.0f);
  // Lightened last, after the saturation has been corrected, so the correction works on the full
  // colour.
  c.accent = Lighter(accent, 0.25f);
  c.dark = Darker(body, 0.18f);
  // Mostly star gold, so an evolving anima reads as lit up on any panel, with a hint of its own colour.
  c.glow = Mix(palette::STAR, Lighter(body, 0.3f), 0.25f);
  return c;
}

// Draws the species in its own frame and returns its face positions in model pixels. The archetype
// paints through a Sub painter whose origin is the feet and whose unit is the stage's scale; its
// LocalRig is then mapped by the same origin and scale, so the face lands on the body. `_p` must
// take model coordinates; the rig does not depend on the scale or offset it adds.
Rig DrawBody(Painter& _p, const Species& _species) {
  const Colours colours = SpeciesColours(_species);
  const float k = StageScale(_species.stage());
  const P feet{MODEL_SIZE * 0.5f, FEET_Y};
  Painter local = _p.Sub(feet, k);
  Ctx ctx{local, colours, std::clamp(_species.stage(), 0, 2)};
  const LocalRig r = ArchetypeOf(_species.line())(ctx);
  // Points need both the origin and the scale, while the radii and widths below are only
  // multiplied by k. At stage 0 an eye at (30, -144) lands 21.6 to the right of the feet and
  // 103.68 above them.
  const auto toModel = [&](P _q) { return feet + _q * k; };
  Rig rig;
  rig.eyeRight = toModel(r.eye);
  // The x is negated before the mapping, because the body's middle is x 0 only in the archetype's
  // frame; in model pixels it is half of MODEL_SIZE.
  rig.eyeLeft = toModel({-r.eye.x, r.eye.y});
  rig.eyeRadius = r.eyeRadius * k;
  rig.mouth = toModel(r.mouth);
  rig.mouthWidth = r.mouthWidth * k;
  rig.blushRight = toModel(r.blush);
  rig.blushLeft = toModel({-r.blush.x, r.blush.y});
  rig.blushRadius = r.blushRadius * k;
  rig.iris = Lighter(colours.accent, 0.1f);
  rig.headTop = toModel(r.headTop);
  rig.floating = r.floating;
  rig.shadowWidth = r.shadowWidth * k;
  return rig;
}

}  // namespace artgen
