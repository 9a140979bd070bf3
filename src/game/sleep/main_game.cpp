/*
 * Drives the home scene with two nested state machines stepped from Update: the scene state, and
 * within SLEEP the sleep state. Windows and the change to evolution run as coroutines; a state
 * starts one and hands over to a waiting state, and the result window's coroutine sets the state
 * that follows. m_isWaitWakeWin and m_isWaitQuitWin tell Update and the coroutines whose question
 * the shared yes/no window holds. The outcome of a sleep is stored before its result window opens.
 */
#include "game/sleep/main_game.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/anima_utility.h"
#include "game/anima/base_anima.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/chat_manager.h"
#include "game/sleep/event_manager.h"
#include "game/sleep/exp_slider.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/sleep_reward.h"
#include "game/sleep/time_counter.h"
#include "game/sleep/user_coin.h"
#include "game/sound/sound_manager.h"
#include "game/story/option_menu.h"

namespace game {
namespace {

engine::GameObject* FindActive(const char* _name) { return engine::World::Current()->Find(_name); }

// Goes through the canvas because the object may be hidden at the time: SetCanvasChildActive uses
// this lookup to switch such children on.
engine::GameObject* FindCanvasChild(const char* _name) {
  engine::GameObject* canvas = FindActive("MainUICanvas");
  return canvas ? canvas->FindChild(_name) : nullptr;
}

void SetCanvasChildActive(const char* _name, bool _isActive) {
  if (engine::GameObject* obj = FindCanvasChild(_name)) obj->SetActive(_isActive);
}

ButtonNuts* FindButtonNuts() {
  engine::GameObject* obj = FindActive("NutsButton");
  return obj ? obj->GetComponent<ButtonNuts>() : nullptr;
}

UserCoin* FindStarCounter() {
  engine::GameObject* obj = FindActive("StarCounter");
  return obj ? obj->GetComponent<UserCoin>() : nullptr;
}

ChatManager* FindChatManager() {
  engine::GameObject* obj = FindActive("MsgTextUI");
  return obj ? obj->GetComponent<ChatManager>() : nullptr;
}

}  // namespace

void MainGame::Awake() {
  if (AnimaBuilder* builder = GameUtility::GetAnimaBuilder()) builder->AnimaCacheClear();
  DebugUtility::Print("[MainGame] Start");
  m_sceneState = SceneState::PRE_BUILD;
  m_sceneSubState = SceneSubState::BUILD;
  m_sleepState = SleepState::INITIALIZE;
  world().engine().SetCloseHandler([this] { return OnCloseRequest(); });
}

// The handler captures this component, so it has to be taken back before the component goes;
// otherwise the engine would call into a destroyed object.
void MainGame::OnDestroy() { world().engine().SetCloseHandler(nullptr); }

// True means the scene has taken the request over by asking the player. Without a running sleep
// there is nothing to ask, and a second request while the question is pending is not held back.
bool MainGame::OnCloseRequest() {
  const SleepManager* sleep = m_SleepManager.Get();
  if (m_isWaitQuitWin || !sleep || !sleep->IsSleeping()) return false;
  // One question at a time: an open wake question is answered "No" (the sleep goes on) and
  // closes as its asker closes it; the quit question follows.
  MsgWin* open = GameUtility::GetMsgWinYesNo();
  if (open && open->IsOpen() && open->IsResultNone()) open->SetResultID(MsgWinResultID::NO);
  // Set before the coroutine starts, so that a touch in the MAIN state cannot open the wake
  // question while this one is on its way.
  m_isWaitQuitWin = true;
  StartCoroutine(WaitQuitMsgWin());
  return true;
}

// The sub-state goes back to BUILD with each change; TUTORIAL depends on that, since it starts its
// help in BUILD.
void MainGame::ChangeSceneState(SceneState _state) noexcept {
  m_sceneState = _state;
  m_sceneSubState = SceneSubState::BUILD;
}

// Accepted in the free state alone, so a running sleep cannot be restarted. The work itself begins
// with the next Update that finds SLEEP.
void MainGame::BeginSleep() {
  if (!DebugUtility::Assert(m_sceneState == SceneState::FREE, "[MainGame] BeginSleep outside the free state")) return;
  m_sleepState = SleepState::INITIALIZE;
  ChangeSceneState(SceneState::SLEEP);
}

// Ends the count in SleepManager and nothing else. The MAIN state sees that IsSleeping has turned
// false and handles reward, record and windows from there.
void MainGame::EndSleep() {
  if (SleepManager* sleep = m_SleepManager.Get()) sleep->EndSleep();
}

bool MainGame::IsAnyTouchOn() const noexcept { return world().engine().input().touchCount() > 0; }

void MainGame::OnOptionButton() {
  if (m_sceneState != SceneState::FREE) return;
  SetCanvasChildActive("RootOption", true);
  SoundManager::PlaySE("enter");
}

void MainGame::OnOptionCloseButton() {
  engine::GameObject* option = FindCanvasChild("RootOption");
  if (!option) return;
  // Closing without saving is the panel's cancel: the saved sound settings come back.
  if (OptionMenu* menu = option->GetComponent<OptionMenu>(); menu && option->activeSelf()) {
    menu->OnCancelButton();
    return;
  }
  option->SetActive(false);
}

void MainGame::Update(float /*_deltaTime*/) {
  switch (m_sceneState) {
    case SceneState::SLEEP:
      UpdateSleep();
      break;
    case SceneState::TUTORIAL:
      if (m_sceneSubState == SceneSubState::BUILD) StartTutorial();
      break;
    case SceneState::PRE_BUILD:
      UpdatePreBuild();
      break;
    case SceneState::FREE:
    case SceneState::NONE:
      break;
  }
}

// ---- pre-build

void MainGame::UpdatePreBuild() {
  switch (m_sceneSubState) {
    case SceneSubState::BUILD: {
      SceneSetup* setup = gameObject().GetComponent<SceneSetup>();
      SleepManager* sleep = gameObject().GetComponent<SleepManager>();
      EventManager* events = gameObject().GetComponent<EventManager>();
      // The sub-state does not advance until all three components are present, so this is tried
      // again on the next frame.
      if (!setup || !sleep || !events) return;
      m_SleepManager = sleep;
      m_EventManager = events;
      UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
      UserData* user = GameDataUtility::GetUserData();
      if (box && user && box->IsEmpty()) {
        // An empty box gets its first anima. It is added without a save of its own, because the
        // box, the record and the new selection are stored together in one call below.
        const uint32_t userAnimaID = GameDataUtility::AddUserAnima(FIRST_ANIMA_ID, FIRST_ANIMA_LEVEL, /*_isSave=*/false);
        user->SetSelectUserAnimaID(userAnimaID);
        (void)SaveStore::SaveRecords({box, GameDataUtility::GetUserAnimaRecordData(), user});
      }
      RefAnimaInfo = GameUtility::CreateAnimaByUserAnimaID(user ? user->GetSelectUserAnimaID() : 0);
      m_sceneSubState = SceneSubState::BUILD_WAIT;
      break;
    }
    case SceneSubState::BUILD_WAIT: {
      engine::GameObject* fotterObj = FindActive("FotterUI");
      const FotterUI* fotter = fotterObj ? fotterObj->GetComponent<FotterUI>() : nullptr;
      const BaseAnima* anima = RefAnimaInfo.Get();
      // The footer and the anima take their own time to get ready, so they are polled here. A
      // missing "ExpBar" also keeps the scene in this sub-state, and the fade-in does not start.
      if (!fotter || !fotter->IsSetupEnd() || !anima || !anima->IsBuild()) return;
      engine::GameObject* barObj = FindActive("ExpBar");
      m_RefExpSliderComp = barObj ? barObj->GetComponent<ExpSlider>() : nullptr;
      if (m_RefExpSliderComp) m_sceneSubState = SceneSubState::EXEC;
      break;
    }
    case SceneSubState::EXEC: {
      const std::string bgm = GameUtility::GetNowTimeMainBGM();
      if (!SoundManager::IsPlayBGM(bgm)) SoundManager::PlayBGM(bgm, 0.0f, 0.0f);
      if (ExpSlider* bar = m_RefExpSliderComp.Get()) bar->SetAutoChase(true);
      if (engine::GameObject* fotterObj = FindActive("FotterUI")) {
        if (FotterUI* fotter = fotterObj->GetComponent<FotterUI>()) fotter->ChangeSelectIcon(FotterUI::IconType::HOME);
      }
      const auto tutorial = static_cast<int32_t>(GameDataUtility::GetTutorialState());
      if (tutorial <= 4) {
        if (engine::GameObject* obj = FindActive("RootNutsButton")) obj->SetActive(false);
        if (engine::GameObject* obj = FindActive("AdNutsButton")) obj->SetActive(false);
      }
      // Help runs below 2 and at exactly 5. State 3, for instance, hides the nut buttons above and
      // goes straight to FREE, while state 5 leaves them alone and opens the nut help.
      const bool isHelp = tutorial < 2 || tutorial == 5;
      if (SceneSetup* setup = gameObject().GetComponent<SceneSetup>()) setup->SetupEnd();
      if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeIn(GameDef::FADE_CHANGE_SCENE_SPD, 1.0f, 0.0f);
      if (isHelp) {
        // Input is not enabled on this path; WaitHelpMsgWin does it shortly before its first
        // window.
        ChangeSceneState(SceneState::TUTORIAL);
      } else {
        GameUtility::SetInputEnable(true);
        ChangeSceneState(SceneState::FREE);
        // Benchmarks time the start-up to this line, the first frame a player can act on.
        engine::Log::Info("MainGame: the home scene takes input");
      }
      break;
    }
    case SceneSubState::NONE:
      break;
  }
}

// ---- help

void MainGame::StartTutorial() {
  const auto tutorial = static_cast<int32_t>(GameDataUtility::GetTutorialState());
  if (tutorial < 2) {
    StartCoroutine(WaitHelpMsgWin(false));
  } else if (tutorial <= 5) {
    StartCoroutine(WaitHelpMsgWin(true));
  }
  // Leaving BUILD keeps Update from starting another help coroutine on the next frame. The
  // coroutine itself moves the scene to FREE.
  m_sceneSubState = SceneSubState::EXEC;
}

// Shows two windows in turn and advances the tutorial state after both are closed, so a game
// closed between them has not yet recorded the help as seen.
engine::Task MainGame::WaitHelpMsgWin(bool _isNutsHelp) {
  co_await engine::WaitSeconds(0.5f);
  GameUtility::SetInputEnable(true);
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(
      GameDataUtility::SearchText(_isNutsHelp ? "tutorial_first_nuts_1" : "tutorial_first_main_1"), false));
  GameUtility::CloseMsgWinOK();
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(
      GameDataUtility::SearchText(_isNutsHelp ? "tutorial_first_nuts_2" : "tutorial_first_main_2"), false));
  GameUtility::CloseMsgWinOK();
  GameDataUtility::SetTutorialState(_isNutsHelp ? TutorialState::NUTS_HELP_WIN_END : TutorialState::MAIN_HELP_WIN_END);
  GameDataUtility::Save();
  ChangeSceneState(SceneState::FREE);
}

// ---- sleep

void MainGame::UpdateSleep() {
  switch (m_sleepState) {
    case SleepState::INITIALIZE:
      // The nut toggle stays locked until END, so the choice that READY reads cannot be switched
      // by the player during the sleep. The paused music also resumes in END.
      if (ButtonNuts* nuts = FindButtonNuts()) nuts->m_isInputEnable = false;
      SoundManager::PauseBGM();
      m_sleepState = SleepState::READY;
      break;
    case SleepState::READY: {
      // Has to come before MAIN, which takes a false IsSleeping for the end of the sleep and would
      // go straight to the result.
      if (SleepManager* sleep = m_SleepManager.Get()) sleep->BeginSleep();
      if (EventManager* events = m_EventManager.Get()) events->ReserveEvent(EventID::START_SLEEP);
      AnimaUtility::ChangeAnimaLightActive(false);
      AnimaUtility::ChangeSleepLightActive(true);
      SetCanvasChildActive("SleepLightCover", true);
      ButtonNuts* nuts = FindButtonNuts();
      if (nuts && nuts->IsUseNuts()) nuts->PlayStartNutsEffect();
      if (ChatManager* chat = FindChatManager()) chat->BeginChat();
      SetCanvasChildActive("SleepUnderText", true);
      m_sleepState = SleepState::MAIN;
      break;
    }
    case SleepState::MAIN: {
      SleepManager* sleep = m_SleepManager.Get();
      // A missing SleepManager counts as not sleeping, so the state moves on to the result instead
      // of waiting for ever; no reward or record is written then.
      const bool isSleeping = sleep && sleep->IsSleeping();
      if (m_isWaitQuitWin && !isSleeping) {
        // The sleep ended while the player was asked whether to quit it: nothing to ask now.
        GameUtility::CloseMsgWinYesNo();
        // Clearing the flag is also the message to WaitQuitMsgWin that its question is void; it
        // checks the flag after each wait and returns without acting.
        m_isWaitQuitWin = false;
      }
      if (m_isWaitWakeWin && !isSleeping) {
        GameUtility::CloseMsgWinYesNo();
        m_isWaitWakeWin = false;
      } else if (!m_isWaitWakeWin && !m_isWaitQuitWin && isSleeping && IsAnyTouchOn()) {
        // Setting the flag before the coroutine starts keeps a finger that stays down from opening
        // a new question each frame.
        m_isWaitWakeWin = true;
        StartCoroutine(WaitWakeMsgWin());
      }
      // What follows runs once, in the pass that finds the sleep over.
      if (isSleeping) break;
      if (ChatManager* chat = FindChatManager()) chat->EndChat();
      if (BaseAnima* anima = RefAnimaInfo.Get()) anima->ChangeMotion(AnimaMotState::STAND);
      // Without the chase the bar shows the pending gain as it is, with no easing during the
      // result and the show. END switches the chase on again.
      if (ExpSlider* bar = m_RefExpSliderComp.Get()) bar->SetAutoChase(false);
      if (sleep && sleep->IsSleepSuccess()) {
        // The reward is stored before any window shows, so a game closed at the success window
        // keeps it; the counter shows the old stars until the show counts them up.
        if (UserCoin* counter = FindStarCounter()) counter->HoldAt(GameDataUtility::GetUserCoinNum());
        // Must follow the hold above, which reads the star count as it was before the reward.
        ApplySleepReward();
      } else if (sleep) {
        // Any end without success other than LEFT is recorded as woken. A rest given up by
        // quitting is recorded in WaitQuitMsgWin instead.
        RecordUnrewardedRest(*sleep,
                             sleep->GetSleepEnd() == SleepManager::SleepEnd::LEFT ? RestOutcome::LEFT : RestOutcome::WOKEN);
      }
      m_sleepState = SleepState::RESULT;
      break;
    }
    case SleepState::RESULT: {
      const SleepManager* sleep = m_SleepManager.Get();
      // Started once, then the state idles in RESULT_MSGWIN_WAIT. When the player confirms, the
      // coroutine sets SUCCESS or LEAVE itself.
      StartCoroutine(WaitResultMsgWin(sleep && sleep->IsSleepSuccess()));
      m_sleepState = SleepState::RESULT_MSGWIN_WAIT;
      break;
    }
    case SleepState::RESULT_MSGWIN:
    case SleepState::RESULT_MSGWIN_WAIT:
      break;
    case SleepState::SUCCESS:
      if (EventManager* events = m_EventManager.Get()) events->ReserveEvent(EventID::SUCCESS_SLEEP);
      m_sleepState = SleepState::SUCCESS_WAIT;
      break;
    case SleepState::SUCCESS_WAIT: {
      const EventManager* events = m_EventManager.Get();
      // Stays here while the event manager still knows the show. Evolution is checked afterwards
      // because the show is what raises the displayed anima's level.
      if (events && events->CheckExistEvent(EventID::SUCCESS_SLEEP)) break;
      const BaseAnima* anima = RefAnimaInfo.Get();
      if (anima && anima->IsCanEvolve()) {
        StartCoroutine(Col_ChangeEvolutionScene());
        m_sleepState = SleepState::EVOLVE_WAIT;
      } else {
        m_sleepState = SleepState::LEAVE;
      }
      break;
    }
    case SleepState::EVOLVE_WAIT:
      break;
    // Both outcomes pass through here to tidy up: after a failure directly, after a success when
    // no evolution follows.
    case SleepState::LEAVE: {
      if (engine::GameObject* timer = FindActive("Timer")) {
        if (TimeCounter* counter = timer->GetComponent<TimeCounter>()) counter->EndCount();
      }
      if (ButtonNuts* nuts = FindButtonNuts()) nuts->ResetNutsToggleButton();
      SetCanvasChildActive("SleepUnderText", false);
      if (engine::GameObject* timerButton = FindActive("TimerButton")) {
        engine::GameObject* start = timerButton->FindChild("TimerStartButton");
        if (engine::GameObject* nutsStart = start ? start->FindChild("TimerNutsStartButton") : nullptr)
          nutsStart->SetActive(false);
      }
      const SleepManager* sleep = m_SleepManager.Get();
      if (EventManager* events = m_EventManager.Get()) {
        events->ReserveEvent(sleep && sleep->IsSleepSuccess() ? EventID::END_SUCCESS_SLEEP : EventID::END_SLEEP);
      }
      m_sleepState = SleepState::LEAVE_WAIT;
      break;
    }
    case SleepState::LEAVE_WAIT: {
      const EventManager* events = m_EventManager.Get();
      // Checking both events saves remembering which one LEAVE reserved. A missing event manager
      // does not block the way to END.
      if (events && (events->CheckExistEvent(EventID::END_SUCCESS_SLEEP) || events->CheckExistEvent(EventID::END_SLEEP))) break;
      m_sleepState = SleepState::END;
      break;
    }
    // Undoes what INITIALIZE did to the nut toggle and the music, then frees the scene. BeginSleep
    // sets INITIALIZE again for the next sleep.
    case SleepState::END:
      if (ButtonNuts* nuts = FindButtonNuts()) nuts->m_isInputEnable = true;
      if (ExpSlider* bar = m_RefExpSliderComp.Get()) bar->SetAutoChase(true);
      SoundManager::ResumeBGM();
      m_sleepState = SleepState::NONE;
      ChangeSceneState(SceneState::FREE);
      break;
    case SleepState::NONE:
      break;
  }
}

engine::Task MainGame::WaitWakeMsgWin() {
  const engine::Weak<MsgWin> win = GameUtility::ShowMsgWinYesNo(GameDataUtility::SearchText("main_wake_confirm_msg"), false);
  // Keeping the rest is the answer the window puts forward.
  if (MsgWin* shown = win.Get()) shown->SetPrimaryAnswerNo(true);
  // The question is also closed when the count-down ends while it is open; then there is no
  // answer to act on, and this sequence must not act on the next question's answer instead.
  co_await WaitMsgWinResult(win);
  if (!m_isWaitWakeWin) co_return;
  // A window destroyed while open counts as no answer, and the sleep goes on.
  const MsgWinResultID result = win.Get() ? win.Get()->GetResultID() : MsgWinResultID::NONE;
  GameUtility::CloseMsgWinYesNo();
  if (result == MsgWinResultID::YES) {
    if (SleepManager* sleep = m_SleepManager.Get()) sleep->EndSleep();
  }
  // No wait lies between EndSleep and this line, so MAIN sees the ended sleep and the cleared flag
  // together and does not close the window a second time. After a "No", the next touch may ask
  // again.
  m_isWaitWakeWin = false;
}

engine::Task MainGame::WaitQuitMsgWin() {
  // Both questions share one window. OnCloseRequest answers an open wake question, but
  // WaitWakeMsgWin closes it when it next runs; opening the quit question before that would let
  // this close hit the wrong one.
  const engine::Weak<MsgWin> previous = GameUtility::GetMsgWinYesNo();
  // A named awaiter: a lambda temporary with captures inside the co_await expression is
  // destroyed twice by GCC 12.
  engine::WaitUntil previousClosed([previous] { return !previous || !previous->IsOpen(); });
  co_await previousClosed;
  // The sleep may have ended while the earlier question was closing; MAIN has then cleared the
  // flag and there is nothing left to ask.
  if (!m_isWaitQuitWin) co_return;
  const engine::Weak<MsgWin> win = GameUtility::ShowMsgWinYesNo(GameDataUtility::SearchText("main_quit_confirm_msg"), false);
  co_await WaitMsgWinResult(win);
  // Closed without an answer: the sleep ended meanwhile.
  if (!m_isWaitQuitWin) co_return;
  const MsgWinResultID result = win.Get() ? win.Get()->GetResultID() : MsgWinResultID::NONE;
  GameUtility::CloseMsgWinYesNo();
  m_isWaitQuitWin = false;
  if (result == MsgWinResultID::YES) {
    engine::Log::Info("[MainGame] the player quits during the rest; the nap ends without a reward");
    // The rest is still running here, so MAIN has not recorded it; it has to be written before the
    // quit is requested. A "No" changes nothing and the sleep continues.
    if (SleepManager* sleep = m_SleepManager.Get()) RecordUnrewardedRest(*sleep, RestOutcome::QUIT);
    world().engine().RequestQuit(0);
  }
}

engine::Task MainGame::WaitResultMsgWin(bool _isSuccess) {
  engine::GameObject* winObj = FindCanvasChild(_isSuccess ? "MsgWinSuccess" : "MsgWinFailure");
  engine::Weak<MsgWin> win = winObj ? winObj->GetComponent<MsgWin>() : nullptr;
  if (!winObj || !win.Get()) {
    engine::Log::Error("MainGame: the home scene has no \"{}\" window", _isSuccess ? "MsgWinSuccess" : "MsgWinFailure");
    co_return;
  }
  winObj->SetActive(true);
  // The wait below runs while there is no result, so an answer from the previous sleep must not
  // linger.
  win.Get()->Clear();
  if (engine::GameObject* textObj = winObj->FindDescendant("Text", true)) {
    if (engine::Text* text = textObj->GetComponent<engine::Text>()) {
      // A failure says why: the anima woken, or the game left for too long.
      const SleepManager* sleep = m_SleepManager.Get();
      const bool isLeft = sleep && sleep->GetSleepEnd() == SleepManager::SleepEnd::LEFT;
      text->SetText(GameDataUtility::SearchText(_isSuccess ? "main_success_msg"
                                                : isLeft   ? "main_failure_leave_msg"
                                                           : "main_failure_msg"));
    }
  }
  SetCanvasChildActive("MsgWinBlackBoard", true);
  SoundManager::PlaySE(_isSuccess ? "success" : "failed");
  co_await engine::NextFrame();
  while (win.Get() && win.Get()->IsResultNone()) co_await engine::NextFrame();
  // The result is copied before the window is hidden; a window destroyed meanwhile reads as NONE.
  const MsgWinResultID result = win.Get() ? win.Get()->GetResultID() : MsgWinResultID::NONE;
  SetCanvasChildActive("MsgWinBlackBoard", false);
  if (engine::GameObject* obj = FindCanvasChild(_isSuccess ? "MsgWinSuccess" : "MsgWinFailure")) obj->SetActive(false);
  SoundManager::PlaySE("win_close");
  // Reverses the lights and the cover set in READY, after a success and a failure alike, once the
  // player has closed the window.
  AnimaUtility::ChangeAnimaLightActive(true);
  AnimaUtility::ChangeSleepLightActive(false);
  SetCanvasChildActive("SleepLightCover", false);
  if (result != MsgWinResultID::OK) co_return;
  if (_isSuccess) {
    // Ends the hold MAIN placed on the star counter, just before the show starts. A failure never
    // placed one, so its branch has nothing to release.
    if (UserCoin* counter = FindStarCounter()) counter->HoldAt(std::nullopt);
    m_sleepState = SleepState::SUCCESS;
  } else {
    m_sleepState = SleepState::LEAVE;
  }
}

engine::Task MainGame::Col_ChangeEvolutionScene() {
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeOut(1.0f, 0.0f, 1.0f);
  // Gives the fade-out a second to run before the anima is destroyed, so it does not vanish in
  // plain view.
  co_await engine::WaitSeconds(1.0f);
  if (engine::GameObject* animaObj = GameUtility::SearchDisplayAnimaObj()) world().Destroy(animaObj);
  co_await engine::NextFrame();
  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (!mgr) {
    engine::Log::Error("MainGame: no SceneManager on \"GameWorld\"; the evolution scene cannot open");
    co_return;
  }
  SceneCreateInfo info;
  info.sceneID = SceneID::Evolution;
  const UserData* user = GameDataUtility::GetUserData();
  // The selected anima's ID is the one argument passed to the evolution scene, and value_num gives
  // the number of entries filled. Without user data the ID is 0.
  info.value[0] = static_cast<int32_t>(user ? user->GetSelectUserAnimaID() : 0);
  info.value_num = 1;
  mgr->ReserveAddScene(info);
  // The evolution scene replaces this one, which is why EVOLVE_WAIT has no step of its own.
  mgr->ReserveRemoveScene(SceneID::MainGame);
}

// The switch has no default, so a compiler can warn when a new state lacks a name; a value outside
// the enum gives an empty string.
const char* MainGame::SceneStateName(SceneState _state) noexcept {
  switch (_state) {
    case SceneState::NONE:
      return "NONE";
    case SceneState::PRE_BUILD:
      return "PRE_BUILD";
    case SceneState::TUTORIAL:
      return "TUTORIAL";
    case SceneState::FREE:
      return "FREE";
    case SceneState::SLEEP:
      return "SLEEP";
  }
  return "";
}

const char* MainGame::SleepStateName(SleepState _state) noexcept {
  static constexpr const char* NAMES[] = {"NONE",          "INITIALIZE",         "READY",   "MAIN",         "RESULT",
                                          "RESULT_MSGWIN", "RESULT_MSGWIN_WAIT", "SUCCESS", "SUCCESS_WAIT", "EVOLVE_WAIT",
                                          "LEAVE",         "LEAVE_WAIT",         "END"};
  // The state's number is the index, so the table has to follow the order of the enum. There are
  // thirteen names; an index of 13 or more gives an empty string, as does a negative state, which
  // becomes a huge unsigned number.
  const auto index = static_cast<size_t>(_state);
  return index < std::size(NAMES) ? NAMES[index] : "";
}

}  // namespace game
