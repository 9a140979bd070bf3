/*
 * Plays the show for a rewarded sleep as one coroutine, queued by OnSetupEvent along with the
 * loading of its effects. The sequence moves the pending experience out of the anima into a local
 * total, then pays it back level by level, so the anima's level and experience climb with the bar.
 * After that come the score window and the stars, and the event is marked END. Frames pass between
 * the steps, so the level loop fetches the anima again from a weak reference after its waits.
 * ExpSlider writes the same bar image and is switched off while the sequence fills it.
 */
#include "game/sleep/event_sleep_success.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/task.h"
#include "engine/transform.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/anima_lv_ui.h"
#include "game/anima/base_anima.h"
#include "game/core/game_def.h"
#include "game/presentation/simple_anime.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/exp_slider.h"
#include "game/sleep/result_win.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

// Gives null when there is no current world or the path yields no template. CreateEffect accepts a
// null template, so a missing effect costs the picture but does not stop the show.
engine::TemplatePtr LoadEffect(const char* _path) {
  engine::World* world = engine::World::Current();
  if (!world) return nullptr;
  std::string error;
  auto tpl = std::dynamic_pointer_cast<const engine::Template>(
      world->engine().assets().LoadResource(_path, engine::AssetKind::TEMPLATE, &error));
  if (!tpl) engine::Log::Error("EventSleepSuccess: effect '{}' could not be loaded: {}", _path, error);
  return tpl;
}

// A copy of the effect under the parent at a position given in world units, or null.
engine::GameObject* CreateEffect(const engine::TemplatePtr& _template, engine::GameObject* _parent, engine::Vec3 _localPos = {}) {
  engine::World* world = engine::World::Current();
  if (!_template || !_parent || !world) return nullptr;
  engine::GameObject* effect = engine::InstantiateTemplate(*world, *_template, _parent);
  if (effect) {
    // World units with y up become pixels with y down, hence the minus on y; z passes through
    // unscaled. The level-up offset (-0.033, 0.173) ends up left of and above the parent's origin.
    effect->transform().position =
        engine::Vec3{_localPos.x * GameDef::WORLD_UNIT_PIXELS, -_localPos.y * GameDef::WORLD_UNIT_PIXELS, _localPos.z};
  }
  return effect;
}

// The reference is reset even when the object has already gone, so calling this for an effect that
// was never made, or twice in a row, does nothing.
void DestroyEffect(engine::Weak<engine::GameObject>& _effect) {
  if (engine::GameObject* obj = _effect.Get()) engine::World::Current()->Destroy(obj);
  _effect.Reset();
}

}  // namespace

void EventSleepSuccess::OnSetupEvent() {
  m_state = EventState::SETUP;
  // The sequence is handed over before the templates are loaded. It first reads one after at least
  // one frame wait, when all three members have been set.
  SetCoroutine(Sequence());
  m_LevelUpEffectTemplate = LoadEffect(FX_LEVEL_UP_PATH);
  m_FrameChangeEffectTemplate = LoadEffect(FX_FRAME_EVO_PATH);
  m_StarEffectTemplate = LoadEffect(FX_GET_STAR_PATH);
  m_state = EventState::DOING;
}

engine::Task EventSleepSuccess::Sequence() {
  engine::World* world = engine::World::Current();
  engine::GameObject* canvas = world->Find("MainUICanvas");
  BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo();
  if (!canvas || !anima) {
    // This exit comes before the pending amounts are taken, so the anima keeps them.
    engine::Log::Error("EventSleepSuccess: no \"MainUICanvas\" or displayed anima; the show is skipped");
    m_state = EventState::END;
    co_return;
  }
  engine::Weak<BaseAnima> refAnima = anima;
  // Saturating, as the stored reward is: experience never wraps to little.
  uint64_t addExp = uint64_t{anima->m_preExp} + anima->m_preBonusExp;
  // From here addExp alone holds the gain. With both amounts at zero and auto chase off,
  // ExpSlider, still enabled until step 3, has no pending gain to draw, and the fill starts from
  // the experience the anima owns.
  anima->m_preExp = 0;
  anima->m_preBonusExp = 0;
  if (engine::GameObject* timerButton = world->Find("TimerButton")) {
    engine::GameObject* wakeRoot = timerButton->FindChild("SimpleAnimeWake");
    if (engine::GameObject* wake = wakeRoot ? wakeRoot->FindChild("TimerWakeButton") : nullptr) wake->SetActive(false);
  }
  engine::GameObject* expLvUI = world->Find("ExpLvUI");
  engine::GameObject* expLvAnimeObj = expLvUI ? expLvUI->FindChild("SimpleAnime") : nullptr;
  if (SimpleAnime* anime = SearchSimpleAnime(expLvAnimeObj, 0)) m_ltAnime.emplace_back(anime);
  for (auto& anime : m_ltAnime) {
    if (SimpleAnime* a = anime.Get()) a->Begin();
  }

  // Step 2: the bar comes back into view; the anima is glad.
  while (!std::all_of(m_ltAnime.begin(), m_ltAnime.end(), [](const auto& _a) { return !_a.Get() || _a.Get()->IsEndAnime(); })) {
    // An animation that no longer exists counts as finished and an empty list passes at once, so a
    // missing "ExpLvUI" does not stall the show.
    co_await engine::NextFrame();
  }
  if (BaseAnima* a = refAnima.Get()) a->ChangeMotion(AnimaMotState::JOY);
  // WaitCoroutine is not awaited; the sequence gives up control at the NextFrame after it. Keep
  // the two together, here and at the later pauses.
  WaitCoroutine(1.0f);
  co_await engine::NextFrame();

  // Step 3: the bar and the level display.
  engine::GameObject* expBarObj = expLvAnimeObj ? expLvAnimeObj->FindDescendant("ExpBar", true) : nullptr;
  ExpSlider* expSlider = expBarObj ? expBarObj->GetComponent<ExpSlider>() : nullptr;
  engine::Weak<ExpSlider> refExpSlider = expSlider;
  // Left on, the slider would set the fill from the anima's values whenever these change and
  // overwrite setFill. Step 8 switches it on again.
  if (expSlider) expSlider->SetEnabled(false);
  engine::GameObject* barObj = expBarObj ? expBarObj->FindChild("ExpBar") : nullptr;
  engine::Weak<engine::Image> refBarImage = barObj ? barObj->GetComponent<engine::Image>() : nullptr;
  engine::GameObject* lvObj = expLvAnimeObj ? expLvAnimeObj->FindDescendant("LvUI", true) : nullptr;
  engine::Weak<AnimaLvUI> refLvUI = lvObj ? lvObj->GetComponent<AnimaLvUI>() : nullptr;
  const uint32_t oldLevel = anima->m_level;
  engine::Weak<engine::GameObject> levelUpEffect;
  engine::Weak<engine::GameObject> frameChangeEffect;
  auto fill = [&]() -> float {
    const engine::Image* image = refBarImage.Get();
    return image ? image->m_fillAmount : 0.0f;
  };
  auto setFill = [&](float _value) {
    if (engine::Image* image = refBarImage.Get()) image->SetFillAmount(_value);
  };

  // Step 4: the level loop.
  while (true) {
    anima = refAnima.Get();
    if (!anima) break;
    // At the maximum level the bar is pinned full and whatever is left in addExp is dropped.
    if (anima->m_level >= anima->GetMaxLevel()) {
      setFill(1.0f);
      // The aura and the maximum effect are switched on for an anima that got here during the
      // show, not for one that was at the maximum before it.
      if (anima->m_level != oldLevel) {
        if (engine::GameObject* root = anima->GetAnimaRootObj()) {
          if (engine::GameObject* aura = root->FindChild(AnimaBuilder::AURA_EFFECT_NAME)) aura->SetActive(true);
          if (engine::GameObject* lvMax = root->FindChild(AnimaBuilder::LV_MAX_EFFECT_NAME)) lvMax->SetActive(true);
        }
      }
      break;
    }
    const uint32_t next = anima->GetNextLevelExp(0);
    // Stays at 0 instead of wrapping when the stored experience already reaches the threshold; the
    // comparison after the fill then raises the level.
    const uint64_t needExp = next > anima->m_exp ? next - anima->m_exp : 0;
    const float target = std::min(static_cast<float>(uint64_t{anima->m_exp} + addExp) / static_cast<float>(next), 1.0f);
    const float start = fill();
    // The speed follows the distance, so a short stretch takes as long as a full one: from 0.3 to
    // 1.0 in 1.3 seconds is about 0.54 per second.
    const float speed = (target - start) / FILL_TIME_PER_LEVEL;
    float t = 0.0f;
    while (true) {
      // The cap keeps a long frame from carrying the bar past its target. Leaving before the wait
      // means a finished fill costs no extra frame.
      t = std::min(t + m_fFrameDeltaTime, FILL_TIME_PER_LEVEL);
      setFill(start + t * speed);
      if (t >= FILL_TIME_PER_LEVEL) break;
      co_await engine::NextFrame();
    }
    anima = refAnima.Get();
    if (!anima) break;
    // A gain short of the threshold is stored and ends the loop. One that meets it exactly raises
    // the level and goes round once more with addExp at 0; below the maximum level, that pass
    // holds the bar empty for one fill time and then ends here.
    if (addExp < needExp) {
      anima->m_exp = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{anima->m_exp} + addExp, UINT32_MAX));
      addExp = 0;
      break;
    }
    // Just the missing part is paid. With 30 of 100 held and 200 to add, 70 go here, the new level
    // starts at 0 and 130 carry over to it.
    addExp -= needExp;
    const uint32_t prevLevel = anima->m_level;
    anima->m_level += 1;
    anima->m_exp = 0;
    setFill(0.0f);
    SoundManager::PlaySE("levelup");
    // The previous effect goes first, so levels gained in quick succession do not pile up effects
    // on the anima.
    DestroyEffect(levelUpEffect);
    levelUpEffect = CreateEffect(m_LevelUpEffectTemplate, anima->GetAnimaRootObj(), {-0.033f, 0.173f, 0.0f});
    anima->m_isIdle = true;
    // With the same frame type there is no panel to replace, and the next fill starts without a
    // pause.
    if (anima->GetPanelFrameType(anima->m_level) == anima->GetPanelFrameType(prevLevel)) continue;
    DestroyEffect(frameChangeEffect);
    frameChangeEffect = CreateEffect(m_FrameChangeEffectTemplate, anima->GetAnimaRootObj());
    SoundManager::PlaySE("frame_levelup");
    WaitCoroutine(1.0f);
    co_await engine::NextFrame();
    anima = refAnima.Get();
    if (!anima) break;
    // This panel was built for the old frame type, so it is removed before the builder makes its
    // replacement on the same root object.
    if (engine::GameObject* panel = GameUtility::SearchDisplayAnimaPanelObj()) world->Destroy(panel);
    if (AnimaBuilder* builder = GameUtility::GetAnimaBuilder()) builder->BuildAnimaPanel(anima->GetAnimaRootObj());
    if (AnimaLvUI* lvUI = refLvUI.Get()) lvUI->m_isFrameSetupEnd = false;
  }

  // Step 5.
  DestroyEffect(levelUpEffect);
  DestroyEffect(frameChangeEffect);
  WaitCoroutine(1.0f);
  co_await engine::NextFrame();

  // Step 6: the score window.
  engine::GameObject* resultObj = canvas->FindChild("ResultWin");
  engine::Weak<ResultWin> resultWin = resultObj ? resultObj->GetComponent<ResultWin>() : nullptr;
  if (ResultWin* win = resultWin.Get()) {
    // A result left over from an earlier use would end the wait below at once.
    win->Clear();
    win->Open();
    while (resultWin.Get() && resultWin.Get()->IsResultNone()) co_await engine::NextFrame();
    if (ResultWin* w = resultWin.Get()) w->Close();
  } else {
    engine::Log::Error("EventSleepSuccess: no ResultWin under \"MainUICanvas\"");
  }

  // Step 7: the stars.
  engine::Weak<engine::GameObject> starEffect;
  if (BaseAnima* a = refAnima.Get()) starEffect = CreateEffect(m_StarEffectTemplate, a->GetAnimaRootObj());
  SoundManager::PlaySE("get_star");
  WaitCoroutine(2.0f);
  co_await engine::NextFrame();

  // Step 8.
  DestroyEffect(starEffect);
  // The slider takes the bar back and draws it from the level and experience the loop has left in
  // the anima.
  if (ExpSlider* slider = refExpSlider.Get()) slider->SetEnabled(true);
  if (BaseAnima* a = refAnima.Get()) a->ChangeMotion(AnimaMotState::STAND);
  WaitCoroutine(1.0f);
  co_await engine::NextFrame();

  m_state = EventState::END;
}

}  // namespace game
