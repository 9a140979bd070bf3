// The run of the game once the engine and the platform are up: the frame loop, a script or a
// number of frames, then what must survive the run (the preferences, through
// Engine::Shutdown) and the platform's close. Every way a run ends goes through that end: the
// window closed, the game asked to quit, the script finished, the frames ran out, a signal.
#pragma once

#include <csignal>
#include <iosfwd>
#include <optional>
#include <string>

#include "engine/automation.h"
#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/platform.h"

namespace app {

// Runs whole frames for the loop and for automation scripts.
class FrameRunner final : public engine::ScriptHost {
 public:
  // `_draw`: present every frame (a window); `_quitSignal`, when given, ends the run once set.
  FrameRunner(engine::Engine& _engine, engine::Platform& _platform, bool _draw,
              const volatile std::sig_atomic_t* _quitSignal = nullptr)
      : m_engine(_engine), m_platform(_platform), m_draw(_draw), m_quitSignal(_quitSignal) {}

  // One step of the loop: the system's events, then one whole frame (pacing, the game, drawing),
  // or, while the app is paused, a wait for the system's next event with no frame run. False,
  // with nothing run, once the run is over. A browser build calls it once per frame callback.
  bool Step();
  // Whether the last Step ran a frame (false while paused).
  [[nodiscard]] bool ranFrame() const noexcept { return m_ranFrame; }

  // How long one wait for events lasts while paused: the quit signal is looked at between waits.
  static constexpr int PAUSED_WAIT_MS = 250;

  // One frame that ran: a script's frame waits out a pause instead of counting it.
  void RunOneFrame() override {
    while (Step() && !m_ranFrame) {
    }
  }
  [[nodiscard]] float FrameTime() const override { return m_frameTime; }
  bool Screenshot(const std::string& _path, std::string* _error) override;
  bool ReadScreen(engine::Pixels& _out, std::string* _error) override;

 private:
  engine::Engine& m_engine;
  engine::Platform& m_platform;
  bool m_draw;
  const volatile std::sig_atomic_t* m_quitSignal;
  float m_frameTime = 1.0f / 60.0f;
  bool m_ranFrame = false;
  engine::DrawList m_drawList;
};

struct RunSettings {
  std::string script;               // run this script, then end
  std::optional<long long> frames;  // else run this many frames, then end
  bool draw = true;                 // present every frame
  bool printState = false;          // print the state dump at the end
  const volatile std::sig_atomic_t* quitSignal = nullptr;
};

// Runs until the end and returns the exit status: the script's, or the game's when it asked to
// quit (with its reason on `_err`), else 0. Always ends with Engine::Shutdown and the
// platform's Shutdown.
int Run(engine::Engine& _engine, engine::Platform& _platform, const RunSettings& _settings, std::ostream& _out,
        std::ostream& _err);

// The end every run goes through, also one whose frames a browser's frame callback ran:
// the game's own exit status when it asked to quit, the state dump when asked for, then
// Engine::Shutdown and the platform's Shutdown. Returns the exit status (`_status` otherwise).
int FinishRun(engine::Engine& _engine, engine::Platform& _platform, const RunSettings& _settings, int _status,
              std::ostream& _out, std::ostream& _err);

}  // namespace app
