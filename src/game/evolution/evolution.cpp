/*
 * Runs the evolution scene as a small state machine that hands over to a coroutine. Update steps
 * the pre-build until both models and the effect are ready, then StateEvolve starts Col_Evolution,
 * which asks the player, applies the plan and plays the show on timed waits. The plan is applied
 * before the show begins, so the later steps present a change already made. A refusal, a finished
 * show and a failed plan all leave through Col_ReturnHome. Both anima and the effect are held
 * weakly, so they are fetched again after each wait and may be gone by then.
 */
#include "game/evolution/evolution.h"

#include <string>

#include "engine/assets.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/anima_utility.h"
#include "game/anima/base_anima.h"
#include "game/core/debug_utility.h"
#include "game/data/text_format.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

void Evolution::Awake() {
  DebugUtility::Print("[Evolution] Start");
  m_sceneState = SceneState::PRE_BUILD;
  m_sceneSubState = SceneSubState::BUILD;
  m_userAnimaID = -1;
}

// Resets the sub-state along with the state, because StatePreBuild and StateEvolve both do their
// first step in BUILD.
void Evolution::ChangeSceneState(SceneState _state) noexcept {
  m_sceneState = _state;
  m_sceneSubState = SceneSubState::BUILD;
}

void Evolution::Update(float /*_deltaTime*/) {
  switch (m_sceneState) {
    case SceneState::PRE_BUILD:
      StatePreBuild();
      break;
    case SceneState::EVOLVE:
      StateEvolve();
      break;
    case SceneState::NONE:
      break;
  }
}

void Evolution::OnDestroy() {
  // The manager is null when the scene ends before the pre-build has made it, as on the cancelled
  // path.
  if (m_resGameObjManager) m_resGameObjManager->UnloadAll();
}

int32_t Evolution::ReadUserAnimaID(const SceneSetup& _setup) const {
  const SceneSetupInfo& info = _setup.GetSetupInfo();
  if (info.value_num >= 1) return info.value[0];
  const UserData* user = GameDataUtility::GetUserData();
  // Without user data the result is -1, which goes on to EvolutionData::Plan like any other id.
  const int32_t selected = user ? static_cast<int32_t>(user->GetSelectUserAnimaID()) : -1;
  engine::Log::Info("[Evolution] opened without a user anima id; the selected anima {} is used", selected);
  return selected;
}

BaseAnima* Evolution::BuildAnima(uint32_t _animaID, const char* _name, bool _isActive) {
  BaseAnima* anima = GameUtility::CreateAnimaByAnimaID(_animaID);
  engine::GameObject* root = anima ? anima->GetAnimaRootObj() : nullptr;
  // An anima without a root object is returned as it is, neither named nor placed under the
  // holder.
  if (!root) return anima;
  anima->SetName(_name);
  if (engine::GameObject* holder = gameObject().FindChild(ANIMA_ROOT_NAME)) root->SetParent(holder);
  root->SetActive(_isActive);
  return anima;
}

void Evolution::StatePreBuild() {
  switch (m_sceneSubState) {
    case SceneSubState::BUILD: {
      SceneSetup* setup = gameObject().GetComponent<SceneSetup>();
      // The sub-state stays at BUILD, so the next Update tries again.
      if (!setup) return;
      m_userAnimaID = ReadUserAnimaID(*setup);
      std::string error;
      // Planning comes before anything is built, so a failed plan leaves no anima or effect to
      // clean up.
      const std::optional<EvolutionPlan> plan = EvolutionData::Plan(m_userAnimaID, error);
      if (!plan) {
        // Nothing to show: the player is taken home with the data as it was. The home scene
        // faded the screen out before it handed over, so it stays covered until home fades in.
        engine::Log::Error("[Evolution] no evolution to show: {}", error);
        m_isCancelled = true;
        setup->SetupEnd();
        GameUtility::SetInputEnable(true);
        // NONE stops Update from entering BUILD again and starting a second way home while the
        // coroutine runs.
        ChangeSceneState(SceneState::NONE);
        StartCoroutine(Col_ReturnHome(false));
        return;
      }
      m_plan = *plan;
      m_srcAnimaID = plan->srcAnimaID;
      m_dstAnimaID = plan->dstAnimaID;
      m_RefSrcAnima = BuildAnima(m_srcAnimaID, SRC_ANIMA_NAME, true);
      m_RefDstAnima = BuildAnima(m_dstAnimaID, DST_ANIMA_NAME, false);
      m_resGameObjManager = std::make_unique<ResGameObjManager>();
      m_EvolveEffectPrefabRequest = m_resGameObjManager->Load(EVOLVE_EFFECT_PATH, true);
      m_sceneSubState = SceneSubState::BUILD_WAIT;
      break;
    }
    case SceneSubState::BUILD_WAIT: {
      const BaseAnima* src = m_RefSrcAnima.Get();
      const BaseAnima* dst = m_RefDstAnima.Get();
      const IResource* effect = m_resGameObjManager ? m_resGameObjManager->Get(m_EvolveEffectPrefabRequest) : nullptr;
      // Without the builder there is no anima to wait for; the show goes on without them.
      const bool isAnimaBuilt = (!src || src->m_isAnimaModelBuild) && (!dst || dst->m_isAnimaModelBuild);
      // A null effect resource does not hold the scene up; one that exists but is still loading
      // does.
      if (!isAnimaBuilt || (effect && !effect->IsLoaded())) return;
      m_sceneSubState = SceneSubState::EXEC;
      break;
    }
    case SceneSubState::EXEC: {
      SoundManager::PlayBGM(BGM_NAME, 0.0f, 0.0f);
      // Setup ends and input opens once the models and the effect are ready, not when their
      // loading starts.
      if (SceneSetup* setup = gameObject().GetComponent<SceneSetup>()) setup->SetupEnd();
      GameUtility::SetInputEnable(true);
      if (BaseAnima* src = m_RefSrcAnima.Get()) src->ChangeMotion(AnimaMotState::EVOLVE);
      // This puts the sub-state back to BUILD, which lets StateEvolve start the sequence on the
      // next Update.
      ChangeSceneState(SceneState::EVOLVE);
      break;
    }
    case SceneSubState::NONE:
      break;
  }
}

void Evolution::StateEvolve() {
  // Update calls this for as long as the state is EVOLVE. Moving on to EXEC below makes sure the
  // coroutine starts once.
  if (m_sceneSubState != SceneSubState::BUILD) return;
  StartCoroutine(Col_Evolution());
  m_sceneSubState = SceneSubState::EXEC;
}

// No manager, no resource and a resource still loading all give nullptr, so CreateEffect has one
// case to handle.
engine::TemplatePtr Evolution::LoadedEffect() const {
  if (!m_resGameObjManager) return nullptr;
  const auto* resource = m_resGameObjManager->GetAs<ResGameObj>(m_EvolveEffectPrefabRequest);
  return resource && resource->IsLoaded() ? resource->Data() : nullptr;
}

void Evolution::CreateEffect() {
  const engine::TemplatePtr effect = LoadedEffect();
  if (!effect) {
    engine::Log::Error("[Evolution] the effect \"{}\" did not load; the show plays without it", EVOLVE_EFFECT_PATH);
    return;
  }
  engine::GameObject* holder = gameObject().FindChild(EFFECT_ROOT_NAME);
  // Without the effect holder the copy goes under the scene's own object, so it still belongs to
  // this scene.
  engine::GameObject* made = engine::InstantiateTemplate(world(), *effect, holder ? holder : &gameObject());
  if (!made) return;  // the copy logged its layout error
  made->SetName(EVOLVE_EFFECT_NAME);
  m_EvolveEffectObj = made;
}

// Can be called when no effect was made. Deactivating first hides the effect without relying on
// when Destroy removes it, and after the reset effectObj() gives null.
void Evolution::DestroyEffect() {
  if (engine::GameObject* effect = m_EvolveEffectObj.Get()) {
    effect->SetActive(false);
    world().Destroy(effect);
  }
  m_EvolveEffectObj.Reset();
}

engine::Task Evolution::Col_Evolution() {
  co_await engine::WaitSeconds(WAIT_BEFORE_FADE_IN);
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeIn(FADE_IN_TIME, 1.0f, 0.0f);
  // Counted from the start of the fade-in: the fade takes 0.5 s, so the picture stands clear for
  // 2.5 s before the question appears, 4 s into the sequence.
  co_await engine::WaitSeconds(WAIT_BEFORE_CONFIRM);

  const engine::Weak<MsgWin> confirmWin = GameUtility::ShowMsgWinYesNo(GameDataUtility::SearchText(CONFIRM_TEXT_ID), false);
  co_await WaitMsgWinResult(confirmWin);
  // The answer is read before the window is closed, since it is held weakly. A window that has
  // already gone counts as NONE and so as a refusal.
  m_answer = confirmWin.Get() ? confirmWin.Get()->GetResultID() : MsgWinResultID::NONE;
  GameUtility::CloseMsgWinYesNo();
  if (m_answer == MsgWinResultID::YES) m_result = EvolutionData::Apply(m_plan);
  // Tests the result rather than the answer, so a yes that Apply did not carry out goes home
  // without the show, just like a no.
  if (!m_result.isApplied) {
    co_await engine::WaitSeconds(WAIT_AFTER_DECLINE);
    co_await Col_ReturnHome(true);
    co_return;
  }

  CreateEffect();
  co_await engine::NextFrame();
  // From this sound the old form disappears after 1.45 s, the new one appears after 4.14 s (1.45 +
  // 2.69) and the effect goes after 7.64 s. The waits and sounds belong together, so changing one
  // wait shifts all that follows.
  SoundManager::PlaySE("evolve_1");
  co_await engine::WaitSeconds(WAIT_AFTER_EVOLVE_1);
  SoundManager::PlaySE("evolve_2");
  if (BaseAnima* src = m_RefSrcAnima.Get()) {
    if (engine::GameObject* root = src->GetAnimaRootObj()) root->SetActive(false);
  }
  co_await engine::WaitSeconds(WAIT_AFTER_EVOLVE_2);
  SoundManager::PlaySE("evolve_3");
  if (BaseAnima* dst = m_RefDstAnima.Get()) {
    if (engine::GameObject* root = dst->GetAnimaRootObj()) root->SetActive(true);
    dst->m_isSelectMot = true;
  }
  co_await engine::WaitSeconds(WAIT_AFTER_EVOLVE_3);
  DestroyEffect();
  SoundManager::StopBGM(0.0f);
  SoundManager::PlaySE("complete_evolve");
  co_await engine::WaitSeconds(WAIT_AFTER_COMPLETE);

  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  const GDSAnimaDataInfo* src = table ? table->SearchData(m_srcAnimaID) : nullptr;
  const GDSAnimaDataInfo* dst = table ? table->SearchData(m_dstAnimaID) : nullptr;
  // The old name fills {0} and the new one {1}. A species not found gives an empty name, so the
  // text is still shown.
  const std::string finish =
      FormatText(GameDataUtility::SearchText(FINISH_TEXT_ID), src ? src->name : std::string(), dst ? dst->name : std::string());
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(finish, false));
  GameUtility::CloseMsgWinOK();
  // Apply set this flag before the show; the two texts follow one another, each waiting for its
  // own window to be answered.
  if (m_result.isFirstTutorial) {
    co_await engine::WaitSeconds(WAIT_BEFORE_TUTORIAL);
    co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText(FIRST_EVOLVE_TEXT_ID_1), false));
    GameUtility::CloseMsgWinOK();
    co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText(FIRST_EVOLVE_TEXT_ID_2), false));
    GameUtility::CloseMsgWinOK();
  }
  co_await engine::WaitSeconds(WAIT_BEFORE_FADE_OUT);
  co_await Col_ReturnHome(true);
}

engine::Task Evolution::Col_ReturnHome(bool _isFadeOut) {
  if (_isFadeOut) {
    if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeOut(FADE_OUT_TIME, 0.0f, 1.0f);
    // The wait of 2 s outlasts the 1 s fade, so the anima are removed behind a covered screen.
    co_await engine::WaitSeconds(WAIT_AFTER_FADE_OUT);
  } else {
    // On the cancelled path the screen is still covered, so one frame takes the place of the fade.
    co_await engine::NextFrame();
  }
  // Either reference may be empty, after a failed plan or when an anima is already gone, and is
  // then skipped.
  for (const engine::Weak<BaseAnima>& anima : {m_RefSrcAnima, m_RefDstAnima}) {
    if (engine::GameObject* root = anima.Get() ? anima.Get()->GetAnimaRootObj() : nullptr) world().Destroy(root);
  }
  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (!mgr) {
    engine::Log::Error("[Evolution] no SceneManager on \"GameWorld\"; the home scene cannot open");
    co_return;
  }
  SceneCreateInfo info;
  info.sceneID = SceneID::MainGame;
  mgr->ReserveAddScene(info);
  mgr->ReserveRemoveScene(SceneID::Evolution);
}

// The switch has no default, so compilers that check enum switches can point out a new state
// without a name. A value outside the enumeration gives an empty text.
const char* Evolution::SceneStateName(SceneState _state) noexcept {
  switch (_state) {
    case SceneState::NONE:
      return "NONE";
    case SceneState::PRE_BUILD:
      return "PRE_BUILD";
    case SceneState::EVOLVE:
      return "EVOLVE";
  }
  return "";
}

// Follows the same pattern as SceneStateName, so a new sub-state needs its case here too.
const char* Evolution::SceneSubStateName(SceneSubState _state) noexcept {
  switch (_state) {
    case SceneSubState::NONE:
      return "NONE";
    case SceneSubState::BUILD:
      return "BUILD";
    case SceneSubState::BUILD_WAIT:
      return "BUILD_WAIT";
    case SceneSubState::EXEC:
      return "EXEC";
  }
  return "";
}

}  // namespace game
