// Index:
//   [helpers]   parsing numbers, colours and keys; quoting and unescaping text
//   [checks]    what a command's words must be, tested before anything runs
//   [runs]      what each built-in command does to the live game
//   [table]     the built-in commands, one row each: name, argument counts, check, run
//   then the runner itself: parsing a script, running it, looking values up in the state.
#include "engine/automation.h"

#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string_view>

#include "engine/assert.h"
#include "engine/clock.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace engine {
namespace {

// [SECTION] [helpers]

// The keys a script can press, by the names it writes.
std::optional<Key> KeyByName(const std::string& _name) {
  // The lookup is exact and case-sensitive, so "enter" is no key. CheckKey's message spells out
  // the same names and has to change together with this table.
  static const std::map<std::string, Key> keys = {{"ESCAPE", Key::ESCAPE}, {"ENTER", Key::ENTER}, {"SPACE", Key::SPACE},
                                                  {"LEFT", Key::LEFT},     {"RIGHT", Key::RIGHT}, {"UP", Key::UP},
                                                  {"DOWN", Key::DOWN}};
  const auto it = keys.find(_name);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

// True only when the whole word is one integer that fits: from_chars takes no leading blank or
// plus, and "12ab" stops early and is refused. On failure `_out` may still have been written (12
// in that case), so the return value decides, not `_out`.
bool ParseInt(const std::string& _s, long long& _out) {
  auto [p, ec] = std::from_chars(_s.data(), _s.data() + _s.size(), _out);
  return ec == std::errc() && p == _s.data() + _s.size();
}

// A plain decimal number (digits, an optional sign, point and exponent), finite. strtod reads
// it in the C locale the program runs in; what strtod takes and such a number is not (leading
// blanks, a plus, hexadecimal) is refused first. (Some C++ libraries, the WebAssembly build's
// among them, have no from_chars for floating point.)
bool ParseNumber(const std::string& _s, double& _out) {
  // The first character keeps out words such as "inf" and "nan" that strtod would accept. "-inf"
  // still passes here and is caught by the isfinite test below.
  if (_s.empty() || !(std::isdigit(static_cast<unsigned char>(_s[0])) || _s[0] == '-' || _s[0] == '.')) return false;
  if (_s.find_first_of("xXpP") != std::string::npos) return false;
  // strtod sets errno on a range error but never clears it, so an old ERANGE would make a good
  // number look bad.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(_s.c_str(), &end);
  // An end short of the last character means trailing junk, as in "1.5s". ERANGE refuses "1e400",
  // and because of that a word accepted here can later go through std::stod without it throwing.
  if (end != _s.c_str() + _s.size() || errno == ERANGE || !std::isfinite(v)) return false;
  _out = v;
  return true;
}

// Removes blanks at both ends; a string of nothing but blanks becomes empty. The '\r' matters for
// scripts with Windows line ends, since getline leaves it at the end of each line.
std::string Trim(const std::string& _s) {
  const size_t b = _s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = _s.find_last_not_of(" \t\r");
  return _s.substr(b, e - b + 1);
}

// Turns \n into a line break and a doubled backslash into one; any other backslash stays as it is.
// Reading left to right and skipping both characters of a pair matters: two backslashes followed
// by n give one backslash and an n, not a line break.
std::string Unescape(const std::string& _s) {
  std::string out;
  for (size_t i = 0; i < _s.size(); ++i) {
    if (_s[i] == '\\' && i + 1 < _s.size() && _s[i + 1] == 'n') {
      out.push_back('\n');
      ++i;
    } else if (_s[i] == '\\' && i + 1 < _s.size() && _s[i + 1] == '\\') {
      out.push_back('\\');
      ++i;
    } else {
      out.push_back(_s[i]);
    }
  }
  return out;
}

// For failure messages: a line break is written as \n so that the message stays on one line. Other
// characters pass unchanged, quotes and backslashes included.
std::string Quote(const std::string& _s) {
  std::string out = "\"";
  for (char c : _s) {
    if (c == '\n')
      out += "\\n";
    else
      out.push_back(c);
  }
  return out + "\"";
}

// "RRGGBB" as bytes.
std::optional<std::array<int, 3>> ParseRgb(const std::string& _s) {
  // The fixed length lets the loop read three pairs without further bounds checks. "FF8000" gives
  // 255, 128, 0.
  if (_s.size() != 6) return std::nullopt;
  std::array<int, 3> rgb{};
  for (size_t i = 0; i < 3; ++i) {
    int v = 0;
    auto [p, ec] = std::from_chars(_s.data() + 2 * i, _s.data() + 2 * i + 2, v, 16);
    // from_chars stops at the first character that is no hex digit, so "1G" would read as 1 if the
    // end of the pair were not compared.
    if (ec != std::errc() || p != _s.data() + 2 * i + 2) return std::nullopt;
    rgb[i] = v;
  }
  return rgb;
}

// [SECTION] [checks] What a command's words must be, tested before anything runs.

bool IsNumber(const std::string& _word, std::string& _what) {
  double d = 0;
  if (ParseNumber(_word, d)) return true;
  _what = "bad number '" + _word + "'";
  return false;
}

// As with the other checks, `_what` is written only on failure, and every failure writes it. Parse
// goes by that text, not by the returned bool.
bool IsCount(const std::string& _word, std::string& _what) {
  long long n = 0;
  if (ParseInt(_word, n) && n >= 0) return true;
  _what = "bad count '" + _word + "' (a whole number of 0 or more)";
  return false;
}

// A wall-clock move of more than 100 years is a mistake, not a test of the game.
bool IsClockMove(const std::string& _word, std::string& _what) {
  if (!IsNumber(_word, _what)) return false;
  // The absolute value limits moves in both directions. IsNumber has already accepted the word, so
  // std::stod cannot throw here.
  if (std::fabs(std::stod(_word)) <= WallClock::MAX_SCRIPT_MOVE_SECONDS) return true;
  _what = "a clock move is limited to 100 years (" + std::to_string(static_cast<long long>(WallClock::MAX_SCRIPT_MOVE_SECONDS)) +
          " s), not '" + _word + "'";
  return false;
}

// Zero is allowed. RunSeconds then runs no frame at all.
bool IsDuration(const std::string& _word, std::string& _what) {
  if (!IsNumber(_word, _what)) return false;
  if (std::stod(_word) >= 0) return true;
  _what = "a duration cannot be negative: '" + _word + "'";
  return false;
}

using Args = std::vector<std::string>;

// Parse compares the number of words with the command's table row before it calls a check, so a
// check may index up to minArgs without looking. Words beyond that are optional and need a size
// test first, as in CheckUntilActive and CheckColor.
bool CheckCount(const Args& _args, std::string& _what) { return IsCount(_args[0], _what); }
bool CheckDuration(const Args& _args, std::string& _what) { return IsDuration(_args[0], _what); }
// The duration test comes first, so a negative absence is reported as such. Unlike `clock`, which
// may move backwards, `leave` and `interrupt` accept only 0 or more.
bool CheckAbsence(const Args& _args, std::string& _what) { return IsDuration(_args[0], _what) && IsClockMove(_args[0], _what); }
bool CheckClockMove(const Args& _args, std::string& _what) { return IsClockMove(_args[0], _what); }
bool CheckPoint(const Args& _args, std::string& _what) { return IsNumber(_args[0], _what) && IsNumber(_args[1], _what); }
bool CheckUntilActive(const Args& _args, std::string& _what) { return _args.size() < 2 || IsCount(_args[1], _what); }
bool CheckSlider(const Args& _args, std::string& _what) { return IsNumber(_args[1], _what); }

bool CheckToggle(const Args& _args, std::string& _what) {
  if (_args[1] == "on" || _args[1] == "off") return true;
  _what = "expected on or off, found '" + _args[1] + "'";
  return false;
}

bool CheckKey(const Args& _args, std::string& _what) {
  if (KeyByName(_args[0])) return true;
  _what = "unknown key '" + _args[0] + "' (ESCAPE, ENTER, SPACE, LEFT, RIGHT, UP, DOWN)";
  return false;
}

// The range also guarantees that RunWheel's cast from long long to int loses nothing.
bool CheckWheel(const Args& _args, std::string& _what) {
  long long steps = 0;
  if (ParseInt(_args[0], steps) && steps >= -100 && steps <= 100) return true;
  _what = "bad wheel steps '" + _args[0] + "' (a whole number from -100 to 100)";
  return false;
}

bool CheckColor(const Args& _args, std::string& _what) {
  if (!ParseRgb(_args[1])) {
    _what = "a colour is six hex digits RRGGBB (no '#', which starts a comment), found '" + _args[1] + "'";
    return false;
  }
  long long tolerance = 0;
  // The tolerance is optional, so it is looked at only when a third word exists. It applies to
  // each colour channel on its own, which is why 255 is the largest useful value.
  if (_args.size() > 2 && (!ParseInt(_args[2], tolerance) || tolerance < 0 || tolerance > 255)) {
    _what = "the tolerance is a whole number from 0 to 255, found '" + _args[2] + "'";
    return false;
  }
  return true;
}

// Only tests the syntax. RunExpectState parses the same word again and relies on this check, as
// json::parse would throw on bad text.
bool CheckStateValue(const Args& _args, std::string& _what) {
  if (nlohmann::json::accept(_args[1])) return true;
  _what = "the expected value is not JSON: " + _args[1];
  return false;
}

// [SECTION] [runs] What each built-in command does to the live game.

// What a built-in command works on while it runs.
struct Session {
  // Built anew by Execute for each command. `what` and `quit` refer to variables of the caller, so
  // what a command writes there outlives the session.
  Engine& engine;
  ScriptHost& host;
  std::ostream& out;
  std::string& what;  // why the command failed
  bool& quit;         // set by quit: the script ends here

  void RunFrames(long long _count) {
    for (long long i = 0; i < _count; ++i) host.RunOneFrame();
  }
  // Runs whole frames until the time is covered, so a part of a frame rounds up: 0.25 s with
  // frames of 0.1 s runs 3. The frame time must be above 0 for the loop to end.
  void RunSeconds(double _seconds) {
    double elapsed = 0.0;
    // The small margin absorbs rounding in the sum. Ten additions of 0.1 give 0.9999999999999999,
    // and without the margin a wait of 1 second would run an eleventh frame.
    while (elapsed + 1e-9 < _seconds) {
      host.RunOneFrame();
      elapsed += host.FrameTime();
    }
  }
  // A finger presses at a point and lifts a frame later, as a tap would.
  void PressAt(Vec2 _p) {
    // The frame between press and lift lets the game see the finger down before it goes up. The
    // second frame lets it react to the lift before the next command looks at the result.
    engine.input().FingerDown(0, _p);
    host.RunOneFrame();
    engine.input().FingerUp(0);
    host.RunOneFrame();
  }
  // Returns null and fills `what` when the world finds no such object, so a caller only has to
  // return false.
  GameObject* ActiveObject(const std::string& _name) {
    GameObject* o = engine.world().Find(_name);
    if (!o) what = "no active object '" + _name + "'";
    return o;
  }
  // Whether a touch at (_x, _y) would reach the object `_name` (nothing else on top).
  bool Reachable(const std::string& _name, Vec2 _p) {
    World& world = engine.world();
    GameObject* target = world.Find(_name);
    GameObject* hit = EventSystem::Raycast(world, _p);
    // Three cases count as reaching the object: it is hit itself, something below it in the tree
    // is hit (a label on a button, say), or the event system hands the touch on what was hit to
    // this object.
    if (hit && (hit == target || hit->IsDescendantOf(target) || EventSystem::PointerTarget(hit) == target)) return true;
    if (!hit) {
      what = "nothing takes touches at the centre of '" + _name + "'";
    } else {
      what = "the touch would not reach '" + _name + "': '" + hit->PathName() + "' is on top";
    }
    return false;
  }
};

bool RunFrames(Session& _s, const Args& _args) {
  long long count = 0;
  ParseInt(_args[0], count);
  _s.RunFrames(count);
  return true;
}

bool RunSeconds(Session& _s, const Args& _args) {
  _s.RunSeconds(std::stod(_args[0]));
  return true;
}

// The object is looked for before the first frame and again after each one, so an object already
// there costs no frame. With a limit of 0 the command is a plain test of the present state.
bool RunUntilActive(Session& _s, const Args& _args) {
  long long maxFrames = 3600;
  // The result of ParseInt can be ignored because CheckUntilActive has already accepted the word.
  if (_args.size() > 1) ParseInt(_args[1], maxFrames);
  long long ran = 0;
  while (!_s.engine.world().Find(_args[0])) {
    if (ran >= maxFrames) {
      _s.what = "no active object '" + _args[0] + "' after " + std::to_string(maxFrames) + " frames";
      return false;
    }
    _s.host.RunOneFrame();
    ++ran;
  }
  return true;
}

bool RunTap(Session& _s, const Args& _args) {
  GameObject* o = _s.ActiveObject(_args[0]);
  if (!o) return false;
  const Vec2 c = DisplayRect(*o).Center();
  // Tested before any input is sent, so a tap that fails leaves the finger and the game untouched
  // and runs no frame.
  if (!_s.Reachable(_args[0], c)) return false;
  _s.PressAt(c);
  return true;
}

// Points are in logical screen pixels, the same space as the centre used by RunHold. CheckPoint
// must have accepted both words.
Vec2 PointOf(const Args& _args) { return Vec2{static_cast<float>(std::stod(_args[0])), static_cast<float>(std::stod(_args[1]))}; }

// The finger stays down after this command, until touch-up or another command that lifts it. All
// touch commands share finger 0, so a tap, hold, slider or toggle in between would end a drag that
// is under way.
bool RunTouchDown(Session& _s, const Args& _args) {
  _s.engine.input().FingerDown(0, PointOf(_args));
  _s.host.RunOneFrame();
  return true;
}

bool RunTouchMove(Session& _s, const Args& _args) {
  _s.engine.input().FingerMove(0, PointOf(_args));
  _s.host.RunOneFrame();
  return true;
}

bool RunTouchUp(Session& _s, const Args& /*_args*/) {
  _s.engine.input().FingerUp(0);
  _s.host.RunOneFrame();
  return true;
}

// Presses the middle of the logical screen, whatever lies there; unlike a tap, it does not ask
// what would take the touch.
bool RunHold(Session& _s, const Args& _args) {
  _s.engine.input().FingerDown(0, Vec2{LOGICAL_SCREEN_WIDTH * 0.5f, LOGICAL_SCREEN_HEIGHT * 0.5f});
  _s.RunSeconds(std::stod(_args[0]));
  _s.engine.input().FingerUp(0);
  _s.host.RunOneFrame();
  return true;
}

bool RunKey(Session& _s, const Args& _args) {
  // The dereference relies on CheckKey, which lets through only names that KeyByName knows.
  _s.engine.input().PressKey(*KeyByName(_args[0]));
  _s.host.RunOneFrame();
  return true;
}

bool RunWheel(Session& _s, const Args& _args) {
  _s.engine.input().AddWheelSteps(static_cast<int>(std::stoll(_args[0])));
  _s.host.RunOneFrame();
  return true;
}

bool RunSlider(Session& _s, const Args& _args) {
  GameObject* o = _s.ActiveObject(_args[0]);
  if (!o) return false;
  auto* slider = o->GetComponent<Slider>();
  if (!slider) {
    _s.what = "'" + _args[0] + "' is not a slider";
    return false;
  }
  const float value = static_cast<float>(std::stod(_args[1]));
  const Rect r = DisplayRect(*o);
  const float range = slider->m_maxValue - slider->m_minValue;
  // The value's place along the slider, from 0 to 1. A slider whose ends are equal would divide by
  // zero, so it is pressed at its left end.
  float t = range != 0.0f ? (value - slider->m_minValue) / range : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  // The point is kept half a pixel inside the right edge. On a slider at x 100 with width 200 and
  // values 0 to 10, the value 2.5 presses at x 150, and 10 presses at 299.5 instead of 300, which
  // is the edge itself.
  const Vec2 p{std::min(r.x + r.w * t, r.x + r.w - 0.5f), r.y + r.h * 0.5f};
  if (!_s.Reachable(_args[0], p)) return false;
  // The finger presses where the value lies and settles exactly on it, as a drag would.
  _s.engine.input().FingerDown(0, p);
  _s.host.RunOneFrame();
  // The component is fetched again because the frame just run may have removed or disabled it; the
  // value is then left alone. SetValue gives the exact number, which a press at a pixel position
  // may only come near.
  if (slider = o->GetComponent<Slider>(); slider && slider->IsInteractable()) slider->SetValue(value);
  _s.engine.input().FingerUp(0);
  _s.host.RunOneFrame();
  return true;
}

bool RunToggle(Session& _s, const Args& _args) {
  GameObject* o = _s.ActiveObject(_args[0]);
  if (!o) return false;
  auto* toggle = o->GetComponent<Toggle>();
  if (!toggle) {
    _s.what = "'" + _args[0] + "' is not a toggle";
    return false;
  }
  const bool want = _args[1] == "on";
  // Already as wanted: pressing would flip it the wrong way. No input is sent and no frame runs.
  if (toggle->isOn() == want) return true;
  const Vec2 c = DisplayRect(*o).Center();
  if (!_s.Reachable(_args[0], c)) return false;
  _s.PressAt(c);
  // Fetched again after the two frames of the press. A toggle component that is gone by then
  // counts as success; one that is still there must show the wanted state.
  toggle = o->GetComponent<Toggle>();
  if (toggle && toggle->isOn() != want) {
    _s.what = std::string("the toggle stayed ") + (toggle->isOn() ? "on" : "off");
    return false;
  }
  return true;
}

// The player leaves the game (or is interrupted) for a while and comes back.
bool RunAway(Session& _s, const Args& _args, bool _userLeave) {
  // The clock moves between Pause and Resume, so the game finds the time already passed when it
  // comes back. No frame runs here; the next command that runs one shows the effect.
  _s.engine.Pause(_userLeave);
  _s.engine.clock().Move(std::stod(_args[0]));
  _s.engine.Resume();
  return true;
}
bool RunLeave(Session& _s, const Args& _args) { return RunAway(_s, _args, /*_userLeave=*/true); }
bool RunInterrupt(Session& _s, const Args& _args) { return RunAway(_s, _args, /*_userLeave=*/false); }

bool RunClock(Session& _s, const Args& _args) {
  _s.engine.clock().Move(std::stod(_args[0]));
  return true;
}

bool RunExpectActive(Session& _s, const Args& _args) { return _s.ActiveObject(_args[0]) != nullptr; }

// Passes whenever the world finds nothing under that name, so a misspelt name passes too.
bool RunExpectInactive(Session& _s, const Args& _args) {
  if (GameObject* o = _s.engine.world().Find(_args[0])) {
    _s.what = "'" + o->PathName() + "' is active";
    return false;
  }
  return true;
}

bool RunExpectText(Session& _s, const Args& _args) {
  GameObject* o = _s.ActiveObject(_args[0]);
  if (!o) return false;
  const Text* text = o->GetComponent<Text>();
  // The object's own text wins; only without one is a text looked for below it, as for a button
  // named in the script whose label is a child.
  if (!text) text = o->GetComponentInChildren<Text>(false);
  if (!text) {
    _s.what = "'" + _args[0] + "' shows no text element";
    return false;
  }
  const std::string& want = _args.size() > 1 ? _args[1] : std::string{};
  // The comparison is exact, blanks and line breaks included. A line without a text asks for an
  // empty one.
  if (text->text() != want) {
    _s.what = "found " + Quote(text->text());
    return false;
  }
  return true;
}

// The drawn frame's pixels over the object `_args[0]`: at its centre, or anywhere inside it.
bool RunExpectColor(Session& _s, const Args& _args, bool _anywhere) {
  GameObject* o = _s.ActiveObject(_args[0]);
  if (!o) return false;
  Pixels pixels;
  std::string error;
  if (!_s.host.ReadScreen(pixels, &error)) {
    _s.what = error.empty() ? "the frame's pixels cannot be read" : error;
    return false;
  }
  // CheckColor has parsed the same word, so the optional is never empty here.
  const std::array<int, 3> want = *ParseRgb(_args[1]);
  long long tolerance = DEFAULT_COLOR_TOLERANCE;
  if (_args.size() > 2) ParseInt(_args[2], tolerance);
  // The screen's pixels per logical pixel (1 unless the renderer draws larger).
  const float sx = static_cast<float>(pixels.width) / LOGICAL_SCREEN_WIDTH;
  const float sy = static_cast<float>(pixels.height) / LOGICAL_SCREEN_HEIGHT;
  const Rect r = DisplayRect(*o);
  auto matches = [&](int _x, int _y) {
    // Four bytes per pixel, row by row. On a picture 100 wide, pixel (3, 2) starts at (2 * 100 +
    // 3) * 4 = 812. Alpha, the fourth byte, is not compared.
    const size_t i = (static_cast<size_t>(_y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(_x)) * 4;
    for (size_t k = 0; k < 3; ++k) {
      if (std::abs(static_cast<int>(pixels.rgba[i + k]) - want[k]) > tolerance) return false;
    }
    return true;
  };
  auto hex = [&](int _x, int _y) {
    const size_t i = (static_cast<size_t>(_y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(_x)) * 4;
    return fmt::format("{:02X}{:02X}{:02X}", pixels.rgba[i], pixels.rgba[i + 1], pixels.rgba[i + 2]);
  };
  // The first and last pixel that the object touches, both inclusive. At scale 2, an object at x
  // 10.25 with width 5 covers 20.5 to 30.5, so x0 is 20, x1 is ceil(30.5) - 1 = 30 and the centre
  // is 25.
  const int x0 = std::clamp(static_cast<int>(std::floor(r.x * sx)), 0, pixels.width - 1);
  const int y0 = std::clamp(static_cast<int>(std::floor(r.y * sy)), 0, pixels.height - 1);
  // The lower bound x0 keeps the range from being empty: an object thinner than a pixel still has
  // one pixel to test.
  const int x1 = std::clamp(static_cast<int>(std::ceil((r.x + r.w) * sx)) - 1, x0, pixels.width - 1);
  const int y1 = std::clamp(static_cast<int>(std::ceil((r.y + r.h) * sy)) - 1, y0, pixels.height - 1);
  const int cx = (x0 + x1) / 2;
  const int cy = (y0 + y1) / 2;
  if (!_anywhere) {
    if (matches(cx, cy)) return true;
    _s.what = "the centre of '" + _args[0] + "' shows " + hex(cx, cy);
    return false;
  }
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (matches(x, y)) return true;
    }
  }
  _s.what = "no pixel of '" + _args[0] + "' shows " + _args[1] + " (its centre shows " + hex(cx, cy) + ")";
  return false;
}
bool RunExpectColorAtCentre(Session& _s, const Args& _args) { return RunExpectColor(_s, _args, false); }
bool RunExpectColorInside(Session& _s, const Args& _args) { return RunExpectColor(_s, _args, true); }

bool RunExpectState(Session& _s, const Args& _args) {
  const nlohmann::json dump = _s.engine.StateDump();
  const nlohmann::json want = nlohmann::json::parse(_args[1]);
  // `found` points into `dump`, so the dump has to live until the comparison and the message are
  // done.
  const nlohmann::json* found = ScriptRunner::Lookup(dump, _args[0]);
  if (!found) {
    _s.what = "the state has no value at '" + _args[0] + "'";
    return false;
  }
  if (!ScriptRunner::SameValue(*found, want)) {
    _s.what = "found " + found->dump();
    return false;
  }
  return true;
}

bool RunState(Session& _s, const Args& /*_args*/) {
  // The whole state goes out as one line of JSON, and endl flushes it so that a program reading
  // along gets it at once.
  _s.out << _s.engine.StateDump().dump() << std::endl;
  return true;
}

bool RunScreenshot(Session& _s, const Args& _args) {
  std::string error;
  if (_s.host.Screenshot(_args[0], &error)) return true;
  _s.what = error.empty() ? "the screenshot could not be written" : error;
  return false;
}

bool RunQuit(Session& _s, const Args& /*_args*/) {
  // Only sets the flag; Run leaves its loop after this command and returns 0.
  _s.quit = true;
  return true;
}

// As the window's close button: the game may ask first; otherwise the run ends here.
bool RunCloseWindow(Session& _s, const Args& /*_args*/) {
  (void)_s.engine.RequestClose();
  // Gives the game a frame to act on the request. If it ends, Run notices through isQuitRequested
  // as soon as this command returns.
  _s.host.RunOneFrame();
  return true;
}

// [SECTION] [table] The built-in commands.

// How a line's words after the command word are split.
enum class Words {
  SPLIT,           // at every space; '#' starts a comment
  NAME_AND_TEXT,   // NAME, then the rest of the line as written ('\n' escapes, '#' kept)
  NAME_AND_VALUE,  // NAME, then the rest of the line trimmed (a JSON value)
};

// One row drives both phases: Parse uses the word rule, the counts and the check, Execute uses
// `run`. The defaults describe a command without arguments.
struct BuiltInCommand {
  std::string_view name;
  size_t minArgs = 0;
  size_t maxArgs = 0;
  bool (*check)(const Args& _args, std::string& _what) = nullptr;  // null: any words will do
  bool (*run)(Session& _session, const Args& _args) = nullptr;
  Words words = Words::SPLIT;
};

// A new built-in needs only a row here. Several run functions convert or dereference their words
// without testing them, so a row must pair `run` with the check that it relies on, as RunKey does
// with CheckKey.
constexpr std::array BUILT_IN_COMMANDS = {
    BuiltInCommand{.name = "frames", .minArgs = 1, .maxArgs = 1, .check = CheckCount, .run = RunFrames},
    BuiltInCommand{.name = "seconds", .minArgs = 1, .maxArgs = 1, .check = CheckDuration, .run = RunSeconds},
    BuiltInCommand{.name = "until-active", .minArgs = 1, .maxArgs = 2, .check = CheckUntilActive, .run = RunUntilActive},
    BuiltInCommand{.name = "tap", .minArgs = 1, .maxArgs = 1, .run = RunTap},
    BuiltInCommand{.name = "touch-down", .minArgs = 2, .maxArgs = 2, .check = CheckPoint, .run = RunTouchDown},
    BuiltInCommand{.name = "touch-move", .minArgs = 2, .maxArgs = 2, .check = CheckPoint, .run = RunTouchMove},
    BuiltInCommand{.name = "touch-up", .run = RunTouchUp},
    BuiltInCommand{.name = "hold", .minArgs = 1, .maxArgs = 1, .check = CheckDuration, .run = RunHold},
    BuiltInCommand{.name = "slider", .minArgs = 2, .maxArgs = 2, .check = CheckSlider, .run = RunSlider},
    BuiltInCommand{.name = "toggle", .minArgs = 2, .maxArgs = 2, .check = CheckToggle, .run = RunToggle},
    BuiltInCommand{.name = "leave", .minArgs = 1, .maxArgs = 1, .check = CheckAbsence, .run = RunLeave},
    BuiltInCommand{.name = "interrupt", .minArgs = 1, .maxArgs = 1, .check = CheckAbsence, .run = RunInterrupt},
    BuiltInCommand{.name = "clock", .minArgs = 1, .maxArgs = 1, .check = CheckClockMove, .run = RunClock},
    BuiltInCommand{.name = "expect-active", .minArgs = 1, .maxArgs = 1, .run = RunExpectActive},
    BuiltInCommand{.name = "expect-inactive", .minArgs = 1, .maxArgs = 1, .run = RunExpectInactive},
    BuiltInCommand{.name = "expect-text", .minArgs = 1, .maxArgs = 2, .run = RunExpectText, .words = Words::NAME_AND_TEXT},
    BuiltInCommand{.name = "expect-state",
                   .minArgs = 2,
                   .maxArgs = 2,
                   .check = CheckStateValue,
                   .run = RunExpectState,
                   .words = Words::NAME_AND_VALUE},
    BuiltInCommand{.name = "expect-color", .minArgs = 2, .maxArgs = 3, .check = CheckColor, .run = RunExpectColorAtCentre},
    BuiltInCommand{.name = "expect-color-in", .minArgs = 2, .maxArgs = 3, .check = CheckColor, .run = RunExpectColorInside},
    BuiltInCommand{.name = "state", .run = RunState},
    BuiltInCommand{.name = "screenshot", .minArgs = 1, .maxArgs = 1, .run = RunScreenshot},
    BuiltInCommand{.name = "quit", .run = RunQuit},
    BuiltInCommand{.name = "close-window", .run = RunCloseWindow},
    BuiltInCommand{.name = "key", .minArgs = 1, .maxArgs = 1, .check = CheckKey, .run = RunKey},
    BuiltInCommand{.name = "wheel", .minArgs = 1, .maxArgs = 1, .check = CheckWheel, .run = RunWheel},
};

// Names match exactly. The pointer refers to the constant table and stays valid for the whole run;
// null means that the name is not built in.
const BuiltInCommand* FindBuiltIn(std::string_view _name) {
  const auto it = std::find_if(BUILT_IN_COMMANDS.begin(), BUILT_IN_COMMANDS.end(),
                               [&](const BuiltInCommand& _c) { return _c.name == _name; });
  return it == BUILT_IN_COMMANDS.end() ? nullptr : &*it;
}

}  // namespace

// `_out` receives what the `state` command prints, `_err` the messages of scripts that fail.
ScriptRunner::ScriptRunner(Engine& _engine, ScriptHost& _host, std::ostream& _out, std::ostream& _err)
    : m_engine(_engine), m_host(_host), m_out(_out), m_err(_err) {}

// Turns the text into commands without running any, and stops at the first bad line. `_out` then
// still holds the commands before that line. Without an engine only the built-in commands are
// known.
bool ScriptRunner::Parse(const std::string& _fileName, const std::string& _text, std::vector<ScriptCommand>& _out,
                         std::string* _error, const Engine* _engine) {
  std::istringstream in(_text);
  std::string raw;
  int lineNo = 0;
  _out.clear();
  while (std::getline(in, raw)) {
    ++lineNo;
    std::string line = raw;
    // A '#' starts a comment, except inside the text of expect-text.
    std::istringstream words(line);
    std::string first;
    words >> first;
    // The command is looked up on the uncut line because it decides whether a '#' is a comment. A
    // line that starts with '#' matches no command, is split the ordinary way and ends up empty
    // below.
    const BuiltInCommand* builtIn = FindBuiltIn(first);
    const Words split = builtIn ? builtIn->words : Words::SPLIT;
    if (split != Words::NAME_AND_TEXT) {
      // Applies to the JSON value of expect-state as well, even where the '#' stands inside a
      // quoted string.
      if (const size_t hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
    }
    // Blanks at the end go for every kind of line, so they are no part of the text of expect-text
    // either.
    line = Trim(line);
    if (line.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    c.text = line;
    std::istringstream ws(line);
    ws >> c.name;
    if (split != Words::SPLIT) {
      std::string name;
      ws >> name;
      if (!name.empty()) c.args.push_back(name);
      std::string rest;
      std::getline(ws, rest);
      // Only the one separator after the name is removed, so further blanks belong to the text:
      // with two spaces between name and "Hi", the expected text is " Hi".
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest = rest.substr(1);
      if (split == Words::NAME_AND_VALUE) rest = Trim(rest);
      // The text is added even when empty, so "expect-text Title" asks for an empty text. A
      // missing JSON value is not added, and the argument count below then reports it.
      if (split == Words::NAME_AND_TEXT)
        c.args.push_back(Unescape(rest));
      else if (!rest.empty())
        c.args.push_back(rest);
    } else {
      std::string w;
      while (ws >> w) c.args.push_back(w);
    }
    // Least and most number of arguments; left empty for a command that nobody knows. Built-in
    // commands are asked first, here as in Execute, so a command added under a built-in's name is
    // not reached.
    std::optional<std::pair<size_t, size_t>> shape;
    if (builtIn) {
      shape = std::pair{builtIn->minArgs, builtIn->maxArgs};
    } else if (const Engine::ScriptCommandDef* added = _engine ? _engine->FindScriptCommand(c.name) : nullptr) {
      shape = std::pair{added->minArgs, added->maxArgs};
    }
    std::string what;
    if (!shape) {
      what = "unknown command '" + c.name + "'";
    } else if (const auto [minArgs, maxArgs] = *shape; c.args.size() < minArgs || c.args.size() > maxArgs) {
      what = "'" + c.name + "' takes " +
             (minArgs == maxArgs ? std::to_string(minArgs) : std::to_string(minArgs) + " to " + std::to_string(maxArgs)) +
             " argument(s), found " + std::to_string(c.args.size());
    } else if (builtIn && builtIn->check) {
      // The returned bool is not needed, since a failed check leaves its reason in `what`.
      // Commands added by the engine are tested only for their number of arguments.
      builtIn->check(c.args, what);
    }
    if (!what.empty()) {
      if (_error) *_error = _fileName + ":" + std::to_string(lineNo) + ": " + line + ": " + what;
      return false;
    }
    _out.push_back(std::move(c));
  }
  return true;
}

int ScriptRunner::RunFile(const std::string& _path) {
  std::string error;
  auto text = ReadWholeFile(_path, &error, 16 * 1024 * 1024);
  if (!text) {
    m_err << "nappet: script: " << error << "\n";
    return 1;
  }
  return Run(_path, *text);
}

// Returns the exit status: 0 when the script ran through or quit, 1 when it could not be parsed or
// a command failed, otherwise the status with which the game ended. The whole script is parsed
// first, so a mistake in its last line shows before the first command touches the game.
int ScriptRunner::Run(const std::string& _fileName, const std::string& _text) {
  std::vector<ScriptCommand> commands;
  std::string error;
  if (!Parse(_fileName, _text, commands, &error, &m_engine)) {
    m_err << error << "\n";
    return 1;
  }
  for (const ScriptCommand& c : commands) {
    std::string what;
    bool quit = false;
    const bool ok = Execute(c, what, quit);
    // The game itself may end the run (the player chose to quit, or it cannot go on); what the
    // command saw after that does not count.
    if (m_engine.isQuitRequested()) {
      // A game that ends with status 0 is no error, even if the command under way reported a
      // failure.
      if (m_engine.quitStatus() != 0) {
        m_err << _fileName << ":" << c.line << ": " << c.text << ": the game stopped: " << m_engine.quitReason() << "\n";
      }
      return m_engine.quitStatus();
    }
    if (!ok) {
      m_err << _fileName << ":" << c.line << ": " << c.text << ": " << what << "\n";
      return 1;
    }
    if (quit) break;
  }
  return 0;
}

// Follows a dotted path: "player.items.2" takes two keys and then the third element. The value
// reached so far decides how a part is read, so "2" is a key in an object and an index in an
// array. Returns null when a step is missing; the result points into `_doc`.
const nlohmann::json* ScriptRunner::Lookup(const nlohmann::json& _doc, const std::string& _path) {
  const nlohmann::json* at = &_doc;
  size_t start = 0;
  // The comparison includes the end of the path, so an empty path or one that ends in a dot still
  // looks up an empty key instead of returning the value before it.
  while (start <= _path.size()) {
    const size_t dot = _path.find('.', start);
    const std::string part = _path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    if (at->is_object()) {
      auto it = at->find(part);
      if (it == at->end()) return nullptr;
      at = &*it;
    } else if (at->is_array()) {
      long long index = 0;
      if (!ParseInt(part, index) || index < 0 || static_cast<size_t>(index) >= at->size()) return nullptr;
      at = &(*at)[static_cast<size_t>(index)];
    } else {
      return nullptr;
    }
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  return at;
}

// Equality as a script author expects it: 1 equals 1.0, and fractions may differ slightly. Arrays
// and objects are compared by recursion instead of with ==, so that this also holds for numbers
// deep inside.
bool ScriptRunner::SameValue(const nlohmann::json& _a, const nlohmann::json& _b) {
  if (_a.is_number() && _b.is_number()) {
    if (_a.is_number_integer() && _b.is_number_integer()) {
      // The JSON library parses whole numbers of 0 or more as unsigned, while a value set from an
      // int is signed. Reading a large unsigned value as int64_t could turn it negative, so mixed
      // pairs are compared as long double.
      if (_a.is_number_unsigned() || _b.is_number_unsigned()) {
        return _a.get<long double>() == _b.get<long double>();
      }
      return _a.get<int64_t>() == _b.get<int64_t>();
    }
    const double x = _a.get<double>();
    const double y = _b.get<double>();
    // The tolerance is 1e-6 for numbers up to 1 and grows with larger ones. A float 0.1 widened to
    // double differs from a parsed 0.1 by about 1.5e-9 and passes; at 1000000 a difference of up
    // to 1 passes.
    return std::fabs(x - y) <= 1e-6 * std::max({1.0, std::fabs(x), std::fabs(y)});
  }
  if (_a.is_array() && _b.is_array()) {
    if (_a.size() != _b.size()) return false;
    for (size_t i = 0; i < _a.size(); ++i) {
      if (!SameValue(_a[i], _b[i])) return false;
    }
    return true;
  }
  if (_a.is_object() && _b.is_object()) {
    // With equal sizes, finding every key of one object in the other proves that the key sets are
    // the same. The order of keys does not matter.
    if (_a.size() != _b.size()) return false;
    for (auto it = _a.begin(); it != _a.end(); ++it) {
      auto other = _b.find(it.key());
      if (other == _b.end() || !SameValue(it.value(), *other)) return false;
    }
    return true;
  }
  // Strings, booleans, nulls and pairs of different kinds end here; a number never equals the
  // string that spells it.
  return _a == _b;
}

// Runs one parsed command. False means failure, with the reason in `_what`. Only built-in commands
// can set `_quit`, as an added one receives just its words and `_what`.
bool ScriptRunner::Execute(const ScriptCommand& _c, std::string& _what, bool& _quit) {
  if (const BuiltInCommand* builtIn = FindBuiltIn(_c.name)) {
    Session session{.engine = m_engine, .host = m_host, .out = m_out, .what = _what, .quit = _quit};
    return builtIn->run(session, _c.args);
  }
  const Engine::ScriptCommandDef* added = m_engine.FindScriptCommand(_c.name);
  NAPPET_ASSERT(added, "Parse lets through only the commands it knows");
  return added->run(_c.args, _what);
}

}  // namespace engine
