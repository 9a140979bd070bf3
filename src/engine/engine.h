// The engine: owns the world and the services the game reaches through it, and runs one frame
// at a time. A platform layer drives it; the app wires the two together.
//
// One frame (`RunFrame`): the virtual clock moves, sound loads finish and sound time moves,
// asynchronous asset requests finish, touches are taken, the first finger is
// routed to the interface, the world runs its frame, the cameras hear that they are about to
// draw, the preferences flush when due (after a scene change, when the game asks, once a minute
// of wall-clock time while changed; pause and quit flush as well).
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/clock.h"
#include "engine/file_dialog.h"
#include "engine/files.h"
#include "engine/input.h"
#include "engine/layout.h"
#include "engine/notices.h"
#include "engine/prefs.h"
#include "engine/random.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"

namespace engine {

struct EngineOptions {
  DataFolders folders;
  bool virtualClock = false;
  std::optional<int64_t> clockStart;  // local ticks; the real local time when absent
  uint64_t seed = 0;
  bool hasSeed = false;
  std::string preferencesFile = "prefs.json";
  // Relative to the writable folder, or an absolute path whose folder is made on demand.
  std::string logFile = "nappet.log";
};

class Engine {
 public:
  explicit Engine(EngineOptions _options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Opens the log and the preferences and builds the world scene. Component types must be
  // registered before.
  bool Initialize(std::string* _error);
  void RunFrame(float _deltaTime);
  // The app goes to the background; `_userLeave` when the player chose to leave.
  void Pause(bool _userLeave);
  void Resume();
  [[nodiscard]] bool isPaused() const noexcept { return m_paused; }
  // Flushes what must survive the end of the run.
  void Shutdown();

  // Asks the run to end after the current frame, with the exit status and why (empty for a
  // normal quit, such as the player's choice).
  void RequestQuit(int _status, std::string _reason = {});
  [[nodiscard]] bool isQuitRequested() const noexcept { return m_quitRequested; }
  [[nodiscard]] int quitStatus() const noexcept { return m_quitStatus; }
  [[nodiscard]] const std::string& quitReason() const noexcept { return m_quitReason; }

  // The player asks to close the game (the window's close button, Alt+F4). The game may take the
  // request over, for example to ask first: its handler returns true then. Without a handler,
  // or when it declines, the request is a quit and this returns false.
  using CloseHandler = std::function<bool()>;
  void SetCloseHandler(CloseHandler _handler) { m_closeHandler = std::move(_handler); }
  bool RequestClose();

  // The window's title as the game wants it; the platform shows it ("" until the game sets one:
  // the platform's own title stays).
  void SetWindowTitle(std::string _title) { m_windowTitle = std::move(_title); }
  [[nodiscard]] const std::string& windowTitle() const noexcept { return m_windowTitle; }

  // The platform's user-leave hint: set when the player chose to leave the app.
  [[nodiscard]] bool isUserLeave() const noexcept { return m_userLeave; }
  void clearUserLeave() noexcept { m_userLeave = false; }

  [[nodiscard]] World& world() noexcept { return *m_world; }
  [[nodiscard]] const World& world() const noexcept { return *m_world; }
  [[nodiscard]] ComponentRegistry& registry() noexcept { return m_registry; }
  [[nodiscard]] Input& input() noexcept { return m_input; }
  [[nodiscard]] EventSystem& eventSystem() noexcept { return m_eventSystem; }
  [[nodiscard]] WallClock& clock() noexcept { return m_clock; }
  [[nodiscard]] Preferences& prefs() noexcept { return m_prefs; }
  [[nodiscard]] Random& random() noexcept { return m_random; }
  // The picture cameras draw; the platform sets it (headless: the logical screen).
  [[nodiscard]] const Screen& screen() const noexcept { return m_screen; }
  void SetScreen(Screen _screen) noexcept { m_screen = _screen; }
  // Sound: the backend comes from the platform, before the world makes its first output.
  [[nodiscard]] Audio& audio() noexcept { return m_audio; }
  // Built-in resources and asset bundles; asynchronous requests finish at a frame's start.
  [[nodiscard]] Assets& assets() noexcept { return m_assets; }
  void SetAudioBackend(std::unique_ptr<AudioBackend> _backend) { m_audio.SetBackend(std::move(_backend)); }
  // The desktop's file dialog; the platform sets it (until then every request is unavailable).
  [[nodiscard]] FileDialogs& fileDialogs() noexcept { return *m_fileDialogs; }
  void SetFileDialogs(std::unique_ptr<FileDialogs> _dialogs) { m_fileDialogs = std::move(_dialogs); }
  [[nodiscard]] Notices& notices() noexcept { return *m_notices; }
  void SetNotices(std::unique_ptr<Notices> _notices) { m_notices = std::move(_notices); }
  [[nodiscard]] const DataFolders& folders() const noexcept { return m_options.folders; }
  [[nodiscard]] const EngineOptions& options() const noexcept { return m_options; }

  // Parts of the state dump, each under its key, in the order added.
  using StateProvider = std::function<nlohmann::json()>;
  void AddStateProvider(std::string _key, StateProvider _provider);
  [[nodiscard]] nlohmann::json StateDump() const;

  // Script commands beyond the built-in ones (the game's debug tools). The handler runs the
  // command with its words; false with `_what` when it failed.
  struct ScriptCommandDef {
    size_t minArgs = 0;
    size_t maxArgs = 0;
    std::function<bool(const std::vector<std::string>& _args, std::string& _what)> run;
  };
  void AddScriptCommand(std::string _name, ScriptCommandDef _def);
  [[nodiscard]] const ScriptCommandDef* FindScriptCommand(const std::string& _name) const;

 private:
  EngineOptions m_options;
  Audio m_audio;  // before the world: outputs are released while the world goes
  Assets m_assets;
  ComponentRegistry m_registry;
  std::unique_ptr<LayoutLoader> m_layouts;
  std::unique_ptr<World> m_world;
  Input m_input;
  EventSystem m_eventSystem;
  WallClock m_clock;
  Preferences m_prefs;
  Random m_random;
  Screen m_screen;
  uint64_t m_prefsSceneChanges = 0;
  std::chrono::steady_clock::time_point m_lastPrefsTick = std::chrono::steady_clock::now();
  std::unique_ptr<FileDialogs> m_fileDialogs = MakeUnavailableFileDialogs("this platform has no file dialog");
  std::unique_ptr<Notices> m_notices = MakeQuietNotices("this platform has no notification service");
  std::vector<std::pair<std::string, StateProvider>> m_stateProviders;
  std::vector<std::pair<std::string, ScriptCommandDef>> m_scriptCommands;
  CloseHandler m_closeHandler;
  std::string m_windowTitle;
  bool m_userLeave = false;
  bool m_paused = false;
  bool m_quitRequested = false;
  int m_quitStatus = 0;
  std::string m_quitReason;
};

}  // namespace engine
