// Index:
//   drivers and devices     the video drivers that show a window, the GL renderer's name, whether
//                           a graphics device or only a CPU renderer is there
//   SdlPlatform::State      the window, its renderer and pacing; pause and return, close, window
//                           events, placement kept between runs, full screen, keys, mouse, fingers
//   Initialize              video, the window at its kept place, the renderer chosen
//   PumpEvents              one frame's events and the title
//   WaitNextFrame, WaitEvents  frame pacing, and the wait while nothing runs
//   Present                 what changed since the last frame, to the screen
//   Shutdown                the placement written, the window and video closed
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/draw_list.h"
#include "engine/engine.h"
#include "engine/files.h"
#include "engine/log.h"
#include "platform/sdl/frame_pacer.h"
#include "platform/sdl/image_library.h"
#include "platform/sdl/sdl_renderer_impl.h"
#include "platform/sdl/window_placement.h"

namespace platform::sdl {
namespace {

// Whether `_e` is the player's: a press, a move or drag, a wheel or a key.
bool IsInput(const SDL_Event& _e) noexcept {
  switch (_e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return true;
    default:
      return false;
  }
}

// The video drivers that show a window to someone, for SDL to try in its order. SDL falls back
// to its offscreen and dummy drivers when nothing else works, which would run the game in a
// window nobody can see; those count only when asked for by name (SDL_VIDEODRIVER).
std::string DisplayVideoDrivers() {
  std::string list;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    const std::string name = SDL_GetVideoDriver(i);
    if (name == "offscreen" || name == "dummy" || name == "evdev") continue;
    // Without a socket to find, Wayland's client library only prints a complaint.
    if (name == "wayland" && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("XDG_RUNTIME_DIR")) continue;
    if (!list.empty()) list += ',';
    list += name;
  }
  return list;
}

// The GL driver's name for itself ("llvmpipe (LLVM 15.0.6, 256 bits)"), or "" when the renderer
// does not draw through GL. SDL's GL renderers leave their context current once created.
std::string GlRendererName(const SDL_RendererInfo& _info) {
  const std::string name = _info.name ? _info.name : "";
  if (name.rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return {};
  using GetString = const unsigned char* (*)(unsigned int);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int GL_RENDERER_STRING = 0x1F01;
  const unsigned char* text = getString ? getString(GL_RENDERER_STRING) : nullptr;
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

bool HasGraphicsDevice(const std::string& _deviceFolder) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(_deviceFolder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("renderD", 0) != 0 && name.rfind("card", 0) != 0) continue;
    // A device this user may not open is no GPU for this process.
    const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) continue;
    ::close(fd);
    return true;
  }
  return false;
}

bool IsCpuGlRenderer(std::string_view _glRenderer) noexcept {
  for (const std::string_view cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"}) {
    if (_glRenderer.find(cpu) != std::string_view::npos) return true;
  }
  return false;
}

struct SdlPlatform::State {
  SdlPlatformSettings settings;
  engine::Engine* engine = nullptr;
  std::string shownTitle = WINDOW_TITLE;
  // The window's place and size while neither full screen, maximised nor minimised: what the
  // next run opens at.
  std::optional<WindowPlacement> normalPlacement;
  // A remembered position being set again once the window manager has framed the window: a
  // position given before the frame exists puts the frame, not the window, there.
  std::optional<SDL_Point> settlePosition;
  int settlePumps = 0;
  int settleMoves = 0;
  bool videoStarted = false;
  SDL_Window* window = nullptr;
  Uint32 windowId = 0;
  std::unique_ptr<SdlRenderer> renderer;
  bool vsync = false;
  bool pacedByCaller = false;
  bool software = false;
  int refreshRate = 0;  // Hz; 0 when the display does not say

  // Fingers held now: the mouse (finger 0) and touch-screen fingers by SDL's ids.
  bool mouseDown = false;
  engine::Vec2 mousePosition{};
  struct HeldFinger {
    SDL_TouchID device;
    SDL_FingerID finger;
    int id;
  };
  std::vector<HeldFinger> fingers;

  // Hidden, and not yet known to be minimised: decided once the pending events are read.
  bool pendingHidden = false;

  FramePacer pacer;

  // What the window shows now; a frame that would draw the same is neither drawn nor presented.
  engine::ShownFrame shown;
  // What of a slow drift is left undrawn, and the frames' pace meanwhile.
  DriftHold hold;
  engine::DrawList held;  // a frame drawn with some parts held where they are shown
  std::vector<engine::Rect> changedParts;  // where a frame is redrawn, kept for its storage
  // Each command's drift from the picture on screen, and the same in steps (DriftHold).
  std::vector<engine::ShownFrame::Drifted> drifts;
  std::vector<float> partSteps;
  // The renderer's answers ChangedParts asks for, made once.
  engine::ShownFrame::TextBox textBox;
  engine::ShownFrame::CameraBox cameraBox;
  bool lastFrameDrew = true;
  uint64_t framesDrawn = 0;
  // When the player last pressed, moved, dragged, scrolled or typed (DriftHold::INPUT_QUIET).
  std::optional<FramePacer::Clock::time_point> lastInput;

  [[nodiscard]] LetterboxMapping Mapping() const noexcept {
    if (!window) return LetterboxMapping::ForWindow(0, 0);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return LetterboxMapping::ForWindow(w, h);
  }

  [[nodiscard]] bool IsMinimised() const noexcept { return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) != 0; }

  void ReadRefreshRate() noexcept {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window);
    refreshRate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  }

  // The engine cancels every touch when it pauses; this side forgets them too, so no move or
  // release of a cancelled finger is reported.
  void ForgetFingers() noexcept {
    mouseDown = false;
    fingers.clear();
  }

  void Pause(bool _userLeave) {
    pendingHidden = false;
    ForgetFingers();
    engine->Pause(_userLeave);
  }

  void Resume() {
    if (pendingHidden) Pause(false);  // hidden and shown again between two frames
    if (engine->isPaused()) pacer.Reset();
    engine->Resume();
  }

  void FinishPendingHide() {
    if (!pendingHidden) return;
    Pause(IsMinimised());
  }

  // The window's close button, Alt+F4 or the system's quit: the game may ask first. One request
  // per read of the events, however many of them the system sent for one press.
  bool closeSeen = false;
  void Close(bool& _running) {
    if (closeSeen) return;
    closeSeen = true;
    if (!engine->RequestClose()) _running = false;
  }

  void OnWindowEvent(const SDL_WindowEvent& _e, bool& _running) {
    switch (_e.event) {
      // The window's picture was lost or no longer fits: the next frame draws it whole.
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_RESIZED:
        shown.Forget();
        break;
      case SDL_WINDOWEVENT_CLOSE:
        Close(_running);
        break;
      case SDL_WINDOWEVENT_MINIMIZED:
        Pause(true);
        break;
      case SDL_WINDOWEVENT_HIDDEN:
        // Some window systems report the hide before the minimise; the minimise, if any,
        // decides once every pending event is read.
        if (IsMinimised())
          Pause(true);
        else
          pendingHidden = true;
        break;
      case SDL_WINDOWEVENT_SHOWN:
      case SDL_WINDOWEVENT_RESTORED:
      case SDL_WINDOWEVENT_MAXIMIZED:
        Resume();
        shown.Forget();
        break;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // Not a pause. But a button held while another window takes the focus may never report
        // its release, so held fingers are cancelled (not released: a release would click).
        if (mouseDown || !fingers.empty()) {
          engine->input().CancelAll();
          ForgetFingers();
        }
        break;
      case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        ReadRefreshRate();
        shown.Forget();
        break;
      case SDL_WINDOWEVENT_MOVED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
        NotePlacement();
        shown.Forget();
        break;
      default:
        break;
    }
  }

  void SettlePosition() {
    if (!settlePosition) return;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    int top = 0;
    const bool framed = SDL_GetWindowBordersSize(window, &top, nullptr, nullptr, nullptr) == 0;
    if ((x == settlePosition->x && y == settlePosition->y) || ++settlePumps > 120 || settleMoves >= 3) {
      settlePosition.reset();
      return;
    }
    if (framed) {
      SDL_SetWindowPosition(window, settlePosition->x, settlePosition->y);
      ++settleMoves;
    }
  }

  void NotePlacement() {
    if (!window || settlePosition) return;
    if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                                       SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
      return;
    }
    WindowPlacement p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    normalPlacement = p;
  }

  void ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    if (!full) NotePlacement();
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
      engine::Log::Warning("the window cannot switch {} full screen: {}", full ? "from" : "to", SDL_GetError());
    }
  }

  void OnKey(const SDL_KeyboardEvent& _e) {
    const SDL_Keycode key = _e.keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_RETURN2;
    if (key == SDLK_F11 || (enter && (_e.keysym.mod & KMOD_ALT) != 0)) {
      if (_e.repeat == 0) ToggleFullscreen();
      return;
    }
    engine::Input& input = engine->input();
    if (key == SDLK_ESCAPE)
      input.PressKey(engine::Key::ESCAPE);
    else if (enter)
      input.PressKey(engine::Key::ENTER);
    else if (key == SDLK_SPACE)
      input.PressKey(engine::Key::SPACE);
    else if (key == SDLK_LEFT)
      input.PressKey(engine::Key::LEFT);
    else if (key == SDLK_RIGHT)
      input.PressKey(engine::Key::RIGHT);
    else if (key == SDLK_UP)
      input.PressKey(engine::Key::UP);
    else if (key == SDLK_DOWN)
      input.PressKey(engine::Key::DOWN);
  }

  // Opens at the last run's placement when a display still shows most of its top edge.
  void ApplyPlacement(const WindowPlacement& _p) {
    SDL_Rect title{_p.x, _p.y, _p.width, 32};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
      SDL_Rect bounds{};
      SDL_Rect seen{};
      if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&title, &bounds, &seen) && seen.w * 2 >= title.w) {
        SDL_SetWindowSize(window, _p.width, _p.height);
        SDL_SetWindowPosition(window, _p.x, _p.y);
        normalPlacement = _p;
        settlePosition = SDL_Point{_p.x, _p.y};
        return;
      }
    }
    engine::Log::Info("the window's last place is on no display now; it opens in the middle");
  }

  void SetIcon() {
    const std::string path = engine::JoinPath(engine->folders().readOnly, "Resources/icon/nappet_icon.png");
    if (!engine::FileExists(path)) return;
    SDL_Surface* icon = ImageLoadFile(path.c_str());
    if (!icon) {
      engine::Log::Warning("the window's icon '{}' cannot be read: {}", path, SDL_GetError());
      return;
    }
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }

  void OnMouseButton(const SDL_MouseButtonEvent& _e) {
    if (_e.button == SDL_BUTTON_RIGHT) {
      engine->input().SetMouseRightButton(_e.type == SDL_MOUSEBUTTONDOWN);
      return;
    }
    if (_e.button != SDL_BUTTON_LEFT) return;
    const LetterboxMapping map = Mapping();
    const float x = static_cast<float>(_e.x);
    const float y = static_cast<float>(_e.y);
    if (_e.type == SDL_MOUSEBUTTONDOWN) {
      if (mouseDown) return;
      const std::optional<engine::Vec2> p = map.ToLogical(x, y);
      if (!p) return;  // in the bars
      mouseDown = true;
      mousePosition = *p;
      engine->input().FingerDown(0, *p);
    } else {
      if (!mouseDown) return;
      MoveMouse(map.ToLogicalClamped(x, y));
      mouseDown = false;
      engine->input().FingerUp(0);
    }
  }

  void MoveMouse(engine::Vec2 _p) {
    if (_p == mousePosition) return;
    mousePosition = _p;
    engine->input().FingerMove(0, _p);
  }

  void OnMouseMotion(const SDL_MouseMotionEvent& _e) {
    engine->input().AddMouseMotion({static_cast<float>(_e.xrel), static_cast<float>(_e.yrel)});
    if (!mouseDown) return;
    MoveMouse(Mapping().ToLogicalClamped(static_cast<float>(_e.x), static_cast<float>(_e.y)));
    if ((_e.state & SDL_BUTTON_LMASK) == 0) {
      // The release happened where no event reported it (outside the window, say).
      mouseDown = false;
      engine->input().FingerUp(0);
    }
  }

  void OnFinger(const SDL_TouchFingerEvent& _e) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const LetterboxMapping map = LetterboxMapping::ForWindow(w, h);
    // SDL gives touch positions as 0..1 across the window.
    const float x = _e.x * static_cast<float>(w);
    const float y = _e.y * static_cast<float>(h);
    auto held = std::find_if(fingers.begin(), fingers.end(),
                             [&](const HeldFinger& _f) { return _f.device == _e.touchId && _f.finger == _e.fingerId; });
    if (_e.type == SDL_FINGERDOWN) {
      if (held != fingers.end()) return;
      const std::optional<engine::Vec2> p = map.ToLogical(x, y);
      if (!p) return;
      // The lowest free number from 1, so ids stay small and are reused like a phone's.
      int id = 1;
      while (std::any_of(fingers.begin(), fingers.end(), [id](const HeldFinger& _f) { return _f.id == id; })) ++id;
      fingers.push_back({_e.touchId, _e.fingerId, id});
      engine->input().FingerDown(id, *p);
      return;
    }
    if (held == fingers.end()) return;
    engine->input().FingerMove(held->id, map.ToLogicalClamped(x, y));
    if (_e.type == SDL_FINGERUP) {
      engine->input().FingerUp(held->id);
      fingers.erase(held);
    }
  }
};

SdlPlatform::SdlPlatform(SdlPlatformSettings _settings) : m_state(std::make_unique<State>()) {
  m_state->settings = std::move(_settings);
}

SdlPlatform::~SdlPlatform() { Shutdown(); }

bool SdlPlatform::Initialize(engine::Engine& _engine, std::string* _error) {
  State& s = *m_state;
  if (s.window) {
    if (_error) *_error = "the window is already open";
    return false;
  }
  // The mouse is finger 0 only; letting SDL also turn it into a touch would press twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The window's close is a request the game may answer with a question, not a quit by itself.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A windowed game should not switch the desktop's compositor off.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // Rotated text is resampled; smooth beats blocky.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");

  const char* chosenDriver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const bool driverChosen = chosenDriver && *chosenDriver;
  const std::string drivers = driverChosen ? "" : DisplayVideoDrivers();
  if (!driverChosen && drivers.empty()) {
    if (_error)
      *_error = "no display available (this SDL has no video driver for a screen); run with --headless for a windowless game";
    return false;
  }
  // Above normal priority: an empty SDL_VIDEODRIVER in the environment would otherwise win.
  if (!driverChosen) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
  const bool videoOk = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const std::string videoError = videoOk ? "" : SDL_GetError();
  if (!driverChosen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  if (!videoOk) {
    if (_error) *_error = "no display available (" + videoError + "); run with --headless for a windowless game";
    return false;
  }
  s.videoStarted = true;

  s.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, START_WINDOW_WIDTH,
                              START_WINDOW_HEIGHT, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!s.window) {
    if (_error) {
      *_error = std::string("the window cannot be opened (") + SDL_GetError() + "); run with --headless for a windowless game";
    }
    Shutdown();
    return false;
  }
  s.windowId = SDL_GetWindowID(s.window);
  // Small enough for any desktop, large enough that the buttons stay pressable.
  SDL_SetWindowMinimumSize(s.window, MIN_PLACEMENT_WIDTH, MIN_PLACEMENT_HEIGHT);
  s.engine = &_engine;
  s.SetIcon();
  if (const auto placement = LoadWindowPlacement(s.settings.placementFile)) s.ApplyPlacement(*placement);

  // Drawing in software, the window's own surface is shown as it is: SDL's default would copy
  // each frame through a GL texture, which without a GPU costs as much as the drawing itself.
  // Only the software path reads this; an environment setting still wins.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  // Without a graphics device every GL driver draws on the CPU; asking one to start would load
  // it (Mesa's llvmpipe: tens of MiB of compiler and a dozen threads that stay) only to give it up.
  const bool namedRenderer = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  const std::string& devices = s.settings.graphicsDeviceFolder;
  const bool noGpu = !namedRenderer && !devices.empty() && !HasGraphicsDevice(devices);
  if (noGpu) engine::Log::Info("no graphics device in {}; drawing in software", devices);
  SDL_Renderer* sdlRenderer =
      noGpu ? nullptr : SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // A GL driver that rasterises on the CPU (Mesa's, on a machine or a virtual display without a
  // GPU) spends a whole core drawing the home screen at 60 frames a second; the software
  // renderer draws the same frame for about a quarter of that. A renderer named in the environment
  // (SDL_RENDER_DRIVER) is kept as it is.
  if (sdlRenderer && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    SDL_RendererInfo accelerated{};
    SDL_GetRendererInfo(sdlRenderer, &accelerated);
    const std::string gl = GlRendererName(accelerated);
    if (IsCpuGlRenderer(gl)) {
      SDL_DestroyRenderer(sdlRenderer);
      sdlRenderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
      if (sdlRenderer)
        engine::Log::Info("the GL driver draws on the CPU ({}); drawing in software instead", gl);
      else
        sdlRenderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    }
  }
  if (!sdlRenderer) {
    if (!noGpu) engine::Log::Warning("no accelerated renderer ({}); drawing in software", SDL_GetError());
    sdlRenderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!sdlRenderer) {
    if (_error) *_error = std::string("the window has no renderer: ") + SDL_GetError();
    Shutdown();
    return false;
  }
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(sdlRenderer, &info);
  s.vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  s.renderer = CreateWindowRenderer(sdlRenderer, _error);
  if (!s.renderer) {
    Shutdown();
    return false;
  }
  s.ReadRefreshRate();
  s.engine = &_engine;
  s.pacer.Reset();
  engine::Log::Info("window open: {} renderer, vsync {}, display {} Hz", info.name ? info.name : "?", s.vsync ? "on" : "off",
                    s.refreshRate);
  return true;
}

bool SdlPlatform::PumpEvents() {
  State& s = *m_state;
  if (!s.window || !s.engine) return false;
  bool running = true;
  s.closeSeen = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (IsInput(e)) s.lastInput = FramePacer::Clock::now();
    switch (e.type) {
      case SDL_QUIT:
        s.Close(running);
        break;
      case SDL_WINDOWEVENT:
        if (e.window.windowID == s.windowId) s.OnWindowEvent(e.window, running);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL makes up from touches are already fingers 1 and up.
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.windowID == s.windowId) s.OnMouseButton(e.button);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) s.OnMouseMotion(e.motion);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP:
        s.OnFinger(e.tfinger);
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID == s.windowId) s.OnKey(e.key);
        break;
      case SDL_MOUSEWHEEL:
        if (e.wheel.windowID == s.windowId && e.wheel.which != SDL_TOUCH_MOUSEID) {
          s.engine->input().AddWheelSteps(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        // The device dropped its textures; the text images are made again on next use.
        if (s.renderer) s.renderer->DropCachedTextures();
        s.shown.Forget();
        break;
      default:
        break;
    }
  }
  // Held keys are read as they stand, not from their events: a press while another window had
  // the focus is still a held key here.
  s.engine->input().SetAltHeld((SDL_GetModState() & KMOD_ALT) != 0);
  s.FinishPendingHide();
  s.SettlePosition();
  if (const std::string& title = s.engine->windowTitle(); !title.empty() && title != s.shownTitle) {
    SDL_SetWindowTitle(s.window, title.c_str());
    s.shownTitle = title;
  }
  return running;
}

float SdlPlatform::WaitNextFrame(int _targetFrameRate) {
  State& s = *m_state;
  const bool hidden = !s.window || (SDL_GetWindowFlags(s.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
  // A hidden window is not presented, so nothing waits for the display then.
  if (s.pacedByCaller) return s.pacer.Measure(_targetFrameRate);
  // The software renderer meets no display refresh: its frames need no moment to the microsecond.
  // A frame drawn for a drift says when the next can reach a step (DriftHold).
  const double dueIn = s.hold.NextFrameIn();
  if ((!s.lastFrameDrew || dueIn > 0.0 || s.software) && !hidden) {
    // A frame that waits longer than a frame's period waits for a held drift to reach its step,
    // or for the count-down's next second: up to a millisecond late is nothing to it, and it is
    // woken once, not once for the milliseconds and again for what is left of the last one. The
    // wait after an event keeps its moment.
    const bool coarse = _targetFrameRate > 0 && dueIn > 1.0 / _targetFrameRate;
    const auto waitEvents = [coarse](FramePacer::Clock::time_point _until, bool _orEvent) {
      using std::chrono::milliseconds;
      const auto left = _until - FramePacer::Clock::now();
      const auto whole =
          coarse && _orEvent ? std::chrono::ceil<milliseconds>(left).count() : std::chrono::floor<milliseconds>(left).count();
      // A null event leaves what arrived in the queue for PumpEvents. The wait marks the end of
      // what it read with SDL's poll sentinel, behind which an event arriving later would wait
      // for the next read of the events: the mark goes, so PumpEvents reads them all.
      if (_orEvent && whole > 0) {
        const bool event = SDL_WaitEventTimeout(nullptr, static_cast<int>(whole)) == 1;
        SDL_FlushEvent(SDL_POLLSENTINEL);
        if (event) return true;
      }
      if (!_orEvent && whole > 0) std::this_thread::sleep_for(milliseconds(whole));
      // The last part of a millisecond, asleep all the same.
      const auto rest = _until - FramePacer::Clock::now();
      if (rest > FramePacer::Clock::duration::zero()) std::this_thread::sleep_for(rest);
      return false;
    };
    // A frame after one held for a drift comes when the drift may reach a step (DriftHold).
    return s.pacer.NextIdleFrame(_targetFrameRate, waitEvents, dueIn);
  }
  const bool vsyncPaces = (s.vsync && !hidden && s.refreshRate > 0 && std::abs(s.refreshRate - _targetFrameRate) <= 1);
  return s.pacer.NextFrame(_targetFrameRate, vsyncPaces);
}

void SdlPlatform::WaitEvents(int _timeoutMs) {
  if (!m_state->window) return;
  // A null event leaves what arrived in the queue for PumpEvents.
  (void)SDL_WaitEventTimeout(nullptr, _timeoutMs);
}

void SdlPlatform::Present(const engine::DrawList& _list) {
  State& s = *m_state;
  if (!s.renderer) return;
  // A window nobody sees is not drawn; the frame pacing still holds the rate.
  s.lastFrameDrew = false;
  if ((SDL_GetWindowFlags(s.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0) {
    s.shown.Forget();
    return;
  }
  // A frame that would show the same, or the same but for a drift of less than an output pixel
  // or a few levels of colour (an idle breath, a slow fade), is not drawn, nor is a slow drift
  // more often than its calm period (DriftHold).
  const double now = std::chrono::duration<double>(FramePacer::Clock::now().time_since_epoch()).count();
  // Each command's drift in steps, and the frame's (the largest).
  std::optional<float> steps;
  float scale = 0.0f;
  const auto stepsOfDrifts = [&s, &scale] {
    s.partSteps.clear();
    for (const engine::ShownFrame::Drifted& d : s.drifts) s.partSteps.push_back(DriftHold::Steps(d.place * scale, d.colour));
  };
  const auto partSteps = [&s, &stepsOfDrifts](const engine::DrawList& _from) {
    s.partSteps.clear();
    if (!s.shown.DriftOfEach(_from, s.drifts)) return false;
    stepsOfDrifts();
    return true;
  };
  if (s.shown.isKept()) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSizeInPixels(s.window, &w, &h);
    scale = LetterboxMapping::ForWindow(w, h).scale;
    if (partSteps(_list)) steps = s.partSteps.empty() ? 0.0f : *std::max_element(s.partSteps.begin(), s.partSteps.end());
  }
  // The player at the screen (a finger or a button held, or input a moment ago) sees every step.
  const bool pressed = !s.fingers.empty() || SDL_GetMouseState(nullptr, nullptr) != 0;
  s.hold.SetCalm(!pressed && (!s.lastInput || FramePacer::Clock::now() - *s.lastInput >=
                                              std::chrono::duration<double>(DriftHold::INPUT_QUIET)));
  if (!(steps ? s.hold.ShouldDraw(s.partSteps, now) : s.hold.ShouldDraw(std::nullopt, now))) return;
  // Drawn for a part that drifted a whole step: the parts that drifted less stay as they are
  // shown (an anima breathing beside a fading sign is not drawn anew for the sign).
  const engine::DrawList* drawn = &_list;
  const bool holding = steps && *steps >= DriftHold::LIMIT && scale > 0.0f;
  if (holding) {
    // Copied into a list of the same commands as a moment ago: its texts and names reuse their
    // storage. The drifts measured above are held with it: they become what was held back
    // drifts from the picture about to be shown.
    s.held = _list;
    s.shown.HoldDrifts(s.held, s.drifts, DriftHold::LIMIT / scale,
                       DriftHold::COLOUR_MERGE_SHARE * DriftHold::LIMIT * DriftHold::COLOUR_LEVELS / 255.0f,
                       DriftHold::MOVE_MERGE_SHARE * DriftHold::LIMIT / scale);
    drawn = &s.held;
  }
  if (!s.textBox) {
    s.textBox = [&s](const engine::DrawCommand& _c) { return s.renderer->TextBox(_c); };
    s.cameraBox = [&s](const engine::DrawCommand& _c, const engine::CameraPass& _pass) { return s.renderer->CameraBox(_c, _pass); };
  }
  const bool parts = s.shown.ChangedParts(*drawn, s.changedParts, s.textBox, s.cameraBox);
  s.renderer->DrawChanged(*drawn, parts ? &s.changedParts : nullptr);
  if (holding) {
    // The held list is kept whole; `held` takes the frame kept before, storage for the next.
    s.shown.Keep(std::move(s.held));
    // What was held back drifts on from the picture now shown.
    stepsOfDrifts();
    s.hold.DrawnHolding(now, s.partSteps);
  } else {
    s.shown.Keep(_list);
    s.hold.Drawn(now);
  }
  s.lastFrameDrew = true;
  ++s.framesDrawn;
}

void SdlPlatform::Shutdown() {
  State& s = *m_state;
  s.renderer.reset();
  if (s.window && !s.settings.placementFile.empty()) {
    s.settlePosition.reset();
    s.NotePlacement();
    std::string error;
    if (s.normalPlacement && !SaveWindowPlacement(s.settings.placementFile, *s.normalPlacement, &error)) {
      engine::Log::Warning("the window's placement cannot be kept in '{}': {}", s.settings.placementFile, error);
    }
  }
  if (s.window) SDL_DestroyWindow(s.window);
  s.window = nullptr;
  s.windowId = 0;
  if (s.videoStarted) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // With nothing else of SDL running (sound has its own subsystem), SDL_Quit also lets go of
    // what SDL keeps for the whole process (its D-Bus connection, hints).
    if (SDL_WasInit(0) == 0) SDL_Quit();
  }
  s.videoStarted = false;
  s.engine = nullptr;
  s.ForgetFingers();
  s.pendingHidden = false;
  s.pacer.Reset();
  s.shown.Forget();
  s.hold = DriftHold{};
  s.lastInput.reset();
  s.lastFrameDrew = true;
}

engine::RenderBackend* SdlPlatform::renderer() noexcept { return m_state->renderer.get(); }
void SdlPlatform::SetPacedByCaller(bool _paced) noexcept { m_state->pacedByCaller = _paced; }
uint64_t SdlPlatform::framesDrawn() const noexcept { return m_state->framesDrawn; }
SdlRenderer* SdlPlatform::sdlRenderer() noexcept { return m_state->renderer.get(); }
uint32_t SdlPlatform::windowId() const noexcept { return m_state->windowId; }
LetterboxMapping SdlPlatform::mapping() const noexcept { return m_state->Mapping(); }
bool SdlPlatform::isVsync() const noexcept { return m_state->vsync; }
bool SdlPlatform::isSoftwareRenderer() const noexcept { return m_state->software; }
bool SdlPlatform::isFullscreen() const noexcept {
  return m_state->window && (SDL_GetWindowFlags(m_state->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

}  // namespace platform::sdl
