// What a platform layer gives the engine: the system's events, frame pacing and a screen.
// The SDL desktop layer and the headless layer implement it; the engine never sees either.
#pragma once

#include <string>

namespace engine {

class Engine;
struct DrawList;
class RenderBackend;

class Platform {
 public:
  virtual ~Platform() = default;

  virtual bool Initialize(Engine& _engine, std::string* _error) = 0;
  // Feeds the system's events (input, pause and resume, quit) to the engine. False: quit.
  virtual bool PumpEvents() = 0;
  // Waits until the next frame is due and returns its frame time in seconds.
  virtual float WaitNextFrame(int _targetFrameRate) = 0;
  // Shows the frame just run.
  virtual void Present(const DrawList& _list) = 0;
  // While the app is paused no frames run: waits, without spending CPU, until the system has an
  // event for the next PumpEvents or `_timeoutMs` have passed. A platform whose events arrive
  // without asking (headless, a browser's frame callback) returns at once.
  virtual void WaitEvents(int /*_timeoutMs*/) {}
  virtual void Shutdown() = 0;
  // The renderer used for screenshots, or null when the platform cannot draw.
  [[nodiscard]] virtual RenderBackend* renderer() noexcept = 0;
};

}  // namespace engine
