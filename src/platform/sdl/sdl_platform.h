// The desktop platform: one resizable SDL2 window showing the logical 720 x 1280 screen.
//
// - The screen is letterboxed: it keeps its proportions in any window size, with bars around.
// - Drawing goes through an SdlRenderer on SDL's 2D renderer: accelerated with vsync when the
//   machine has it, the software renderer otherwise, and also when the only GL driver draws on
//   the CPU (IsCpuGlRenderer) unless SDL_RENDER_DRIVER names a renderer. A machine without a
//   graphics device (HasGraphicsDevice, when the settings name the device folder) goes straight
//   to software: no GL driver is loaded.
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

// Where the kernel lists the machine's graphics devices.
inline constexpr const char* GRAPHICS_DEVICE_FOLDER = "/dev/dri";
// Whether `_deviceFolder` holds a graphics device (a DRM card or render node) this process may
// open. Without one no GL driver can draw on a GPU, so none is tried.
[[nodiscard]] bool HasGraphicsDevice(const std::string& _deviceFolder);

// Whether a GL driver, by the name it gives itself (GL_RENDERER), rasterises on the CPU.
[[nodiscard]] bool IsCpuGlRenderer(std::string_view _glRenderer) noexcept;

struct SdlPlatformSettings {
  // Where the window's size and position are kept between runs; "" keeps nothing.
  std::string placementFile;
  // Where the graphics devices are listed (GRAPHICS_DEVICE_FOLDER on the desktop): with none
  // there, no GL driver is tried. "" tries one whatever the machine has (a browser's WebGL).
  std::string graphicsDeviceFolder = "";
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
  // After a frame that drew nothing it waits in SDL's event wait instead (frame_pacer.h).
  float WaitNextFrame(int _targetFrameRate) override;
  // Draws the list into the window and shows it, unless the window already shows exactly that
  // picture: a still screen costs no drawing. An exposed, resized or shown-again window is
  // drawn whole on the next frame.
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
  // Frames drawn and presented since the window opened (frames that showed nothing new are not).
  [[nodiscard]] uint64_t framesDrawn() const noexcept;

 private:
  struct State;
  std::unique_ptr<State> m_state;
};

}  // namespace platform::sdl
