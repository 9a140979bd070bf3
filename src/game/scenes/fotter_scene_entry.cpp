/*
 * Polls once a frame through three states: the scene's SceneSetup has to appear first, then an
 * active footer that has filled its icon slots, and only then does Enter run, once, since it ends
 * in DONE.
 */
#include "game/scenes/fotter_scene_entry.h"

#include "game/core/game_def.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/sound/sound_manager.h"

namespace game {

void FotterSceneEntry::Update(float /*_deltaTime*/) {
  switch (m_state) {
    case State::WAIT_SETUP:
      if (gameObject().GetComponent<SceneSetup>()) m_state = State::WAIT_FOTTER;
      break;
    case State::WAIT_FOTTER: {
      engine::GameObject* obj = gameObject().FindDescendant("FotterUI", false);
      FotterUI* fotter = obj ? obj->GetComponent<FotterUI>() : nullptr;
      SceneSetup* setup = gameObject().GetComponent<SceneSetup>();
      if (fotter && setup && fotter->IsSetupEnd()) Enter(*fotter, *setup);
      break;
    }
    case State::DONE:
      break;
  }
}

void FotterSceneEntry::Enter(FotterUI& _fotter, SceneSetup& _setup) {
  if (m_sBGMName.empty()) {
    const std::string home = GameUtility::GetNowTimeMainBGM();
    // PlayBGM is skipped when this piece is already playing, so music that FotterUI::IsKeepBGM let
    // through a scene change is not started over.
    if (!SoundManager::IsPlayBGM(home)) SoundManager::PlayBGM(home, 0.0f, 0.0f);
  } else {
    SoundManager::PlayBGM(m_sBGMName, 0.0f, 0.0f);
  }
  _fotter.ChangeSelectIcon(m_IconType);
  _setup.SetupEnd();
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeIn(GameDef::FADE_CHANGE_SCENE_SPD, 1.0f, 0.0f);
  GameUtility::SetInputEnable(true);
  m_state = State::DONE;
}

}  // namespace game
