/*
 * Runs the boot as a state machine stepped once per frame, then stays on to watch over the running
 * game. Update dispatches on m_state, and stages that need several frames keep their step in
 * m_subState. The order matters: the data tables are read before the saves, the save records are
 * built before damage is dealt with, and the volumes come from the settings record. Halt stores a
 * reason and asks the engine to quit, after which Update runs no stage. In GAME, each frame looks
 * for a scene load error, sets the input mask and handles the notice about failed saves.
 */
#include "game/boot/game_world.h"

#include <algorithm>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/core/frame_timing.h"
#include "game/data/text_format.h"
#include "game/resources/game_world_resources.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"
#include "game/scenes/game_utility.h"
#include "game/sound/sound_manager.h"

namespace game {

// The size is part of the type: a further name needs the declared 26 raised as well, and with
// fewer names the remaining entries would be null and still be handed to LoadSE.
const std::array<const char*, 26> GameWorld::BOOT_SE_NAMES = {
    "enter",       "subenter",       "failed",          "levelup",  "nuts_button", "success",       "timeslider",
    "win_close",   "win_open",       "anima_touch",     "get_star", "win_word",    "win_word_next", "slider_down",
    "slider_pull", "frame_levelup",  "complete_evolve", "evolve_1", "evolve_2",    "evolve_3",      "anima_lock",
    "shop_buy",    "shop_item_next", "win_close",       "win_open", "anima_touch"};

// Volume levels run from 0 to this.
static constexpr int32_t VOLUME_LEVEL_MAX = 10;

const char* GameWorld::StateName(State _state) noexcept {
  switch (_state) {
    case State::NONE:
      return "NONE";
    case State::BUILD_SYSTEM:
      return "BUILD_SYSTEM";
    case State::BUILD_GDS:
      return "BUILD_GDS";
    case State::LOGIN_USER:
      return "LOGIN_USER";
    case State::BUILD_GDD:
      return "BUILD_GDD";
    case State::LOAD_SOUND:
      return "LOAD_SOUND";
    case State::VERSION_CHECK:
      return "VERSION_CHECK";
    case State::BUILD_SCENE:
      return "BUILD_SCENE";
    case State::GAME:
      return "GAME";
  }
  return "";
}

// Level 7 gives 0.7; levels outside the range are clamped, so 12 gives 1.0 and -3 gives 0.0. A
// disabled channel is 0 whatever its level.
float GameWorld::CalcVolume(bool _isEnable, int32_t _level) noexcept {
  if (!_isEnable) return 0.0f;
  return static_cast<float>(std::clamp(_level, 0, VOLUME_LEVEL_MAX)) / static_cast<float>(VOLUME_LEVEL_MAX);
}

void GameWorld::Awake() {
  GameWorldResources::Initialize();
  GameWorldResources::LoadLvFrames();
  GameWorldResources::LoadAsyncCommonEffects();
  // Only sets the stage; its work starts with the next Update.
  ToNextState(State::BUILD_SYSTEM);
  StartCoroutine(GCCollector());
}

void GameWorld::OnDestroy() {
  GameWorldResources::Dispose();
  m_gc_collector_enable = false;
}

void GameWorld::ToNextState(State _state) {
  DebugUtility::Print("[GameWorld] {}", StateName(_state));
  m_state = _state;
  // Without this reset a stage would begin at the EXEC step on which the one before it ended, and
  // skip its own BUILD.
  m_subState = SubState::BUILD;
}

void GameWorld::Halt(std::string _reason) {
  // The stored text is also the flag that Update tests, so a reason must not be empty or the
  // stages would not be held back by it.
  m_haltReason = std::move(_reason);
  engine::Log::Error("{}", m_haltReason);
  world().engine().RequestQuit(1, m_haltReason);
}

// Called once a frame until it returns true. The first call opens the question, and later calls
// return false while it is unanswered. Choosing to quit also returns false, so the boot cannot go
// on to the next stage; choosing to start over resets the damaged records and returns true.
bool GameWorld::WaitSaveDamageChoice() {
  MsgWin* win = m_saveDamageWin.Get();
  if (!win) {
    std::string files;
    std::string details;
    for (const SaveStore::Damage& d : SaveStore::Damaged()) {
      // The line break goes only between paths, so two files give two lines with no blank one
      // before them in the message.
      files += (files.empty() ? "" : "\n") + d.localPath;
      details += "\n" + d.message;
    }
    engine::Log::Error("a save file is damaged and has no usable backup; the player is asked what to do:{}", details);
    win = GameUtility::GetMsgWinYesNo();
    if (!win) {
      Halt("a save file is damaged and has no usable backup; every file was left as it was:" + details);
      return false;
    }
    // The sound is not loaded yet at this stage of the boot.
    win->m_sOpenSE.clear();
    win->m_sCloseSE.clear();
    win->SetMsgText(FormatText(GameDataUtility::SearchText("save_damaged_msg"), files));
    win->Open();
    m_saveDamageWin = win;
    // The boot's input mask would cover the window.
    GameUtility::SetInputMaskEnable(false);
    return false;
  }
  if (win->IsResultNone()) return false;
  const bool startOver = win->IsResultYes();
  win->Close();
  win->SetDefaultSetting();
  m_saveDamageWin.Reset();
  // Puts back the mask that was lifted to show the window, for both answers.
  GameUtility::SetInputMaskEnable(true);
  if (!startOver) {
    engine::Log::Info("the player chose to quit; every save file was left as it was");
    world().engine().RequestQuit(0);
    return false;
  }
  RecordFile* records[] = {GameDataUtility::GetUserData(), GameDataUtility::GetUserAnimaBoxData(),
                           GameDataUtility::GetUserSettingData(), GameDataUtility::GetUserAnimaRecordData(),
                           GameDataUtility::GetUserEventFlagData()};
  // Only records marked as damaged start over; the others keep what they loaded.
  for (RecordFile* record : records) {
    if (record && record->IsDamaged()) {
      engine::Log::Warning("{}: the player chose to start over; the damaged file is kept as {}.damaged", record->GetLocalPath(),
                           record->GetLocalPath());
      record->StartOver();
    }
  }
  return true;
}

void GameWorld::Update(float _deltaTime) {
  // The quit test also matters after the player has chosen to quit over a damaged save: the window
  // reference is already cleared then, and another pass through the stage would open the question
  // again.
  if (!m_haltReason.empty() || world().engine().isQuitRequested()) return;
  switch (m_state) {
    case State::NONE:
      break;
    case State::BUILD_SYSTEM:
      StateBuildSystem();
      break;
    case State::BUILD_GDS:
      StateBuildGDS();
      break;
    case State::LOGIN_USER:
      StateLoginUser();
      break;
    case State::BUILD_GDD:
      StateBuildGDD();
      break;
    case State::LOAD_SOUND:
      // The stage method comes first because its BUILD step initializes the sound manager that the
      // next line updates.
      StateLoadSound();
      SoundManager::Update(_deltaTime);
      break;
    case State::VERSION_CHECK:
      StateVersionCheck();
      break;
    case State::BUILD_SCENE:
      StateBuildScene();
      SoundManager::Update(_deltaTime);
      break;
    case State::GAME:
      StateGame();
      SoundManager::Update(_deltaTime);
      break;
  }
}

void GameWorld::StateBuildSystem() {
  world().SetTargetFrameRate(TARGET_FRAME_RATE);
  FrameTiming::SetFrameRate(TARGET_FRAME_RATE);
  DebugUtility::Print("[GameWorld] targetFrameRate:{}", TARGET_FRAME_RATE);
  ToNextState(State::BUILD_GDS);
}

// Each step hands control back to the frame loop, so the stage takes three frames: the tables are
// read in the first, and the other two only move on.
void GameWorld::StateBuildGDS() {
  switch (m_subState) {
    case SubState::BUILD:
      if (!GameDataUtility::CreateGDSInstance(world().engine().folders().readOnly)) {
        Halt("the game data cannot be read: " + GameDataUtility::GetLastError());
        return;
      }
      m_subState = SubState::BUILD_WAIT;
      break;
    case SubState::BUILD_WAIT:
      m_subState = SubState::EXEC;
      break;
    case SubState::EXEC:
      ToNextState(State::LOGIN_USER);
      break;
    case SubState::NONE:
      break;
  }
}

void GameWorld::StateLoginUser() {
  switch (m_subState) {
    case SubState::BUILD: {
      engine::GameObject* obj = world().Find("UserData");
      UserData* user = obj ? obj->GetComponent<UserData>() : nullptr;
      if (!user) return;  // waits for the object, a frame at a time
      if (!SaveStore::IsSetup()) {
        Halt("the save files cannot be read or written: " + SaveStore::SetupError());
        return;
      }
      // A damaged record is taken up once all records are built.
      (void)user->Build();
      m_subState = SubState::BUILD_WAIT;
      break;
    }
    case SubState::BUILD_WAIT:
      m_subState = SubState::EXEC;
      break;
    case SubState::EXEC:
      ToNextState(State::BUILD_GDD);
      break;
    case SubState::NONE:
      break;
  }
}

void GameWorld::StateBuildGDD() {
  switch (m_subState) {
    case SubState::BUILD:
      GameDataUtility::CreateGDDInstance();
      m_subState = SubState::BUILD_WAIT;
      break;
    case SubState::BUILD_WAIT:
      m_subState = SubState::EXEC;
      break;
    case SubState::EXEC:
      // The stage stays on this step until the question is answered. With no damaged file the
      // second call is not made and no window appears.
      if (!SaveStore::Damaged().empty() && !WaitSaveDamageChoice()) return;
      ToNextState(State::LOAD_SOUND);
      break;
    case SubState::NONE:
      break;
  }
}

void GameWorld::StateLoadSound() {
  switch (m_subState) {
    case SubState::BUILD:
      m_BuildBeginTime = world().engine().clock().NowTicks();
      SoundManager::Initialize();
      for (const char* name : BOOT_SE_NAMES) SoundManager::LoadSE(name);
      m_subState = SubState::BUILD_WAIT;
      break;
    case SubState::BUILD_WAIT: {
      if (SoundManager::IsLoading()) return;
      // The time runs from before Initialize to the first frame that finds nothing loading any
      // more, so it is only as fine as the frame interval.
      const int64_t elapsedMs = (world().engine().clock().NowTicks() - m_BuildBeginTime) / engine::TICKS_PER_MILLISECOND;
      DebugUtility::Print("[GameWorld] LoadSound\u2026 {}ms", elapsedMs);
      m_subState = SubState::EXEC;
      break;
    }
    case SubState::EXEC:
      // The volumes are applied before the first scene is requested in BUILD_SCENE. Without a
      // settings record they are left as they are.
      if (const UserSettingData* settings = GameDataUtility::GetUserSettingData()) {
        SoundManager::SetVolumeBGM(CalcVolume(settings->IsBGMEnable(), settings->GetBgmVolumeLevel()));
        SoundManager::SetVolumeSE(CalcVolume(settings->IsSEEnable(), settings->GetSeVolumeLevel()));
      }
      ToNextState(State::VERSION_CHECK);
      break;
    case SubState::NONE:
      break;
  }
}

void GameWorld::StateVersionCheck() {
  // The record is written only when the version check does not pass, so an ordinary start saves
  // nothing here.
  if (UserData* user = GameDataUtility::GetUserData(); user && !user->IsCheckVersion()) {
    user->UpdateVersion();
    user->Save();
  }
  ToNextState(State::BUILD_SCENE);
}

void GameWorld::StateBuildScene() {
  switch (m_subState) {
    case SubState::BUILD: {
      m_SceneMgr = gameObject().GetComponent<SceneManager>();
      // Stays in BUILD and looks again in the next frame.
      if (!m_SceneMgr) return;
      // Kept in a member because BUILD_WAIT, in later frames, finds the scene's root object by the
      // name of this id.
      m_firstSceneID = GameDataUtility::GetTutorialState() == TutorialState::NONE ? SceneID::Prologue : SceneID::MainGame;
      SceneCreateInfo info;
      info.sceneID = m_firstSceneID;
      m_SceneMgr->ReserveAddScene(info);
      m_subState = SubState::BUILD_WAIT;
      break;
    }
    case SubState::BUILD_WAIT: {
      // A load error is looked for before the root object: the wait below has no time limit, and a
      // scene that failed to load may never produce its root.
      if (SceneManager* mgr = m_SceneMgr.Get()) {
        if (auto error = mgr->TakeSceneLoadError()) {
          Halt(*error);
          return;
        }
      }
      engine::GameObject* root = world().Find(SceneIDName(m_firstSceneID));
      if (root && root->GetComponent<SceneSetup>()) m_subState = SubState::EXEC;
      break;
    }
    case SubState::EXEC:
      ToNextState(State::GAME);
      break;
    case SubState::NONE:
      break;
  }
}

void GameWorld::StateGame() {
  SceneManager* mgr = m_SceneMgr.Get();
  // A scene whose layout cannot be read stops the game with its message, as a broken table
  // stops the boot: the scene before it is gone already, and an empty screen has no way out.
  if (auto error = mgr ? mgr->TakeSceneLoadError() : std::nullopt) {
    Halt(*error);
    return;
  }
  const bool pending = mgr && (mgr->IsExistAnyReserveScene() || mgr->IsExistAnyDeleteReserveScene());
  // Worked out afresh each frame: the mask is on while input is disabled or while a scene is
  // waiting to be added or removed, so that a tap does not land on a scene about to change.
  GameUtility::SetInputMaskEnable(!GameUtility::IsInputEnable() || pending);
  ShowSaveFailureNotice();
}

// The notice spans many frames and is tracked by two members. m_saveFailureText is filled when the
// notice is taken, and m_saveFailureWin once the window is up; text without a window means that
// the notice is still waiting its turn.
void GameWorld::ShowSaveFailureNotice() {
  if (MsgWin* win = m_saveFailureWin.Get()) {
    // A scene that closes every window takes this one down too, and may open it again with a
    // question of its own: then the window is the scene's, and the notice counts as seen.
    const engine::Text* text = win->m_RefWinTextComp.Get();
    const bool stillOurs = win->IsOpen() && text && text->text() == m_saveFailureText;
    if (stillOurs && win->IsResultNone()) return;
    // Closed only while it still shows this notice; otherwise the call would shut a question that
    // belongs to a scene.
    if (stillOurs) {
      win->Close();
      win->SetDefaultSetting();
    }
    m_saveFailureWin.Reset();
    m_saveFailureText.clear();
    return;
  }
  if (m_saveFailureText.empty()) {
    const auto notice = SaveStore::TakeWriteFailureNotice();
    if (!notice) return;
    // The player needs the cause, not the paths: the log has the whole line.
    const size_t cut = notice->rfind(": ");
    // The search runs from the end, so "write a: b: disk full" is cut after the last colon and
    // leaves "disk full". Adding 2 skips the colon and the space, and a line without that
    // separator is used whole.
    m_saveFailureText =
        FormatText(GameDataUtility::SearchText("save_failed_msg"), cut == std::string::npos ? *notice : notice->substr(cut + 2));
  }
  // A scene's own question comes first; the notice waits for the windows to be free.
  for (MsgWin* other : {GameUtility::GetMsgWinOK(), GameUtility::GetMsgWinSimpleOK(), GameUtility::GetMsgWinYesNo(),
                        GameUtility::GetMsgWinSimpleYesNo()}) {
    // The text is kept, so the next frame tries again with it and does not take another notice
    // from the store.
    if (other && other->IsOpen()) return;
  }
  MsgWin* win = GameUtility::ShowMsgWinOK(m_saveFailureText, /*_isSimple=*/true);
  if (!win) {
    // Clearing the text gives this notice up; otherwise it would be tried again every frame.
    m_saveFailureText.clear();
    return;
  }
  engine::Log::Warning("the player was told that saving failed");
  m_saveFailureWin = win;
}

// Started by Awake, it reclaims memory at once and then after each interval. The flag is tested
// only between waits, so clearing it in OnDestroy takes effect at the next wake-up.
engine::Task GameWorld::GCCollector() {
  const int interval = GC_INTERVAL_MS;
  while (m_gc_collector_enable) {
    world().ReclaimMemory();
    co_await engine::WaitMilliseconds(interval);
  }
}

}  // namespace game
