// Index:
//   [parts]     rendering a part at its place and cropping it to what it shows
//   [motions]   the clips of the body and of the face and effect parts
//   [animator]  states, what each shows, and the transitions
//   [template]  the object tree of a model and of its silhouette
//   [icon]      the box portrait
#include "art/anima_art.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "art/creatures.h"
#include "art/look.h"

namespace artgen {
namespace {

// ============================================================ [parts]

struct Placed {
  // The crop holds only the pixels that show, so its size differs from part to part and says
  // nothing about the place; centre carries that separately.
  Canvas image;
  P centre;  // the image's centre in model pixels
};

// Draws with `_draw` (in model pixels) on a canvas covering `_extent` around `_anchor`, and
// keeps only the pixels that show.
Placed RenderAround(P _anchor, float _extent, const std::function<void(Painter&)>& _draw) {
  // The 4 extra pixels leave 2 on each side of the extent: an extent of 30 gives a 64 pixel square
  // with its middle at 32. What _draw paints beyond the square is lost, so the extent has to cover
  // the whole part.
  const int size = static_cast<int>(std::ceil(2.0f * _extent)) + 4;
  Canvas canvas(size, size);
  const P centre{static_cast<float>(size) * 0.5f, static_cast<float>(size) * 0.5f};
  // This offset moves model pixels so that _anchor lands in the middle of the small canvas, and
  // _draw can keep using model positions.
  Painter p(canvas, 1.0f, centre - _anchor);
  _draw(p);
  const Canvas::Bounds b = canvas.OpaqueBounds();
  Placed out{canvas.Crop(b.x, b.y, b.w, b.h), {}};
  // The crop's middle is rarely the anchor, so the difference is added back. With an anchor of
  // (100, 80) on a 24 pixel canvas and bounds x 4, y 6, w 16, h 10, the crop's middle is (12, 11)
  // against the canvas's (12, 12), and the centre becomes (100, 79).
  out.centre = _anchor + P{static_cast<float>(b.x) + static_cast<float>(b.w) * 0.5f - centre.x,
                           static_cast<float>(b.y) + static_cast<float>(b.h) * 0.5f - centre.y};
  return out;
}

// For a canvas that already is in model pixels, so the middle of the bounds is the place in the
// model with no anchor to add.
Placed Cropped(const Canvas& _canvas) {
  const Canvas::Bounds b = _canvas.OpaqueBounds();
  return {_canvas.Crop(b.x, b.y, b.w, b.h),
          {static_cast<float>(b.x) + static_cast<float>(b.w) * 0.5f, static_cast<float>(b.y) + static_cast<float>(b.h) * 0.5f}};
}

std::array<double, 2> SizeOf(const Canvas& _c) { return {static_cast<double>(_c.width()), static_cast<double>(_c.height())}; }

// An object's place is given relative to its parent, so _origin has to be the model position of
// the parent object, not of the model's corner.
std::array<double, 2> Rel(P _p, P _origin) { return {_p.x - _origin.x, _p.y - _origin.y}; }

// ============================================================ [motions]

// The body's clips, one per state.
std::vector<Clip> BodyClips() {
  // The loops end on the values they begin with, so a repeat shows no jump. The three clips
  // without a loop end at scale (1, 1) and offset (0, 0), where breathe begins. Their lengths 0.6,
  // 1.6 and 1.2 are repeated in States() for TOUCH, IDLE and SELECT and have to change together. A
  // negative y offset lifts the body, as y grows downwards.
  return {
      {.name = "breathe", .length = 2.4, .loop = true, .scale = {{0, {1, 1}}, {1.2, {1.025, 0.97}}, {2.4, {1, 1}}}},
      {.name = "sleep_breathe",
       .length = 4.0,
       .loop = true,
       .scale = {{0, {1.01, 0.96}}, {2.0, {1.05, 0.91}}, {4.0, {1.01, 0.96}}}},
      {.name = "hop",
       .length = 0.8,
       .loop = true,
       .scale = {{0, {1, 1}},
                 {0.08, {1.12, 0.86}},
                 {0.18, {0.94, 1.08}},
                 {0.34, {1, 1}},
                 {0.5, {0.96, 1.05}},
                 {0.6, {1.1, 0.9}},
                 {0.72, {1, 1}}},
       .offset = {{0, {0, 0}}, {0.1, {0, 0}}, {0.32, {0, -38}}, {0.56, {0, 0}}}},
      {.name = "shimmer",
       .length = 1.2,
       .loop = true,
       .scale = {{0, {1, 1}}, {0.3, {1.05, 1.05}}, {0.6, {1, 1}}, {0.9, {1.05, 1.05}}, {1.2, {1, 1}}},
       .offset = {{0, {0, 0}}, {0.1, {-2, 0}}, {0.2, {2, 0}}, {0.3, {-2, 0}}, {0.4, {2, 0}}, {0.5, {0, 0}}}},
      {.name = "droop",
       .length = 3.0,
       .loop = true,
       .scale = {{0, {1.03, 0.93}}, {1.5, {1.05, 0.9}}, {3.0, {1.03, 0.93}}},
       .offset = {{0, {0, 2}}, {1.5, {0, 4}}, {3.0, {0, 2}}}},
      {.name = "squash",
       .length = 0.6,
       .scale =
           {{0, {1, 1}}, {0.07, {1.18, 0.82}}, {0.2, {0.9, 1.12}}, {0.32, {1.06, 0.95}}, {0.45, {0.98, 1.02}}, {0.6, {1, 1}}},
       .offset = {{0, {0, 0}}, {0.07, {0, 0}}, {0.2, {0, -18}}, {0.32, {0, 0}}}},
      {.name = "wiggle",
       .length = 1.6,
       .scale = {{0, {1, 1}},
                 {0.2, {0.96, 1.04}},
                 {0.4, {1.04, 0.96}},
                 {0.6, {0.96, 1.04}},
                 {0.8, {1.04, 0.96}},
                 {1.0, {1, 1}},
                 {1.1, {1.1, 0.9}},
                 {1.25, {0.95, 1.06}},
                 {1.45, {1.06, 0.94}},
                 {1.6, {1, 1}}},
       .offset = {{0, {0, 0}},
                  {0.2, {-10, 0}},
                  {0.4, {10, 0}},
                  {0.6, {-10, 0}},
                  {0.8, {10, 0}},
                  {1.0, {0, 0}},
                  {1.1, {0, 0}},
                  {1.28, {0, -22}},
                  {1.45, {0, 0}}}},
      {.name = "pose",
       .length = 1.2,
       .scale =
           {{0, {1, 1}}, {0.1, {1.12, 0.88}}, {0.25, {0.95, 1.08}}, {0.4, {1.07, 1.07}}, {0.95, {1.07, 1.07}}, {1.2, {1, 1}}},
       .offset = {{0, {0, 0}}, {0.1, {0, 0}}, {0.28, {0, -24}}, {0.45, {0, -10}}, {0.95, {0, -10}}, {1.2, {0, 0}}}},
  };
}

Clip BlinkClip() {
  // The eyes stay at full size for 3.55 of the 4 seconds, then flatten to a tenth of their height
  // and open again within 0.2 seconds.
  return {.name = "blink",
          .length = 4.0,
          .loop = true,
          .scale = {{0, {1, 1}}, {3.55, {1, 1}}, {3.65, {1, 0.1}}, {3.75, {1, 1}}, {4.0, {1, 1}}}};
}

Clip FloatClip() {
  // The alpha is 0 at both ends, which hides the jump from (30, -72) back to (0, 0) when the loop
  // starts over.
  return {.name = "float",
          .length = 3.0,
          .loop = true,
          .scale = {{0, {0.5, 0.5}}, {3.0, {1.2, 1.2}}},
          .offset = {{0, {0, 0}}, {1.5, {18, -36}}, {3.0, {30, -72}}},
          .rotation = {{0, {-12}}, {3.0, {14}}},
          .alpha = {{0, {0}}, {0.5, {1}}, {2.2, {1}}, {3.0, {0}}}};
}

Clip PulseClip() {
  // Scale and alpha rise and fall together and end where they began, so the glow swells without a
  // step at the repeat.
  return {.name = "pulse",
          .length = 1.6,
          .loop = true,
          .scale = {{0, {0.9, 0.9}}, {0.8, {1.12, 1.12}}, {1.6, {0.9, 0.9}}},
          .alpha = {{0, {0.65}}, {0.8, {1}}, {1.6, {0.65}}}};
}

Clip FallClip() {
  // The drop grows in place until 0.4, then falls 40 pixels. It has faded out by 1.5, so the last
  // 0.3 seconds are a pause between tears and the return to the top is not seen.
  return {.name = "fall",
          .length = 1.8,
          .loop = true,
          .scale = {{0, {0.5, 0.5}}, {0.3, {1, 1}}},
          .offset = {{0, {0, 0}}, {0.4, {0, 0}}, {1.5, {0, 40}}},
          .alpha = {{0, {0}}, {0.3, {1}}, {1.2, {1}}, {1.5, {0}}}};
}

Clip TwinkleClip() {
  // The keys fill only the first half of the 1.2 seconds; the sparkle is dark for the rest, which
  // leaves room for the other sparkles' delayed turns.
  return {.name = "twinkle",
          .length = 1.2,
          .loop = true,
          .scale = {{0, {0.2, 0.2}}, {0.3, {1.1, 1.1}}, {0.6, {0.2, 0.2}}},
          .rotation = {{0, {0}}, {0.6, {90}}},
          .alpha = {{0, {0}}, {0.3, {1}}, {0.6, {0}}}};
}

// ============================================================ [animator]

// The parts a state switches; each state shows some and hides the rest.
const char* const SWITCHED[] = {"./Body/Face/EyesOpen",
                                "./Body/Face/EyesClosed",
                                "./Body/Face/EyesHappy",
                                "./Body/Face/MouthSmile",
                                "./Body/Face/MouthOpen",
                                "./Body/Face/MouthSad",
                                "./Body/Face/Blush",
                                "./Body/Face/Tear",
                                "./Zzz",
                                "./Glow",
                                "./Sparkle"};

// One row of the state table, from which both the Animator's JSON and AnimaStateNames are made.
// The paths in show should also stand in SWITCHED: a path missing there would be shown by its
// state but hidden by no other.
struct StateDef {
  const char* name;
  double length;  // 0: the first motion's clip decides
  std::vector<std::string> show;
  // The body's motion comes first in each state, because the first clip sets the length where
  // length is 0: STAND lasts 2.4 seconds by breathe, not 4 by blink.
  std::vector<std::pair<std::string, std::string>> motions;  // target, clip
};

std::vector<StateDef> States() {
  // The three Z's play a clip of the same name, but each object holds its own delayed copy, made
  // in ModelObject.
  const std::vector<std::pair<std::string, std::string>> z = {
      {"./Zzz/Z1", "float"}, {"./Zzz/Z2", "float"}, {"./Zzz/Z3", "float"}};
  const std::vector<std::pair<std::string, std::string>> sparkles = {
      {"./Sparkle/S1", "twinkle"}, {"./Sparkle/S2", "twinkle"}, {"./Sparkle/S3", "twinkle"}};
  // Appends _b behind _a, which keeps the body's motion in front as the length rule needs.
  const auto with = [](std::vector<std::pair<std::string, std::string>> _a,
                       const std::vector<std::pair<std::string, std::string>>& _b) {
    _a.insert(_a.end(), _b.begin(), _b.end());
    return _a;
  };
  // Each state shows exactly one kind of eyes and one mouth; a new state that names two would draw
  // them over each other. The order of the rows is the order AnimaStateNames hands out.
  return {
      {"STAND",
       0.0,
       {"./Body/Face/EyesOpen", "./Body/Face/MouthSmile", "./Body/Face/Blush"},
       {{"./Body", "breathe"}, {"./Body/Face/EyesOpen", "blink"}}},
      {"SLEEP",
       0.0,
       {"./Body/Face/EyesClosed", "./Body/Face/MouthSmile", "./Body/Face/Blush", "./Zzz"},
       with({{"./Body", "sleep_breathe"}}, z)},
      {"JOY", 0.0, {"./Body/Face/EyesHappy", "./Body/Face/MouthOpen", "./Body/Face/Blush"}, {{"./Body", "hop"}}},
      {"EVOLVE",
       0.0,
       {"./Body/Face/EyesClosed", "./Body/Face/MouthSmile", "./Glow", "./Sparkle"},
       with({{"./Body", "shimmer"}, {"./Glow", "pulse"}}, sparkles)},
      {"SAD",
       0.0,
       {"./Body/Face/EyesOpen", "./Body/Face/MouthSad", "./Body/Face/Tear"},
       {{"./Body", "droop"}, {"./Body/Face/Tear", "fall"}}},
      {"TOUCH", 0.6, {"./Body/Face/EyesHappy", "./Body/Face/MouthOpen", "./Body/Face/Blush"}, {{"./Body", "squash"}}},
      {"IDLE",
       1.6,
       {"./Body/Face/EyesOpen", "./Body/Face/MouthOpen", "./Body/Face/Blush"},
       {{"./Body", "wiggle"}, {"./Body/Face/EyesOpen", "blink"}}},
      {"SELECT",
       1.2,
       {"./Body/Face/EyesHappy", "./Body/Face/MouthOpen", "./Body/Face/Blush", "./Sparkle"},
       with({{"./Body", "pose"}}, sparkles)},
  };
}

Json Condition(const char* _param, const char* _mode, int _value) {
  return {{"param", _param}, {"mode", _mode}, {"value", _value}};
}

// Turns the state table into the Animator's JSON. Show lists are copied and hide lists derived, so
// a state need not name what it hides.
Json AnimatorComponent() {
  Json states = Json::array();
  for (const StateDef& s : States()) {
    Json hide = Json::array();
    for (const char* part : SWITCHED) {
      // The comparison is by text, since show holds std::string. STAND shows 3 of the 11 switched
      // parts, so 8 go into its hide list.
      if (std::find(s.show.begin(), s.show.end(), part) == s.show.end()) hide.push_back(part);
    }
    Json motions = Json::array();
    for (const auto& [target, clip] : s.motions) motions.push_back({{"target", target}, {"clip", clip}});
    Json state = {{"name", s.name}};
    // A length of 0 is left out of the JSON rather than written, so that the first motion's clip
    // decides.
    if (s.length > 0.0) state["length"] = s.length;
    state["motions"] = std::move(motions);
    state["show"] = s.show;
    state["hide"] = std::move(hide);
    states.push_back(std::move(state));
  }
  Json transitions = Json::array();
  // The values of the "state" parameter that choose a lasting mood. The value 1 is missing because
  // it means standing, which gets its own transitions below.
  const std::pair<const char*, int> byState[] = {{"SLEEP", 2}, {"JOY", 3}, {"EVOLVE", 4}, {"SAD", 5}};
  for (const auto& [to, value] : byState) {
    // Starting from ANY lets one mood follow another directly: a change of the parameter from 2 to
    // 3 leads from SLEEP to JOY without standing in between.
    transitions.push_back({{"from", "ANY"}, {"to", to}, {"conditions", {Condition("state", "Equals", value)}}});
  }
  // Back to standing only from the looping moods: the short motions end on their own.
  for (const auto& [from, value] : byState) {
    (void)value;
    transitions.push_back({{"from", from}, {"to", "STAND"}, {"conditions", {Condition("state", "Equals", 1)}}});
  }
  // The three short motions start from STAND only, so a touch does not interrupt a lasting mood.
  transitions.push_back({{"from", "STAND"}, {"to", "TOUCH"}, {"conditions", {Condition("touchMotNumber", "Equals", 1)}}});
  transitions.push_back({{"from", "STAND"}, {"to", "IDLE"}, {"conditions", {{{"param", "isIdle"}, {"mode", "If"}}}}});
  transitions.push_back({{"from", "STAND"}, {"to", "SELECT"}, {"conditions", {{{"param", "isSelect"}, {"mode", "If"}}}}});
  // These carry an exit time and no condition, so no parameter has to change for the model to
  // stand again.
  for (const char* from : {"TOUCH", "IDLE", "SELECT"})
    transitions.push_back({{"from", from}, {"to", "STAND"}, {"exitTime", 1.0}});
  // The parameter "state" starts at 1, which matches none of the ANY transitions, so a new model
  // stays in its default state STAND.
  return {
      {"type", "Animator"},
      {"parameters", {{"state", 1}, {"touchMotNumber", 0}, {"isIdle", false}, {"isSelect", false}}},
      {"layers",
       {{{"name", "Base"}, {"defaultState", "STAND"}, {"states", std::move(states)}, {"transitions", std::move(transitions)}}}}};
}

// ============================================================ [template]

struct FacePart {
  // The name without the species prefix; MakeSpeciesArt and ModelObject both put the same prefix
  // in front, and the two results have to agree for the picture to be found.
  std::string sprite;
  // For a single part this is the only picture. For a pair it is the one that goes into the atlas
  // and is shown on both sides.
  Placed left;
  Placed right;  // empty image for single parts
  bool pair = false;
};

// The result of drawing a species once. The model, the silhouette and the icon are all made from
// it, which keeps their proportions the same.
struct Drawn {
  Rig rig;
  Rgba glow;
  Placed body;
  std::map<std::string, FacePart> face;  // by object name
};

// Draws the body first, because the rig that DrawBody returns tells where the face parts belong
// and how large they are. Each face part is then drawn on a canvas of its own, so that the
// Animator can switch it.
Drawn DrawSpecies(const Species& _species) {
  Drawn d;
  Canvas canvas(MODEL_SIZE, MODEL_SIZE);
  Painter p(canvas);
  d.rig = DrawBody(p, _species);
  d.glow = SpeciesColours(_species).glow;
  // Only the body has been painted on this canvas so far, so the crop and its centre are the
  // body's alone.
  d.body = Cropped(canvas);
  const Rig& r = d.rig;
  const float er = r.eyeRadius;
  const auto pair = [&](const char* _sprite, P _l, P _rr, float _extent, const std::function<void(Painter&, P)>& _draw) {
    // Each side is drawn at its own anchor, so the two centres are measured rather than mirrored.
    // RenderAround calls the lambda before it returns, which is why capturing by reference is
    // enough.
    FacePart f{_sprite, RenderAround(_l, _extent, [&](Painter& _p) { _draw(_p, _l); }),
               RenderAround(_rr, _extent, [&](Painter& _p) { _draw(_p, _rr); }), true};
    return f;
  };
  const auto single = [&](const char* _sprite, P _at, float _extent, const std::function<void(Painter&, P)>& _draw) {
    return FacePart{_sprite, RenderAround(_at, _extent, [&](Painter& _p) { _draw(_p, _at); }), {}, false};
  };
  // The keys are the object names that ModelObject looks up and the last step of the paths in
  // SWITCHED. An eye radius of 20 gives an extent of 30, half a radius of room around the eye.
  d.face["EyesOpen"] =
      pair("eye_open", r.eyeLeft, r.eyeRight, er * 1.5f, [&](Painter& _p, P _c) { DrawEyeOpen(_p, _c, er, r.iris); });
  d.face["EyesClosed"] =
      pair("eye_closed", r.eyeLeft, r.eyeRight, er * 1.5f, [&](Painter& _p, P _c) { DrawEyeClosed(_p, _c, er); });
  d.face["EyesHappy"] = pair("eye_happy", r.eyeLeft, r.eyeRight, er * 1.5f, [&](Painter& _p, P _c) { DrawEyeHappy(_p, _c, er); });
  d.face["Blush"] = pair("blush", r.blushLeft, r.blushRight, r.blushRadius * 1.6f,
                         [&](Painter& _p, P _c) { DrawBlush(_p, _c, r.blushRadius); });
  const float mw = r.mouthWidth;
  d.face["MouthSmile"] = single("mouth_smile", r.mouth, mw * 1.6f, [&](Painter& _p, P _c) { DrawMouthSmile(_p, _c, mw); });
  d.face["MouthOpen"] = single("mouth_open", r.mouth, mw * 1.6f, [&](Painter& _p, P _c) { DrawMouthOpen(_p, _c, mw); });
  d.face["MouthSad"] = single("mouth_sad", r.mouth, mw * 1.6f, [&](Painter& _p, P _c) { DrawMouthSad(_p, _c, mw); });
  return d;
}

// The common sprites' sizes as the models show them.
constexpr float TEAR_SIZE = 12.0f;
// The height of the first Z; ModelObject makes the width 0.8 of it and the later Z's smaller.
constexpr float Z_SIZE = 34.0f;
constexpr float SPARKLE_SIZE = 26.0f;

Json ModelObject(const std::string& _name, const Drawn& _d, const std::string& _bodySprite, const std::string& _prefix,
                 bool _silhouette) {
  // Two origins are in use: the Body object sits at the feet, so its children are placed relative
  // to feet, while direct children of the model are placed relative to centre. Mixing them up
  // shifts a part by the distance between the two.
  const P feet{MODEL_SIZE * 0.5f, FEET_Y};
  const P centre{MODEL_SIZE * 0.5f, MODEL_SIZE * 0.5f};
  const Rig& r = _d.rig;
  // The pictures of everything but the body; a silhouette keeps the objects without them.
  const auto picture = [&](const std::string& _sprite, const std::optional<std::string>& _colour = std::nullopt) {
    // A silhouette gets an empty list here but the same objects, sizes and clips, so the
    // Animator's paths lead to an object in both trees.
    return _silhouette ? Json::array() : Json::array({ImageComponent(_sprite, _colour)});
  };
  const auto with = [](Json _components, Json _more) {
    for (auto& c : _more) _components.push_back(std::move(c));
    return _components;
  };

  Json face = Json::array();
  // Face parts start as STAND shows them, so the first frame is right before the Animator wakes.
  const std::map<std::string, bool> standing = {{"EyesOpen", true}, {"EyesClosed", false}, {"EyesHappy", false},
                                                {"Blush", true},    {"MouthSmile", true},  {"MouthOpen", false},
                                                {"MouthSad", false}};
  // Each name has to be a key of both _d.face and standing, because at() throws on a missing one.
  for (const char* name : {"Blush", "EyesOpen", "EyesClosed", "EyesHappy", "MouthSmile", "MouthOpen", "MouthSad"}) {
    const FacePart& f = _d.face.at(name);
    const std::string sprite = _prefix + f.sprite;
    const bool active = standing.at(name);
    if (f.pair) {
      // The pair's object sits midway between the two centres. With centres at x 130 and 190 it is
      // at 160, and L and R are placed at -30 and +30.
      const P mid = Lerp(f.left.centre, f.right.centre, 0.5f);
      // R uses the left picture's size as well, since the left picture is the only one in the
      // atlas and would otherwise be stretched.
      Json children = Json::array({Object("L", Rel(f.left.centre, mid), SizeOf(f.left.image), picture(sprite)),
                                   Object("R", Rel(f.right.centre, mid), SizeOf(f.left.image), picture(sprite))});
      // The distance between the centres plus one picture's width reaches from outer edge to outer
      // edge: centres 60 apart and pictures 20 wide give 80.
      const P span = f.right.centre - f.left.centre;
      // STAND and IDLE play "blink" on this object, the parent of L and R, so one clip closes both
      // eyes at once.
      Json components = std::string(name) == "EyesOpen" ? Json::array({AnimationComponent({BlinkClip()})}) : Json::array();
      face.push_back(Object(name, Rel(mid, feet),
                            {span.x + static_cast<double>(f.right.image.width()), static_cast<double>(f.right.image.height())},
                            std::move(components), std::move(children), active));
    } else {
      face.push_back(Object(name, Rel(f.left.centre, feet), SizeOf(f.left.image), picture(sprite), Json::array(), active));
    }
  }
  // Below the right eye and a little to its right: a radius of 10 puts the tear 3 pixels right of
  // and 16 below the eye's centre.
  const P tearAt{r.eyeRight.x + r.eyeRadius * 0.3f, r.eyeRight.y + r.eyeRadius * 1.6f};
  // The fade group is there for the alpha keys of "fall". The tear starts inactive because STAND
  // does not show it.
  face.push_back(Object("Tear", Rel(tearAt, feet), {TEAR_SIZE, TEAR_SIZE * 1.6},
                        with(picture("tear"), Json::array({FadeGroup(), AnimationComponent({FallClip()})})), Json::array(),
                        false));

  // Face has no offset and no size, so it shares the body's origin and the parts' places relative
  // to the feet hold. The body's picture bypasses picture(), as it is the one a silhouette keeps.
  Json bodyChildren = Json::array(
      {Object("BodyImage", Rel(_d.body.centre, feet), SizeOf(_d.body.image), Json::array({ImageComponent(_bodySprite)})),
       Object("Face", {0, 0}, {0, 0}, Json::array(), std::move(face))});

  const float bodyTop = _d.body.centre.y - static_cast<float>(_d.body.image.height()) * 0.5f;
  const P bodyMid = _d.body.centre;
  Json zs = Json::array();
  for (int i = 0; i < 3; ++i) {
    // Delays of 0, 1 and 2 seconds spread the Z's evenly over the clip's 3 seconds. The name stays
    // "float" because the states ask for it by that name.
    const Clip clip = FloatClip().Delayed(1.0 * i, "float");
    // Each Z is smaller than the one before: 34, 28.9 and 23.8 pixels high.
    const double size = Z_SIZE * (1.0 - 0.15 * i);
    zs.push_back(Object("Z" + std::to_string(i + 1), {0, 0}, {size * 0.8, size},
                        with(picture("zzz"), Json::array({FadeGroup(0.0), AnimationComponent({clip})}))));
  }
  // Beside the top of the head, but held inside the model: at a model size of 320, a head top at
  // (290, 30) gives (280, 50) instead of (300, 30).
  const P zAt{std::min(r.headTop.x + 10.0f, MODEL_SIZE - 40.0f), std::max(r.headTop.y, 50.0f)};
  Json sparkles = Json::array();
  // Spread around the body in proportion to its width: upper left, right at mid height, and lower
  // left just above the feet.
  const P sparkleAt[] = {{bodyMid.x - _d.body.image.width() * 0.42f, bodyTop + 30.0f},
                         {bodyMid.x + _d.body.image.width() * 0.45f, bodyMid.y - 10.0f},
                         {bodyMid.x - _d.body.image.width() * 0.3f, FEET_Y - 30.0f}};
  for (int i = 0; i < 3; ++i) {
    // Delays of 0, 0.4 and 0.8 seconds are thirds of the 1.2 second clip, so the sparkles light up
    // in turn.
    const Clip clip = TwinkleClip().Delayed(0.4 * i, "twinkle");
    const double size = SPARKLE_SIZE * (i == 1 ? 1.3 : 1.0);
    sparkles.push_back(Object("S" + std::to_string(i + 1), Rel(sparkleAt[i], centre), {size, size},
                              with(picture("sparkle"), Json::array({FadeGroup(0.0), AnimationComponent({clip})}))));
  }

  // Based on the longer side, so the glow stays round and reaches past the body: a body of 200 x
  // 150 gets a glow of 320.
  const double glowSize = std::max(_d.body.image.width(), _d.body.image.height()) * 1.6;
  // The names here form the paths in SWITCHED and States(), so a rename has to be made in both
  // places. Glow, Zzz and Sparkle start inactive, as STAND hides them; the shadow is not switched
  // and stays in each state.
  Json children = Json::array({
      Object("Shadow", Rel({MODEL_SIZE * 0.5f, FEET_Y + (r.floating ? 4.0f : 0.0f)}, centre),
             {r.shadowWidth, r.shadowWidth * 0.2}, picture("shadow")),
      Object("Glow", Rel(bodyMid, centre), {glowSize, glowSize},
             with(picture("glow", ToHex(_d.glow)), Json::array({FadeGroup(), AnimationComponent({PulseClip()})})), Json::array(),
             false),
      // The body is what the home camera outlines: a layer of its own in the "Anima" layer.
      Object("Body", Rel(feet, centre), {MODEL_SIZE, MODEL_SIZE},
             Json::array({AnimationComponent(BodyClips()), Json{{"type", "RenderLayer"}, {"layer", "Anima"}}}),
             std::move(bodyChildren)),
      Object("Zzz", Rel(zAt, centre), {60, 60}, Json::array(), std::move(zs), false),
      Object("Sparkle", {0, 0}, {MODEL_SIZE, MODEL_SIZE}, Json::array(), std::move(sparkles), false),
  });
  return Object(_name, {0, 0}, {MODEL_SIZE, MODEL_SIZE},
                Json::array({AnimatorComponent(), Json{{"type", "MaterialAdaptiveScaler"}}}), std::move(children));
}

// ============================================================ [icon]

// The portrait at `_size` pixels square: the box icon at ICON_SIZE, the desktop icon at each of its sizes.
NamedImage MakeIcon(const Species& _species, const Drawn& _d, int _size = ICON_SIZE) {
  const float size = static_cast<float>(_size);
  Canvas icon(_size, _size);
  {
    // The disc gets a painter of its own that works in icon pixels; the body below needs one that
    // works in model pixels.
    Painter p(icon);
    const P c{size * 0.5f, size * 0.5f};
    // A soft disc of the habitat behind, so the habitat reads in the box at a glance.
    p.Fill(Circle(c, size * 0.47f), Brush::Linear({c.x, 0}, Lighter(HabitatColour(_species.type), 0.7f), {c.x, size},
                                                  Lighter(HabitatColour(_species.type), 0.35f)));
  }
  // Fit the body's box into the icon, a little smaller for earlier stages.
  const float w = static_cast<float>(_d.body.image.width());
  const float h = static_cast<float>(_d.body.image.height());
  // The longer side is fitted to 112 of 128 pixels, and the cap of 0.56 takes over below 200 model
  // pixels, so small bodies stay small. A side of 250 gives 0.448; a side of 160 would give 0.7
  // and is held at 0.56, about 90 pixels. The last factor carries this over to other icon sizes.
  const float scale = std::min(0.56f, 112.0f / std::max(w, h)) * size / ICON_SIZE;
  // Puts the body's centre at the middle of the icon, slightly low. For a centre of (160, 180),
  // scale 0.448 and size 128 the offset is (-7.68, -14.08).
  const P offset = P{size * 0.5f, size * 0.52f} - _d.body.centre * scale;
  Painter p(icon, scale, offset, scale);
  // The body is drawn again at the icon's scale instead of shrinking the model's picture, so large
  // icons stay sharp. The face is the one STAND shows, painted after the body so that it lies on
  // top.
  const Rig r = DrawBody(p, _species);
  DrawBlush(p, r.blushLeft, r.blushRadius);
  DrawBlush(p, r.blushRight, r.blushRadius);
  DrawEyeOpen(p, r.eyeLeft, r.eyeRadius, r.iris);
  DrawEyeOpen(p, r.eyeRight, r.eyeRadius, r.iris);
  DrawMouthSmile(p, r.mouth, r.mouthWidth);
  return {ModelName(_species.id), std::move(icon)};
}

}  // namespace

const std::vector<std::string>& AnimaStateNames() {
  // Built on the first call and kept, so the returned reference stays valid until the program
  // ends.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const StateDef& s : States()) out.emplace_back(s.name);
    return out;
  }();
  return names;
}

SpeciesArt MakeSpeciesArt(const Species& _species) {
  // One drawing feeds the sprites, both object trees and the icon.
  const Drawn d = DrawSpecies(_species);
  SpeciesArt art;
  const std::string name = ModelName(_species.id);
  art.atlasName = name + "_atlas";
  const std::string prefix = name + "_";
  art.sprites.push_back({prefix + "body", d.body.image});
  // Tinted from the body's own picture, so the silhouette has the same size and can take the
  // body's place in the tree.
  art.sprites.push_back({prefix + "body_sil", d.body.image.Tinted({0, 0, 0, 1})});
  // The map is sorted by object name, so the sprites come in the same order on each run.
  for (const auto& [object, part] : d.face) {
    (void)object;
    art.sprites.push_back({prefix + part.sprite, part.left.image});
  }
  art.model = {{"atlases", {art.atlasName, ANIMA_COMMON_ATLAS}},
               {"object", ModelObject(name, d, prefix + "body", prefix, false)}};
  // The common atlas is not listed, because the parts that use it have no picture in a silhouette.
  art.silhouette = {{"atlases", {art.atlasName}},
                    {"object", ModelObject(SilhouetteName(_species.id), d, prefix + "body_sil", prefix, true)}};
  art.icon = MakeIcon(_species, d);
  return art;
}

NamedImage MakeAppIcon(const Species& _species, int _size) { return MakeIcon(_species, DrawSpecies(_species), _size); }

NamedImage MakeMaskableAppIcon(const Species& _species, int _size) {
  const float size = static_cast<float>(_size);
  Canvas icon(_size, _size);
  {
    Painter p(icon);
    p.Fill(RoundRect({size * 0.5f, size * 0.5f}, size, size, 0.0f),
           Brush::Linear({size * 0.5f, 0}, Hex("#FFE8F0"), {size * 0.5f, size}, Hex("#E4EEFF")));
  }
  // For 512 the portrait is 410 pixels and starts at 51; for 192 it is 154 and starts at 19. When
  // the remainder is odd, the extra pixel falls to the right and bottom.
  const int inner = static_cast<int>(std::lround(size * 0.8f));
  const int at = (_size - inner) / 2;
  const NamedImage portrait = MakeIcon(_species, DrawSpecies(_species), inner);
  for (int y = 0; y < inner; ++y) {
    // Blended rather than copied, so the background shows through around the portrait's round
    // disc.
    for (int x = 0; x < inner; ++x) icon.Blend(at + x, at + y, portrait.image.At(x, y), 1.0f);
  }
  return {portrait.name, std::move(icon)};
}

std::vector<NamedImage> MakeAnimaCommonSprites() {
  // ModelObject asks for these sprites by name without a species prefix, so the names have to
  // match the ones used there.
  std::vector<NamedImage> out;
  {
    // Five times as wide as high, like the shadow object, whose height is 0.2 of its width.
    Canvas c(200, 40);
    Painter p(c);
    DrawGlow(p, Ellipse({100, 20}, 84, 12), WithAlpha(palette::TEXT, 0.32f), 14);
    out.push_back({"shadow", std::move(c)});
  }
  {
    Canvas c(256, 256);
    Painter p(c);
    // A wide soft light with a smaller, brighter core over it. It is white because each model
    // passes its own glow colour along with the picture.
    DrawGlow(p, Circle({128, 128}, 70), WithAlpha(palette::WHITE, 0.9f), 110);
    DrawGlow(p, Circle({128, 128}, 40), palette::WHITE, 50);
    out.push_back({"glow", std::move(c)});
  }
  {
    Canvas c(40, 48);
    Painter p(c);
    DrawZ(p, {20, 24}, 36);
    out.push_back({"zzz", std::move(c)});
  }
  {
    Canvas c(48, 48);
    Painter p(c);
    DrawSparkle(p, {24, 24}, 22, Hex("#FFF3B0"));
    out.push_back({"sparkle", std::move(c)});
  }
  {
    Canvas c(24, 38);
    Painter p(c);
    DrawTear(p, {12, 26}, 10);
    out.push_back({"tear", std::move(c)});
  }
  return out;
}

}  // namespace artgen
