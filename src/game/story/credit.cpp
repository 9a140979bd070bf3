/*
 * Runs the credits as a state machine with a sub-state inside each state. PRE_BUILD waits for the
 * scene's setup object, then starts the music and the fade-in; FREE scrolls the panel; LEAVE
 * starts the coroutine that fades out and brings back the home scene. Each change goes through
 * ChangeSceneState, which sets the sub-state back to BUILD, and the first step of each state
 * depends on that. `KeyboardControls` uses the same way to leave FREE early.
 */
#include "game/story/credit.h"

#include <string>

#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

std::string Credit::SpecialThanksLines(const std::string& _name) {
  // One line, said once: a name repeated down the panel reads as a fault, not as thanks.
  return _name + "\n";
}

const char* Credit::SceneStateName(SceneState _state) noexcept {
  switch (_state) {
    case SceneState::NONE:
      return "NONE";
    case SceneState::PRE_BUILD:
      return "PRE_BUILD";
    case SceneState::FREE:
      return "FREE";
    case SceneState::LEAVE:
      return "LEAVE";
  }
  return "";
}

void Credit::Awake() {
  DebugUtility::Print("[Credit] Start");
  ChangeSceneState(SceneState::PRE_BUILD);
  // One screen below its resting place.
  m_fScrollY = -engine::LOGICAL_SCREEN_HEIGHT;
  m_isScreenTouchHold = false;
}

void Credit::ChangeSceneState(SceneState _state) noexcept {
  m_sceneState = _state;
  m_sceneSubState = SceneSubState::BUILD;
}

void Credit::Update(float _deltaTime) {
  switch (m_sceneState) {
    case SceneState::PRE_BUILD:
      UpdatePreBuild();
      break;
    case SceneState::FREE:
      UpdateFree(_deltaTime);
      break;
    case SceneState::LEAVE:
      // Update comes here every frame until the scene is gone; moving on to EXEC keeps the
      // coroutine from being started twice.
      if (m_sceneSubState == SceneSubState::BUILD) {
        StartCoroutine(Col_ReturnMainGame());
        m_sceneSubState = SceneSubState::EXEC;
      }
      break;
    case SceneState::NONE:
      break;
  }
}

void Credit::UpdatePreBuild() {
  switch (m_sceneSubState) {
    case SceneSubState::BUILD:
      // Without a SceneSetup on this object the state stays at BUILD and looks again in the next
      // frame.
      if (gameObject().GetComponent<SceneSetup>()) m_sceneSubState = SceneSubState::BUILD_WAIT;
      break;
    case SceneSubState::BUILD_WAIT:
      m_sceneSubState = SceneSubState::EXEC;
      break;
    case SceneSubState::EXEC:
      // Appends to the text already in the scene. This step runs once, since it ends by leaving
      // PRE_BUILD; a second run would add the line again.
      if (engine::Text* text = m_SpecialThanksText.Get()) text->SetText(text->text() + SpecialThanksLines(SPECIAL_THANKS_NAME));
      SoundManager::PlayBGM("credit", 0.0f, 0.0f);
      if (SceneSetup* setup = gameObject().GetComponent<SceneSetup>()) setup->SetupEnd();
      if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeIn(GameDef::FADE_CHANGE_SCENE_SPD, 1.0f, 0.0f);
      GameUtility::SetInputEnable(true);
      ChangeSceneState(SceneState::FREE);
      break;
    case SceneSubState::NONE:
      break;
  }
}

void Credit::UpdateFree(float _deltaTime) {
  // The first frame in FREE only changes the sub-state, so its time step does not scroll the
  // panel.
  if (m_sceneSubState == SceneSubState::BUILD) {
    m_sceneSubState = SceneSubState::EXEC;
    return;
  }
  // With the default speeds a frame of 0.02 seconds adds 2, or 8 while the screen is held. The
  // value grows even when the panel is missing, so the scene still reaches its end.
  m_fScrollY += _deltaTime * (m_isScreenTouchHold ? SCROLL_ON_TOUCH_SPD : SCROLL_SPD);
  if (engine::GameObject* panel = m_RefRootCreditObj.Get()) panel->transform().position.y = -m_fScrollY;
  if (m_fScrollY > CREDIT_END_LINE) ChangeSceneState(SceneState::LEAVE);
}

engine::Task Credit::Col_ReturnMainGame() {
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeOut(GameDef::FADE_CHANGE_SCENE_SPD, 0.0f, 1.0f);
  // Looks the fade up again each frame; if it has gone, the loop ends instead of waiting for it.
  while (FadeCtrl* fade = GameUtility::GetFadeCtrl()) {
    if (!fade->IsFadeDoing()) break;
    co_await engine::NextFrame();
  }
  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (!mgr) {
    engine::Log::Error("Credit: no SceneManager on \"GameWorld\"; the home scene cannot open");
    co_return;
  }
  SceneCreateInfo info;
  info.sceneID = SceneID::MainGame;
  mgr->ReserveAddScene(info);
  // The credits stay in place until the home scene exists and reports its setup as ended; only
  // then is their removal reserved.
  co_await engine::WaitUntil([this] {
    engine::GameObject* home = world().Find("MainGame");
    const SceneSetup* setup = home ? home->GetComponent<SceneSetup>() : nullptr;
    return setup && setup->IsSetupEnd();
  });
  // The world object lives for the run, but the wait spans frames: look it up again.
  worldObj = GameUtility::GetGameWorldObj();
  mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (mgr) mgr->ReserveRemoveScene(SceneID::Credit);
}

}  // namespace game
