/*
 * Runs the nut toggle and grants the bonus nut, with message windows shown by coroutines. A press
 * on the bonus button leads to a confirmation. A yes there only raises m_isOnGiveReward; the next
 * Update lowers it and starts the grant, which changes and saves the player data before it shows
 * the result. The day's count is brought up to date before the confirmation reads it and again
 * before the grant raises it. Effects load from Start on, and one that is not ready when it is due
 * is skipped.
 */
#include "game/sleep/button_nuts.h"

#include <cstdint>

#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/core/game_def.h"
#include "game/data/text_format.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/sleep/slider_time_limit.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

// Bonuses taken today. A count above the maximum (a save edited by hand) counts as used up,
// so that it cannot open the way to endless bonuses.
[[nodiscard]] bool IsDailyBonusUsedUp(const UserData& _user) noexcept {
  return _user.GetDailyNutsBonusNum() >= GameDef::DAILY_NUTS_BONUS_NUM_MAX;
}

// Without the check the subtraction would wrap below zero: with a maximum of 3 and 5 taken, the
// unsigned result would be 4294967294 instead of 0.
[[nodiscard]] uint32_t DailyBonusLeft(const UserData& _user) noexcept {
  return IsDailyBonusUsedUp(_user) ? 0 : GameDef::DAILY_NUTS_BONUS_NUM_MAX - _user.GetDailyNutsBonusNum();
}

}  // namespace

void ButtonNuts::Start() {
  m_isInputEnable = true;
  CheckUpdateDailyBonusNuts();
  if (const UserData* user = GameDataUtility::GetUserData(); user && IsDailyBonusUsedUp(*user)) SetAdRewardButtonActive(false);
  // Both handles are looked up in this manager later, so it has to live as long as they are used.
  m_resGameObjManager = std::make_unique<ResGameObjManager>();
  m_NutsSelectEffectRequest = m_resGameObjManager->Load(NUTS_SELECT_EFFECT_PATH, true);
  m_NutsAddEffectRequest = m_resGameObjManager->Load(NUTS_ADD_EFFECT_PATH, true);
}

void ButtonNuts::Update(float /*_deltaTime*/) {
  UpdateNutsToggleButton();
  if (m_isOnGiveReward) {
    // Lowered before the coroutine starts, so that one yes gives one nut rather than one in every
    // frame.
    m_isOnGiveReward = false;
    StartCoroutine(ShowGiveRewardMsgWin());
  }
}

void ButtonNuts::OnDestroy() {
  // The manager is still null if Start never ran.
  if (m_resGameObjManager) m_resGameObjManager->UnloadAll();
}

void ButtonNuts::CheckUpdateDailyBonusNuts() {
  UserData* user = GameDataUtility::GetUserData();
  if (!user) return;
  const int64_t nowTicks = world().engine().clock().NowTicks();
  const engine::LocalDateTime last = engine::WallClock::ToLocal(user->GetLastDailyNutsBonusTicks());
  const engine::LocalDateTime now = engine::WallClock::ToLocal(nowTicks);
  // The day counts as unchanged only if no part of the date has grown. From 31 January to 1
  // February the day passes (31 >= 1) but the month does not (1 >= 2), so the count resets.
  if (last.year >= now.year && last.month >= now.month && last.day >= now.day) return;
  user->SetDailyNutsBonusNum(0);
  // Stamping the present time makes further calls on the same day return above, so the count is
  // not cleared again.
  user->SetLastDailyNutsBonusTicks(nowTicks);
  GameDataUtility::Save();
}

void ButtonNuts::UpdateNutsToggleButton() {
  engine::Toggle* toggle = m_RefToggle.Get();
  if (!toggle) return;
  if (GameDataUtility::GetUserNutsNum() >= 1) {
    toggle->m_interactable = m_isInputEnable;
    return;
  }
  // Switched off as well as locked, so that IsUseNuts does not report a nut the player no longer
  // has.
  toggle->SetIsOn(false);
  toggle->m_interactable = false;
}

bool ButtonNuts::IsUseNuts() const noexcept {
  const engine::Toggle* toggle = m_RefToggle.Get();
  return toggle && toggle->isOn();
}

void ButtonNuts::ResetNutsToggleButton() {
  if (engine::Toggle* toggle = m_RefToggle.Get()) toggle->SetIsOn(false);
}

void ButtonNuts::OnValueChanged(bool _isValue) {
  // The slider is hidden during a sleep: a toggle switched off then changes nothing on screen.
  engine::GameObject* sliderObj = world().Find("SliderTimeLimit");
  // This leaves before the sound as well, so switching the toggle off during a sleep is silent.
  if (!sliderObj) return;
  if (auto* slider = sliderObj->GetComponent<SliderTimeLimit>()) slider->UpdateSliderInfo();
  if (engine::GameObject* timerButton = world().Find("TimerButton")) {
    engine::GameObject* start = timerButton->FindChild("TimerStartButton");
    if (engine::GameObject* nutsStart = start ? start->FindChild("TimerNutsStartButton") : nullptr)
      nutsStart->SetActive(_isValue);
  }
  SoundManager::PlaySE("nuts_button");
}

void ButtonNuts::OnRewardButton() {
  const UserData* user = GameDataUtility::GetUserData();
  if (user && IsDailyBonusUsedUp(*user)) {
    StartCoroutine(WaitAlreadyTakenMsgWin());
  } else {
    StartCoroutine(WaitConfirmMsgWin());
  }
  SoundManager::PlaySE("enter");
}

void ButtonNuts::PlayStartNutsEffect() {
  if (engine::TemplatePtr effect = LoadedEffect(m_NutsSelectEffectRequest)) {
    PlaceEffect(effect, NUTS_SELECT_EFFECT_NAME, {-0.126f, -0.289f, 0.0f}, {1.8f, 1.8f});
  }
}

bool ButtonNuts::IsNutsSelectEffectLoaded() const { return LoadedEffect(m_NutsSelectEffectRequest) != nullptr; }
bool ButtonNuts::IsNutsAddEffectLoaded() const { return LoadedEffect(m_NutsAddEffectRequest) != nullptr; }

engine::TemplatePtr ButtonNuts::LoadedEffect(const IResourceManager::Handle& _handle) const {
  if (!m_resGameObjManager) return nullptr;
  const auto* resource = m_resGameObjManager->GetAs<ResGameObj>(_handle);
  // Null covers both a missing resource and one still loading; the callers then play nothing and
  // do not wait for it.
  return resource && resource->IsLoaded() ? resource->Data() : nullptr;
}

void ButtonNuts::PlaceEffect(const engine::TemplatePtr& _effect, const char* _name, engine::Vec3 _worldPos, engine::Vec2 _scale) {
  engine::GameObject* mainGame = world().Find("MainGame");
  engine::GameObject* root = mainGame ? mainGame->FindChild("RootTempObj") : nullptr;
  if (!root) {
    engine::Log::Error("[ButtonNuts] no \"RootTempObj\" under \"MainGame\" to hold the effect \"{}\": add it to the home scene",
                       _name);
    return;
  }
  // Only the copy of this frame keeps the name: the old one is gone at the frame's end.
  for (const auto& child : root->children()) {
    // A copy already queued for removal in this frame is still in the list and is passed over.
    if (child->name() == _name && !child->IsDestroyQueued()) world().Destroy(child.get());
  }
  engine::GameObject* effect = engine::InstantiateTemplate(world(), *_effect, root);
  if (!effect) return;  // the copy logged its layout error
  effect->SetName(_name);
  engine::Transform& t = effect->transform();
  // World units become logical pixels and y changes sign, as it points down here. If a unit were
  // 100 pixels, (-0.126, -0.289) would become (-12.6, 28.9).
  t.position = {_worldPos.x * GameDef::WORLD_UNIT_PIXELS, -_worldPos.y * GameDef::WORLD_UNIT_PIXELS, _worldPos.z};
  t.scale = _scale;
}

void ButtonNuts::SetAdRewardButtonActive(bool _active) {
  if (engine::GameObject* button = m_RefAdRewardButtonObj.Get()) button->SetActive(_active);
}

engine::Task ButtonNuts::WaitAlreadyTakenMsgWin() {
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("main_bonus_nuts_already"), false));
  GameUtility::CloseMsgWinOK();
}

engine::Task ButtonNuts::WaitConfirmMsgWin() {
  // Runs before the count is read, so that a window opened after midnight offers the new day's
  // bonuses.
  CheckUpdateDailyBonusNuts();
  const UserData* user = GameDataUtility::GetUserData();
  const uint64_t nuts = GameDataUtility::GetUserNutsNum();
  const uint32_t left = user ? DailyBonusLeft(*user) : 0;
  const engine::Weak<MsgWin> win = GameUtility::ShowMsgWinYesNo(
      FormatText(GameDataUtility::SearchText("main_bonus_nuts_confirm"), nuts, nuts + 1, left), false);
  co_await WaitMsgWinResult(win);
  GameUtility::CloseMsgWinYesNo();
  // The window is held weakly: if it is already gone, the answer counts as no.
  if (win && win->IsResultYes()) m_isOnGiveReward = true;
}

engine::Task ButtonNuts::ShowGiveRewardMsgWin() {
  // Repeated because midnight may pass while the confirmation is open; the nut would then be added
  // to yesterday's count.
  CheckUpdateDailyBonusNuts();
  // Read before the addition, because the result text takes both numbers: a player with 4 nuts
  // sees 4 and 5.
  const uint64_t before = GameDataUtility::GetUserNutsNum();
  GameDataUtility::AddUserNutsNum(1);
  if (UserData* user = GameDataUtility::GetUserData()) {
    user->SetDailyNutsBonusNum(user->GetDailyNutsBonusNum() + 1);
    user->SetLastDailyNutsBonusTicks(world().engine().clock().NowTicks());
  }
  // Saved before the window opens, so the nut and the raised count do not depend on the player
  // closing the message.
  GameDataUtility::Save();

  if (engine::TemplatePtr effect = LoadedEffect(m_NutsAddEffectRequest)) {
    PlaceEffect(effect, NUTS_ADD_EFFECT_NAME, {-0.17f, -0.272f, 0.0f}, {0.4f, 0.4f});
  }
  if (const UserData* user = GameDataUtility::GetUserData(); user && IsDailyBonusUsedUp(*user)) SetAdRewardButtonActive(false);

  co_await WaitMsgWinResult(
      GameUtility::ShowMsgWinOK(FormatText(GameDataUtility::SearchText("main_bonus_nuts_result"), before, before + 1), false));
  GameUtility::CloseMsgWinOK();
}

}  // namespace game
