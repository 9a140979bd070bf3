#include "engine/engine.h"

#include <chrono>
#include <filesystem>
#include <random>

#include "engine/animation.h"
#include "engine/animator.h"
#include "engine/log.h"

namespace engine {

Engine::Engine(EngineOptions _options)
    : m_options(std::move(_options)), m_audio(m_options.folders.readOnly), m_assets(m_options.folders.readOnly) {
  m_layouts = std::make_unique<LayoutLoader>(m_registry, m_options.folders.readOnly);
  m_layouts->SetAssets(&m_assets);
  m_world = std::make_unique<World>(m_registry, *m_layouts);
  m_world->SetEngine(this);
  if (m_options.virtualClock)
    m_clock.SetVirtual(m_options.clockStart.value_or(WallClock::RealLocalNowTicks()));
  else if (m_options.clockStart)
    m_clock.Move(static_cast<double>(*m_options.clockStart - WallClock::RealLocalNowTicks()) / TICKS_PER_SECOND);
  m_random.Seed(m_options.hasSeed ? m_options.seed : std::random_device{}());
  RegisterUiComponents(m_registry);
  RegisterCameraComponents(m_registry);
  RegisterAnimationComponents(m_registry);
  RegisterAnimatorComponents(m_registry);
}

Engine::~Engine() {
  m_world.reset();
  Log::CloseFile();
  Log::SetTimeSource(nullptr);
}

bool Engine::Initialize(std::string* _error) {
  std::string error;
  if (!m_options.folders.writable.empty()) {
    if (!MakeFolders(m_options.folders.writable, &error)) {
      if (_error) *_error = "the save folder cannot be used: " + error;
      return false;
    }
    Log::SetTimeSource([this] { return m_clock.NowTicks(); });
    if (!m_options.logFile.empty()) {
      // A relative log file lives in the writable folder; an absolute one (the desktop's state
      // folder) gets its folder made on demand.
      const std::filesystem::path logPath = m_options.logFile[0] == '/'
                                                ? std::filesystem::path(m_options.logFile)
                                                : std::filesystem::path(JoinPath(m_options.folders.writable, m_options.logFile));
      std::string logError;
      if (!MakeFolders(logPath.parent_path().string(), &logError) || !Log::OpenFile(logPath.string())) {
        Log::Warning("the log file '{}' cannot be opened; logging to standard error only", logPath.string());
      }
    }
    m_prefs.Load(JoinPath(m_options.folders.writable, m_options.preferencesFile));
  }
  if (!m_world->LoadWorldScene(&error)) {
    if (_error) *_error = error;
    return false;
  }
  return true;
}

void Engine::RunFrame(float _deltaTime) {
  m_clock.AdvanceFrame(_deltaTime);
  m_audio.BeginFrame(_deltaTime);
  m_assets.BeginFrame();
  m_input.BeginFrame();
  m_eventSystem.Process(*m_world, m_input);
  m_world->Frame(_deltaTime);
  PrepareCameras(*m_world);
  // A scene change is a moment worth keeping; the minute's rhythm runs on the real clock. The
  // run's first scene is no change: the store holds what was read a moment ago, so the start
  // neither writes it nor waits for the disk to take it.
  if (m_world->sceneChangeCount() != m_prefsSceneChanges) {
    const bool firstScene = m_prefsSceneChanges == 0 && m_world->sceneChangeCount() == 1;
    m_prefsSceneChanges = m_world->sceneChangeCount();
    if (!firstScene) m_prefs.RequestFlush();
  }
  float wallSeconds = 0.0f;  // a virtual clock's minutes take no time: it flushes when asked
  if (!m_options.virtualClock) {
    const auto now = std::chrono::steady_clock::now();
    wallSeconds = std::chrono::duration<float>(now - m_lastPrefsTick).count();
    m_lastPrefsTick = now;
  }
  m_prefs.Tick(wallSeconds);
}

void Engine::Pause(bool _userLeave) {
  // A hide and its minimise may come apart: the leave counts even when already paused.
  if (_userLeave) m_userLeave = true;
  if (m_paused) return;
  m_paused = true;
  m_input.CancelAll();
  m_world->SendApplicationPause(true);
  m_prefs.Save();
}

void Engine::Resume() {
  if (!m_paused) return;
  m_paused = false;
  m_world->SendApplicationPause(false);
}

void Engine::Shutdown() { m_prefs.Save(); }

void Engine::RequestQuit(int _status, std::string _reason) {
  if (m_quitRequested) return;  // the first reason is the one that counts
  m_quitRequested = true;
  m_quitStatus = _status;
  m_quitReason = std::move(_reason);
}

bool Engine::RequestClose() {
  if (m_closeHandler && m_closeHandler()) return true;
  RequestQuit(0);
  return false;
}

void Engine::AddStateProvider(std::string _key, StateProvider _provider) {
  for (auto& [key, provider] : m_stateProviders) {
    if (key == _key) {
      provider = std::move(_provider);
      return;
    }
  }
  m_stateProviders.emplace_back(std::move(_key), std::move(_provider));
}

void Engine::AddScriptCommand(std::string _name, ScriptCommandDef _def) {
  for (auto& [name, def] : m_scriptCommands) {
    if (name == _name) {
      def = std::move(_def);
      return;
    }
  }
  m_scriptCommands.emplace_back(std::move(_name), std::move(_def));
}

const Engine::ScriptCommandDef* Engine::FindScriptCommand(const std::string& _name) const {
  for (const auto& [name, def] : m_scriptCommands) {
    if (name == _name) return &def;
  }
  return nullptr;
}

nlohmann::json Engine::StateDump() const {
  nlohmann::json dump = nlohmann::json::object();
  dump["frame"] = m_world->frameCount();
  dump["scenes"] = m_world->ContentSceneNames();
  for (const auto& [key, provider] : m_stateProviders) dump[key] = provider();
  return dump;
}

}  // namespace engine
