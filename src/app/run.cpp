/*
 * Drives the engine and the platform together: the frame loop, the counted run and scripts all
 * advance through the same step, and every run closes through one common end. The draw list is a
 * member that presenting and capturing both fill from the world before use.
 */
#include "app/run.h"

#include <ostream>

namespace app {

bool FrameRunner::Step() {
  // Cleared before the early returns, so that ranFrame() speaks of this step alone; RunOneFrame
  // and the counted loop rely on that.
  m_ranFrame = false;
  if (m_engine.isQuitRequested() || (m_quitSignal && *m_quitSignal) || !m_platform.PumpEvents()) return false;
  if (m_engine.isPaused()) {
    // A paused game runs no frames, as an app in the background gets none: its clocks, sounds
    // and count-downs stand still until the return, which the game then judges once.
    m_platform.WaitEvents(PAUSED_WAIT_MS);
    return true;
  }
  m_ranFrame = true;
  m_frameTime = m_platform.WaitNextFrame(m_engine.world().targetFrameRate());
  m_engine.RunFrame(m_frameTime);
  if (m_draw) {
    engine::BuildDrawList(m_engine.world(), m_drawList);
    m_platform.Present(m_drawList);
  }
  return true;
}

bool FrameRunner::Screenshot(const std::string& _path, std::string* _error) {
  engine::RenderBackend* r = m_platform.renderer();
  if (!r) {
    if (_error) *_error = "no renderer is available for screenshots";
    return false;
  }
  // Built here because Step fills the list only when it presents, which a headless run does not
  // do.
  engine::BuildDrawList(m_engine.world(), m_drawList);
  return r->SaveScreenshot(m_drawList, _path, _error);
}

bool FrameRunner::ReadScreen(engine::Pixels& _out, std::string* _error) {
  engine::RenderBackend* r = m_platform.renderer();
  if (!r) {
    if (_error) *_error = "no renderer is available to read the screen";
    return false;
  }
  engine::BuildDrawList(m_engine.world(), m_drawList);
  return r->ReadPixels(m_drawList, _out, _error);
}

int Run(engine::Engine& _engine, engine::Platform& _platform, const RunSettings& _settings, std::ostream& _out,
        std::ostream& _err) {
  FrameRunner runner(_engine, _platform, _settings.draw, _settings.quitSignal);
  int status = 0;
  if (!_settings.script.empty()) {
    engine::ScriptRunner scripts(_engine, runner, _out, _err);
    status = scripts.RunFile(_settings.script);
  } else if (_settings.frames) {
    // Only a frame that ran is counted: if a pause follows the first of 3 frames, i stays at 1
    // until the game resumes. A count of 0 ends before Step is called.
    for (long long i = 0; i < *_settings.frames && runner.Step();) {
      if (runner.ranFrame()) ++i;
    }
  } else {
    while (runner.Step()) {
    }
  }
  return FinishRun(_engine, _platform, _settings, status, _out, _err);
}

int FinishRun(engine::Engine& _engine, engine::Platform& _platform, const RunSettings& _settings, int _status,
              std::ostream& _out, std::ostream& _err) {
  int status = _status;
  // A script's own status stands even when the game asked to quit during it.
  if (_engine.isQuitRequested() && _settings.script.empty()) {
    if (_engine.quitStatus() != 0) _err << "nappet: " << _engine.quitReason() << "\n";
    status = _engine.quitStatus();
  }
  // Taken before Shutdown, while the engine still holds the state of the run.
  if (_settings.printState) _out << _engine.StateDump().dump() << std::endl;
  _engine.Shutdown();
  _platform.Shutdown();
  return status;
}

}  // namespace app
