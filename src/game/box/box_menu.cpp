/*
 * Steps the box scene from loading to free play through a state and a sub-state that Update reads
 * each frame, and asks the yes/no question before a send-away. Awake fills the atlases and arms
 * the pre-build, which polls for what it needs, does its opening steps once and then picks the
 * tutorial or free play. The message windows run as coroutines, so Update keeps running while a
 * window waits for its answer. OnDestroy gives back the preview model and the atlases.
 */
#include "game/box/box_menu.h"

#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/box/box_manager.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_event_flag_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

// ==== BoxMenu

void BoxMenu::Awake() {
  // Must come before LoadIcons, which returns without loading anything while the holders made here
  // do not exist.
  BoxMenuResources::Initialize();
  BoxMenuResources::LoadIcons();
  DebugUtility::Print("[BoxMenu] Start");
  m_sceneState = SceneState::PRE_BUILD;
  m_sceneSubState = SceneSubState::BUILD;
}

// Resets the sub-state as well, so a new state starts at its BUILD step; the tutorial branch of
// Update starts its coroutine only from there.
void BoxMenu::ChangeSceneState(SceneState _state) noexcept {
  m_sceneState = _state;
  m_sceneSubState = SceneSubState::BUILD;
}

const char* BoxMenu::SceneStateName(SceneState _state) noexcept {
  switch (_state) {
    case SceneState::NONE:
      return "NONE";
    case SceneState::PRE_BUILD:
      return "PRE_BUILD";
    case SceneState::TUTORIAL:
      return "TUTORIAL";
    case SceneState::FREE:
      return "FREE";
  }
  return "";
}

void BoxMenu::Update(float /*_deltaTime*/) {
  switch (m_sceneState) {
    case SceneState::PRE_BUILD:
      UpdatePreBuild();
      break;
    case SceneState::TUTORIAL:
      if (m_sceneSubState == SceneSubState::BUILD) {
        // Entered only while the flag is not set; checked again in case it was set meanwhile.
        if (!GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Box)) {
          StartCoroutine(WaitTutorialMsgWin());
          // Leaves BUILD so that the next Update does not start a second copy of the coroutine.
          m_sceneSubState = SceneSubState::EXEC;
        } else {
          ChangeSceneState(SceneState::FREE);
        }
      }
      break;
    case SceneState::FREE:
    case SceneState::NONE:
      break;
  }
}

// Moves on by at most one step per frame: first the SceneSetup component has to be on this object,
// then the footer has to report its set-up finished. A missing footer just means trying again next
// frame.
void BoxMenu::UpdatePreBuild() {
  switch (m_sceneSubState) {
    case SceneSubState::BUILD:
      if (gameObject().GetComponent<SceneSetup>()) m_sceneSubState = SceneSubState::BUILD_WAIT;
      break;
    case SceneSubState::BUILD_WAIT: {
      engine::GameObject* obj = world().Find("FotterUI");
      const FotterUI* fotter = obj ? obj->GetComponent<FotterUI>() : nullptr;
      if (fotter && fotter->IsSetupEnd()) m_sceneSubState = SceneSubState::EXEC;
      break;
    }
    // Runs for one frame only, since the ChangeSceneState call at its end leaves PRE_BUILD.
    case SceneSubState::EXEC: {
      const std::string bgm = GameUtility::GetNowTimeMainBGM();
      // A track that is already playing is left alone, so entering the box does not restart it.
      if (!SoundManager::IsPlayBGM(bgm)) SoundManager::PlayBGM(bgm, 0.0f, 0.0f);
      if (engine::GameObject* obj = world().Find("FotterUI")) {
        if (FotterUI* fotter = obj->GetComponent<FotterUI>()) fotter->ChangeSelectIcon(FotterUI::IconType::BOX);
      }
      if (SceneSetup* setup = gameObject().GetComponent<SceneSetup>()) setup->SetupEnd();
      if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeIn(GameDef::FADE_CHANGE_SCENE_SPD, 1.0f, 0.0f);
      GameUtility::SetInputEnable(true);
      // The help shows on the first visit only; every later visit goes straight to free play.
      ChangeSceneState(GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Box) ? SceneState::FREE
                                                                                          : SceneState::TUTORIAL);
      break;
    }
    case SceneSubState::NONE:
      break;
  }
}

// Shows two help windows one after the other, closing the first before the second opens. The flag
// is set only after both, so a sequence cut short leaves it unset and the help comes up again on
// the next visit.
engine::Task BoxMenu::WaitTutorialMsgWin() {
  co_await engine::WaitSeconds(0.5f);
  GameUtility::SetInputEnable(true);
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("tutorial_first_box_1"), false));
  GameUtility::CloseMsgWinOK();
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("tutorial_first_box_2"), false));
  GameUtility::CloseMsgWinOK();
  GameDataUtility::SetUserEventFlagEnable(EventFlags::FirstTutorial_Box, true);
  if (UserEventFlagData* flags = GameDataUtility::GetUserEventFlagData()) flags->Save();
  ChangeSceneState(SceneState::FREE);
}

void BoxMenu::OnDestroy() {
  if (BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo()) {
    anima->SetDelete();
    // The mark alone frees nothing: the model belongs to this scene and goes with it.
    if (engine::GameObject* root = anima->GetAnimaRootObj()) world().Destroy(root);
  }
  BoxMenuResources::Dispose();
}

// ==== BoxSellWindow

engine::Task BoxSellWindow::WaitMsgWinYesNo(std::function<void()> _sellContentCallback) {
  m_isAsking = true;
  MsgWin* win = GameUtility::ShowMsgWinYesNo(GameDataUtility::SearchText("box_send_msg"), false);
  // Held weakly because the window may be gone by the time the wait ends; a null pointer then
  // counts as no answer and the callback is not run.
  engine::Weak<MsgWin> answer = win;
  co_await WaitMsgWinResult(win);
  GameUtility::CloseMsgWinYesNo();
  // Cleared before the callback runs, so the callback itself may open another question.
  m_isAsking = false;
  if (MsgWin* w = answer.Get(); w && w->IsResultYes() && _sellContentCallback) _sellContentCallback();
}

// A refused call drops its callback: it is neither queued nor run later.
bool BoxSellWindow::OpenSellWindow(std::function<void()> _sellContentCallback) {
  if (m_isAsking) return false;
  StartCoroutine(WaitMsgWinYesNo(std::move(_sellContentCallback)));
  return true;
}

}  // namespace game
