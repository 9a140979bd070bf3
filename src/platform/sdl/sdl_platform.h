// The desktop platform: one resizable SDL2 window showing the logical 720 x 1280 screen.
//
// - The screen is letterboxed: it keeps its proportions in any window size, with bars around.
// - Drawing goes through an SdlRenderer on SDL's 2D renderer: accelerated with vsync when the
//   machine has it, the software renderer otherwise, and also when the only GL driver draws on
//   the CPU (IsCpuGlRenderer) unless SDL_RENDER_DRIVER names a renderer.
// - Input: the left mouse button is finger 0, touch-screen fingers are fingers 1 and up, all in
//   logical pixels. A press in the bars reaches nothing; a finger that slides into the bars
//   stays on the screen's edge.
// - Lifecycle: minimising the window is the player's choice to leave (Pause(true)); the system
//   hiding it is a pause without that choice (Pause(false)); showing or restoring it resumes;
//   losing focus while visible does not pause (it only lets go of held fingers, whose release
//   would otherwise never arrive). Closing the window asks the engine first
//   (Engine::RequestClose): the game may put a question, else the run ends. While paused the
//   run loop runs no frames and waits in WaitEvents; the first frame after the return starts
//   the frame pacing afresh, so the absence is not counted again as one long frame.
// - Frame pacing (FramePacer): vsync when it matches the target rate, otherwise a timed wait
//   that sleeps for most of the frame and yields for the last moment; the frame time is clamped
//   to MAX_FRAME_TIME after a stall. Where the caller paces the frames (SetPacedByCaller), it
//   only measures.
// - Keyboard and wheel: Esc, Enter, Space and the arrow keys go to the game (engine::Key), the
//   mouse wheel as steps; F11 and Alt+Enter switch between the window and the whole screen.
// - The title is the engine's window title once the game sets one; the icon is the art's
//   "Resources/icon/nappet_icon.png" of the data folder.
// - Placement: with a placement file (the game's own runs; tests leave it out) the window opens
//   where it was last closed, when that is still on a display, and the file is written at close.
// - No display: SDL would fall back to drivers that draw where nobody sees (offscreen, dummy);
//   those are used only when named in SDL_VIDEODRIVER, otherwise Initialize fails and says to
//   use --headless.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/platform.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/letterbox.h"

namespace platform::sdl {

class SdlRenderer;

inline constexpr int START_WINDOW_WIDTH = 450;
inline constexpr int START_WINDOW_HEIGHT = 800;
inline constexpr const char* WINDOW_TITLE = "Nappet";

// Whether a GL driver, by the name it gives itself (GL_RENDERER), rasterises on the CPU.
[[nodiscard]] bool IsCpuGlRenderer(std::string_view _glRenderer) noexcept;

struct SdlPlatformSettings {
  // Where the window's size and position are kept between runs; "" keeps nothing.
  std::string placementFile;
};

class SdlPlatform final : public engine::Platform {
 public:
  explicit SdlPlatform(SdlPlatformSettings _settings = {});
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Opens the window and its renderer. Without a display: false with a one-line message that
  // points to --headless.
  bool Initialize(engine::Engine& _engine, std::string* _error) override;
  bool PumpEvents() override;
  // Waits until the next frame is due; returns the measured frame time, at most MAX_FRAME_TIME.
  float WaitNextFrame(int _targetFrameRate) override;
  // Draws the list into the window and shows it.
  void Present(const engine::DrawList& _list) override;
  // Blocks in SDL's event wait (no CPU) until an event arrives or the time is up.
  void WaitEvents(int _timeoutMs) override;
  // Closes the window; safe to call twice.
  void Shutdown() override;
  [[nodiscard]] engine::RenderBackend* renderer() noexcept override;

  // The caller runs each frame when it is due (a browser's frame callback): WaitNextFrame then
  // only measures the frame time and never waits.
  void SetPacedByCaller(bool _paced) noexcept;

  [[nodiscard]] SdlRenderer* sdlRenderer() noexcept;
  // SDL's id of the window (0 when none is open), for code that needs the window itself.
  [[nodiscard]] uint32_t windowId() const noexcept;
  // Where the logical screen sits in the window now, in window coordinates.
  [[nodiscard]] LetterboxMapping mapping() const noexcept;
  [[nodiscard]] bool isVsync() const noexcept;
  [[nodiscard]] bool isSoftwareRenderer() const noexcept;
  [[nodiscard]] bool isFullscreen() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace platform::sdl
