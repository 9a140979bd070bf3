// Automation scripts: one command a line, run against the live game as a player would act.
// Tests, benchmarks and tools drive the headless game with them.
//
//   frames N | seconds S | until-active NAME [MAXFRAMES]
//   tap NAME | touch-down X Y | touch-move X Y | touch-up | hold S
//   slider NAME VALUE | toggle NAME on|off
//   leave S | interrupt S | clock S
//   expect-active NAME | expect-inactive NAME | expect-text NAME TEXT | expect-state PATH VALUE
//   expect-color NAME RRGGBB [TOLERANCE]     the drawn frame's pixel at the centre of NAME
//   expect-color-in NAME RRGGBB [TOLERANCE]  some pixel inside NAME's rectangle
//   state | screenshot FILE | quit
//   close-window                             the player closes the window (the game may ask first)
//   key ESCAPE|ENTER|SPACE|LEFT|RIGHT|UP|DOWN  a key pressed on the keyboard (one frame runs)
//   wheel N                                  the mouse wheel turned N steps, up positive (one frame)
// and the commands the game adds (Engine::AddScriptCommand).
//
// The whole script is checked before anything runs; a bad line or an expectation that does not
// hold stops the run with "FILE:LINE: LINE-TEXT: what was found".
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;
struct Pixels;

// How far each colour channel of a pixel may be from the expected colour.
inline constexpr long long DEFAULT_COLOR_TOLERANCE = 16;

// What the runner needs from the program that runs the game.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Runs one whole frame (events, game, drawing) with the fixed frame time.
  virtual void RunOneFrame() = 0;
  [[nodiscard]] virtual float FrameTime() const = 0;
  virtual bool Screenshot(const std::string& _path, std::string* _error) = 0;
  // Draws the current frame offscreen and hands back its pixels.
  virtual bool ReadScreen(Pixels& /*_out*/, std::string* _error) {
    if (_error) *_error = "this run cannot read the screen's pixels";
    return false;
  }
};

struct ScriptCommand {
  int line = 0;
  std::string text;               // the line as written
  std::string name;               // the command word
  std::vector<std::string> args;  // words after it (expect-text: NAME and the rest of the line)
};

class ScriptRunner {
 public:
  ScriptRunner(Engine& _engine, ScriptHost& _host, std::ostream& _out, std::ostream& _err);

  // Parses a script; false with a message naming the line on the first bad one. With an
  // engine, the commands it was given (Engine::AddScriptCommand) are known too.
  [[nodiscard]] static bool Parse(const std::string& _fileName, const std::string& _text, std::vector<ScriptCommand>& _out,
                                  std::string* _error, const Engine* _engine = nullptr);
  // Runs a script file; 0 when every command ran and every expectation held, else 1.
  int RunFile(const std::string& _path);
  int Run(const std::string& _fileName, const std::string& _text);

  // The value at a dotted path ("user.coinNum", "box.0.level") of a JSON document.
  [[nodiscard]] static const nlohmann::json* Lookup(const nlohmann::json& _doc, const std::string& _path);
  // JSON equality where numbers compare with a small tolerance (stored floats).
  [[nodiscard]] static bool SameValue(const nlohmann::json& _a, const nlohmann::json& _b);

 private:
  // Runs one command; false with `_what` when it failed. Sets `_quit` on quit.
  bool Execute(const ScriptCommand& _c, std::string& _what, bool& _quit);

  Engine& m_engine;
  ScriptHost& m_host;
  std::ostream& m_out;
  std::ostream& m_err;
};

}  // namespace engine
