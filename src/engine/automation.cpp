#include "engine/automation.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cmath>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>

#include "engine/clock.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/ui.h"

namespace engine {
namespace {

struct CommandShape {
  size_t minArgs;
  size_t maxArgs;
};

const std::map<std::string, CommandShape>& Shapes() {
  static const std::map<std::string, CommandShape> s = {
      {"frames", {1, 1}},        {"seconds", {1, 1}},         {"until-active", {1, 2}},   {"tap", {1, 1}},
      {"touch-down", {2, 2}},    {"touch-move", {2, 2}},      {"touch-up", {0, 0}},       {"hold", {1, 1}},
      {"slider", {2, 2}},        {"toggle", {2, 2}},          {"leave", {1, 1}},          {"interrupt", {1, 1}},
      {"clock", {1, 1}},         {"expect-active", {1, 1}},   {"expect-inactive", {1, 1}}, {"expect-text", {1, 2}},
      {"expect-state", {2, 2}},  {"expect-color", {2, 3}},    {"expect-color-in", {2, 3}},  {"state", {0, 0}},           {"screenshot", {1, 1}},     {"quit", {0, 0}},
      {"close-window", {0, 0}},  {"key", {1, 1}},            {"wheel", {1, 1}},
  };
  return s;
}

// The keys a script can press, by the names it writes.
std::optional<Key> KeyByName(const std::string& _name) {
  static const std::map<std::string, Key> keys = {{"ESCAPE", Key::ESCAPE}, {"ENTER", Key::ENTER}, {"SPACE", Key::SPACE},
                                                  {"LEFT", Key::LEFT},     {"RIGHT", Key::RIGHT}, {"UP", Key::UP},
                                                  {"DOWN", Key::DOWN}};
  const auto it = keys.find(_name);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

bool ParseInt(const std::string& _s, long long& _out) {
  auto [p, ec] = std::from_chars(_s.data(), _s.data() + _s.size(), _out);
  return ec == std::errc() && p == _s.data() + _s.size();
}

// A plain decimal number (digits, an optional sign, point and exponent), finite. strtod reads
// it in the C locale the program runs in; what strtod takes and such a number is not (leading
// blanks, a plus, hexadecimal) is refused first. (Some C++ libraries, the WebAssembly build's
// among them, have no from_chars for floating point.)
bool ParseNumber(const std::string& _s, double& _out) {
  if (_s.empty() || !(std::isdigit(static_cast<unsigned char>(_s[0])) || _s[0] == '-' || _s[0] == '.')) return false;
  if (_s.find_first_of("xXpP") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(_s.c_str(), &end);
  if (end != _s.c_str() + _s.size() || errno == ERANGE || !std::isfinite(v)) return false;
  _out = v;
  return true;
}

std::string Trim(const std::string& _s) {
  const size_t b = _s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  const size_t e = _s.find_last_not_of(" \t\r");
  return _s.substr(b, e - b + 1);
}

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

std::string Quote(const std::string& _s) {
  std::string out = "\"";
  for (char c : _s) {
    if (c == '\n') out += "\\n";
    else out.push_back(c);
  }
  return out + "\"";
}

// Checks the argument kinds of a parsed command; the message names what is wrong.
// "RRGGBB" as bytes.
std::optional<std::array<int, 3>> ParseRgb(const std::string& _s) {
  if (_s.size() != 6) return std::nullopt;
  std::array<int, 3> rgb{};
  for (size_t i = 0; i < 3; ++i) {
    int v = 0;
    auto [p, ec] = std::from_chars(_s.data() + 2 * i, _s.data() + 2 * i + 2, v, 16);
    if (ec != std::errc() || p != _s.data() + 2 * i + 2) return std::nullopt;
    rgb[i] = v;
  }
  return rgb;
}

bool CheckArgs(const ScriptCommand& _c, std::string& _what) {
  auto number = [&](size_t _i) {
    double d = 0;
    if (ParseNumber(_c.args[_i], d)) return true;
    _what = "bad number '" + _c.args[_i] + "'";
    return false;
  };
  auto count = [&](size_t _i) {
    long long n = 0;
    if (ParseInt(_c.args[_i], n) && n >= 0) return true;
    _what = "bad count '" + _c.args[_i] + "' (a whole number of 0 or more)";
    return false;
  };
  const std::string& n = _c.name;
  if (n == "frames") return count(0);
  if (n == "until-active") return _c.args.size() < 2 || count(1);
  // A wall-clock move of more than 100 years is a mistake, not a test of the game.
  auto clockMove = [&](size_t _i) {
    if (std::fabs(std::stod(_c.args[_i])) <= WallClock::MAX_SCRIPT_MOVE_SECONDS) return true;
    _what = "a clock move is limited to 100 years (" + std::to_string(static_cast<long long>(WallClock::MAX_SCRIPT_MOVE_SECONDS)) +
            " s), not '" + _c.args[_i] + "'";
    return false;
  };
  if (n == "seconds" || n == "hold" || n == "leave" || n == "interrupt") {
    if (!number(0)) return false;
    if (std::stod(_c.args[0]) < 0) {
      _what = "a duration cannot be negative: '" + _c.args[0] + "'";
      return false;
    }
    return n == "seconds" || n == "hold" || clockMove(0);
  }
  if (n == "clock") return number(0) && clockMove(0);
  if (n == "key") {
    if (KeyByName(_c.args[0])) return true;
    _what = "unknown key '" + _c.args[0] + "' (ESCAPE, ENTER, SPACE, LEFT, RIGHT, UP, DOWN)";
    return false;
  }
  if (n == "wheel") {
    long long steps = 0;
    if (ParseInt(_c.args[0], steps) && steps >= -100 && steps <= 100) return true;
    _what = "bad wheel steps '" + _c.args[0] + "' (a whole number from -100 to 100)";
    return false;
  }
  if (n == "touch-down" || n == "touch-move") return number(0) && number(1);
  if (n == "slider") return number(1);
  if (n == "toggle") {
    if (_c.args[1] == "on" || _c.args[1] == "off") return true;
    _what = "expected on or off, found '" + _c.args[1] + "'";
    return false;
  }
  if (n == "expect-color" || n == "expect-color-in") {
    if (!ParseRgb(_c.args[1])) {
      _what = "a colour is six hex digits RRGGBB (no '#', which starts a comment), found '" + _c.args[1] + "'";
      return false;
    }
    long long tolerance = 0;
    if (_c.args.size() > 2 && (!ParseInt(_c.args[2], tolerance) || tolerance < 0 || tolerance > 255)) {
      _what = "the tolerance is a whole number from 0 to 255, found '" + _c.args[2] + "'";
      return false;
    }
    return true;
  }
  if (n == "expect-state") {
    try {
      const nlohmann::json parsed = nlohmann::json::parse(_c.args[1]);
      (void)parsed;
    } catch (const nlohmann::json::exception&) {
      _what = "the expected value is not JSON: " + _c.args[1];
      return false;
    }
  }
  return true;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& _engine, ScriptHost& _host, std::ostream& _out, std::ostream& _err)
    : m_engine(_engine), m_host(_host), m_out(_out), m_err(_err) {}

bool ScriptRunner::Parse(const std::string& _fileName, const std::string& _text, std::vector<ScriptCommand>& _out, std::string* _error,
                         const Engine* _engine) {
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
    if (first != "expect-text") {
      if (const size_t hash = line.find('#'); hash != std::string::npos) line = line.substr(0, hash);
    }
    line = Trim(line);
    if (line.empty()) continue;
    ScriptCommand c;
    c.line = lineNo;
    c.text = line;
    std::istringstream ws(line);
    ws >> c.name;
    if (c.name == "expect-text" || c.name == "expect-state") {
      std::string name;
      ws >> name;
      if (!name.empty()) c.args.push_back(name);
      std::string rest;
      std::getline(ws, rest);
      if (!rest.empty() && (rest[0] == ' ' || rest[0] == '\t')) rest = rest.substr(1);
      if (c.name == "expect-state") rest = Trim(rest);
      if (!rest.empty() || c.name == "expect-text") c.args.push_back(c.name == "expect-text" ? Unescape(rest) : rest);
    } else {
      std::string w;
      while (ws >> w) c.args.push_back(w);
    }
    std::optional<CommandShape> shape;
    if (auto builtIn = Shapes().find(c.name); builtIn != Shapes().end()) {
      shape = builtIn->second;
    } else if (const Engine::ScriptCommandDef* added = _engine ? _engine->FindScriptCommand(c.name) : nullptr) {
      shape = CommandShape{added->minArgs, added->maxArgs};
    }
    std::string what;
    if (!shape) {
      what = "unknown command '" + c.name + "'";
    } else if (c.args.size() < shape->minArgs || c.args.size() > shape->maxArgs) {
      what = "'" + c.name + "' takes " +
             (shape->minArgs == shape->maxArgs ? std::to_string(shape->minArgs)
                                               : std::to_string(shape->minArgs) + " to " + std::to_string(shape->maxArgs)) +
             " argument(s), found " + std::to_string(c.args.size());
    } else {
      CheckArgs(c, what);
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

const nlohmann::json* ScriptRunner::Lookup(const nlohmann::json& _doc, const std::string& _path) {
  const nlohmann::json* at = &_doc;
  size_t start = 0;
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

bool ScriptRunner::SameValue(const nlohmann::json& _a, const nlohmann::json& _b) {
  if (_a.is_number() && _b.is_number()) {
    if (_a.is_number_integer() && _b.is_number_integer()) {
      if (_a.is_number_unsigned() || _b.is_number_unsigned()) {
        return _a.get<long double>() == _b.get<long double>();
      }
      return _a.get<int64_t>() == _b.get<int64_t>();
    }
    const double x = _a.get<double>();
    const double y = _b.get<double>();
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
    if (_a.size() != _b.size()) return false;
    for (auto it = _a.begin(); it != _a.end(); ++it) {
      auto other = _b.find(it.key());
      if (other == _b.end() || !SameValue(it.value(), *other)) return false;
    }
    return true;
  }
  return _a == _b;
}

bool ScriptRunner::Reachable(const std::string& _name, float _x, float _y, std::string& _what) {
  World& world = m_engine.world();
  GameObject* target = world.Find(_name);
  GameObject* hit = EventSystem::Raycast(world, Vec2{_x, _y});
  if (hit && (hit == target || hit->IsDescendantOf(target) || EventSystem::PointerTarget(hit) == target)) return true;
  if (!hit) {
    _what = "nothing takes touches at the centre of '" + _name + "'";
  } else {
    _what = "the touch would not reach '" + _name + "': '" + hit->PathName() + "' is on top";
  }
  return false;
}

bool ScriptRunner::Execute(const ScriptCommand& _c, std::string& _what, bool& _quit) {
  World& world = m_engine.world();
  const std::string& n = _c.name;
  auto runFrames = [&](long long _count) {
    for (long long i = 0; i < _count; ++i) m_host.RunOneFrame();
  };
  auto runSeconds = [&](double _seconds) {
    double elapsed = 0.0;
    while (elapsed + 1e-9 < _seconds) {
      m_host.RunOneFrame();
      elapsed += m_host.FrameTime();
    }
  };
  // A finger presses at a point and lifts a frame later, as a tap would.
  auto pressAt = [&](Vec2 _p) {
    m_engine.input().FingerDown(0, _p);
    m_host.RunOneFrame();
    m_engine.input().FingerUp(0);
    m_host.RunOneFrame();
  };
  auto activeObject = [&](const std::string& _name) -> GameObject* {
    GameObject* o = world.Find(_name);
    if (!o) _what = "no active object '" + _name + "'";
    return o;
  };

  if (n == "frames") {
    long long count = 0;
    ParseInt(_c.args[0], count);
    runFrames(count);
  } else if (n == "seconds") {
    runSeconds(std::stod(_c.args[0]));
  } else if (n == "until-active") {
    long long maxFrames = 3600;
    if (_c.args.size() > 1) ParseInt(_c.args[1], maxFrames);
    long long ran = 0;
    while (!world.Find(_c.args[0])) {
      if (ran >= maxFrames) {
        _what = "no active object '" + _c.args[0] + "' after " + std::to_string(maxFrames) + " frames";
        return false;
      }
      m_host.RunOneFrame();
      ++ran;
    }
  } else if (n == "tap") {
    GameObject* o = activeObject(_c.args[0]);
    if (!o) return false;
    const Vec2 c = DisplayRect(*o).Center();
    if (!Reachable(_c.args[0], c.x, c.y, _what)) return false;
    pressAt(c);
  } else if (n == "touch-down" || n == "touch-move") {
    const Vec2 p{static_cast<float>(std::stod(_c.args[0])), static_cast<float>(std::stod(_c.args[1]))};
    if (n == "touch-down") m_engine.input().FingerDown(0, p);
    else m_engine.input().FingerMove(0, p);
    m_host.RunOneFrame();
  } else if (n == "key") {
    m_engine.input().PressKey(*KeyByName(_c.args[0]));
    m_host.RunOneFrame();
  } else if (n == "wheel") {
    m_engine.input().AddWheelSteps(static_cast<int>(std::stoll(_c.args[0])));
    m_host.RunOneFrame();
  } else if (n == "touch-up") {
    m_engine.input().FingerUp(0);
    m_host.RunOneFrame();
  } else if (n == "hold") {
    m_engine.input().FingerDown(0, Vec2{LOGICAL_SCREEN_WIDTH * 0.5f, LOGICAL_SCREEN_HEIGHT * 0.5f});
    runSeconds(std::stod(_c.args[0]));
    m_engine.input().FingerUp(0);
    m_host.RunOneFrame();
  } else if (n == "slider") {
    GameObject* o = activeObject(_c.args[0]);
    if (!o) return false;
    auto* slider = o->GetComponent<Slider>();
    if (!slider) {
      _what = "'" + _c.args[0] + "' is not a slider";
      return false;
    }
    const float value = static_cast<float>(std::stod(_c.args[1]));
    const Rect r = DisplayRect(*o);
    const float range = slider->m_maxValue - slider->m_minValue;
    float t = range != 0.0f ? (value - slider->m_minValue) / range : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const Vec2 p{std::min(r.x + r.w * t, r.x + r.w - 0.5f), r.y + r.h * 0.5f};
    if (!Reachable(_c.args[0], p.x, p.y, _what)) return false;
    // The finger presses where the value lies and settles exactly on it, as a drag would.
    m_engine.input().FingerDown(0, p);
    m_host.RunOneFrame();
    if (slider = o->GetComponent<Slider>(); slider && slider->IsInteractable()) slider->SetValue(value);
    m_engine.input().FingerUp(0);
    m_host.RunOneFrame();
  } else if (n == "toggle") {
    GameObject* o = activeObject(_c.args[0]);
    if (!o) return false;
    auto* toggle = o->GetComponent<Toggle>();
    if (!toggle) {
      _what = "'" + _c.args[0] + "' is not a toggle";
      return false;
    }
    const bool want = _c.args[1] == "on";
    if (toggle->isOn() != want) {
      const Vec2 c = DisplayRect(*o).Center();
      if (!Reachable(_c.args[0], c.x, c.y, _what)) return false;
      pressAt(c);
      toggle = o->GetComponent<Toggle>();
      if (toggle && toggle->isOn() != want) {
        _what = std::string("the toggle stayed ") + (toggle->isOn() ? "on" : "off");
        return false;
      }
    }
  } else if (n == "leave" || n == "interrupt") {
    m_engine.Pause(/*_userLeave=*/n == "leave");
    m_engine.clock().Move(std::stod(_c.args[0]));
    m_engine.Resume();
  } else if (n == "clock") {
    m_engine.clock().Move(std::stod(_c.args[0]));
  } else if (n == "expect-active") {
    if (!activeObject(_c.args[0])) return false;
  } else if (n == "expect-inactive") {
    if (GameObject* o = world.Find(_c.args[0])) {
      _what = "'" + o->PathName() + "' is active";
      return false;
    }
  } else if (n == "expect-text") {
    GameObject* o = activeObject(_c.args[0]);
    if (!o) return false;
    const Text* text = o->GetComponent<Text>();
    if (!text) text = o->GetComponentInChildren<Text>(false);
    if (!text) {
      _what = "'" + _c.args[0] + "' shows no text element";
      return false;
    }
    const std::string& want = _c.args.size() > 1 ? _c.args[1] : std::string{};
    if (text->text() != want) {
      _what = "found " + Quote(text->text());
      return false;
    }
  } else if (n == "expect-color" || n == "expect-color-in") {
    GameObject* o = activeObject(_c.args[0]);
    if (!o) return false;
    Pixels pixels;
    std::string error;
    if (!m_host.ReadScreen(pixels, &error)) {
      _what = error.empty() ? "the frame's pixels cannot be read" : error;
      return false;
    }
    const std::array<int, 3> want = *ParseRgb(_c.args[1]);
    long long tolerance = DEFAULT_COLOR_TOLERANCE;
    if (_c.args.size() > 2) ParseInt(_c.args[2], tolerance);
    // The screen's pixels per logical pixel (1 unless the renderer draws larger).
    const float sx = static_cast<float>(pixels.width) / LOGICAL_SCREEN_WIDTH;
    const float sy = static_cast<float>(pixels.height) / LOGICAL_SCREEN_HEIGHT;
    const Rect r = DisplayRect(*o);
    auto matches = [&](int _x, int _y) {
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
    const int x0 = std::clamp(static_cast<int>(std::floor(r.x * sx)), 0, pixels.width - 1);
    const int y0 = std::clamp(static_cast<int>(std::floor(r.y * sy)), 0, pixels.height - 1);
    const int x1 = std::clamp(static_cast<int>(std::ceil((r.x + r.w) * sx)) - 1, x0, pixels.width - 1);
    const int y1 = std::clamp(static_cast<int>(std::ceil((r.y + r.h) * sy)) - 1, y0, pixels.height - 1);
    if (n == "expect-color") {
      const int cx = (x0 + x1) / 2;
      const int cy = (y0 + y1) / 2;
      if (!matches(cx, cy)) {
        _what = "the centre of '" + _c.args[0] + "' shows " + hex(cx, cy);
        return false;
      }
    } else {
      bool found = false;
      for (int y = y0; y <= y1 && !found; ++y) {
        for (int x = x0; x <= x1 && !found; ++x) found = matches(x, y);
      }
      if (!found) {
        _what = "no pixel of '" + _c.args[0] + "' shows " + _c.args[1] + " (its centre shows " + hex((x0 + x1) / 2, (y0 + y1) / 2) + ")";
        return false;
      }
    }
  } else if (n == "expect-state") {
    const nlohmann::json dump = m_engine.StateDump();
    const nlohmann::json want = nlohmann::json::parse(_c.args[1]);
    const nlohmann::json* found = Lookup(dump, _c.args[0]);
    if (!found) {
      _what = "the state has no value at '" + _c.args[0] + "'";
      return false;
    }
    if (!SameValue(*found, want)) {
      _what = "found " + found->dump();
      return false;
    }
  } else if (n == "state") {
    m_out << m_engine.StateDump().dump() << std::endl;
  } else if (n == "screenshot") {
    std::string error;
    if (!m_host.Screenshot(_c.args[0], &error)) {
      _what = error.empty() ? "the screenshot could not be written" : error;
      return false;
    }
  } else if (n == "quit") {
    _quit = true;
  } else if (n == "close-window") {
    // As the window's close button: the game may ask first; otherwise the run ends here.
    (void)m_engine.RequestClose();
    m_host.RunOneFrame();
  } else if (const Engine::ScriptCommandDef* added = m_engine.FindScriptCommand(n)) {
    return added->run(_c.args, _what);
  }
  return true;
}

}  // namespace engine
