/*
 * Makes the sleep components of the home scene known to the engine by name and reports the state
 * of a sleep to automation. The registration ties each class to a string, along with the fields
 * and methods that can be reached by name, so scene values such as the score texts of ResultWin
 * arrive through these entries. The state provider is separate from that: it reads MainGame,
 * SleepManager and TimeCounter from the loaded scene at each call and changes none of them.
 */
#include "game/sleep/register_sleep.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/world.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/chat_manager.h"
#include "game/sleep/event_manager.h"
#include "game/sleep/exp_slider.h"
#include "game/sleep/line_chat_manager.h"
#include "game/sleep/main_game.h"
#include "game/sleep/result_win.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/slider_time_limit.h"
#include "game/sleep/time_count_data.h"
#include "game/sleep/time_counter.h"
#include "game/sleep/timer_buttons.h"
#include "game/sleep/timer_text.h"
#include "game/sleep/user_coin.h"
#include "game/sleep/user_nuts.h"

namespace game {

// The strings are a contract with the scene data: when a C++ member is renamed, its string has to
// stay or the data has to change with it. The cast on SliderTimeLimit::OnValueChanged picks the
// signature that takes a float.
void RegisterSleepComponents(engine::ComponentRegistry& _r) {
  _r.Register<TimeCounter>("TimeCounter");
  _r.Register<SleepManager>("SleepManager");
  _r.Register<TimeCountData>("TimeCountData");
  _r.Register<ChatManager>("ChatManager")
      .Field("SHOW_TIME", &ChatManager::SHOW_TIME)
      .Field("RefChatObj", &ChatManager::RefChatObj);
  _r.Register<LineChatManager>("LineChatManager")
      .Field("m_ChatObjTemplate", &LineChatManager::m_ChatObjTemplate)
      .Field("SHOW_TIME", &LineChatManager::SHOW_TIME)
      .Field("MOVE_LENGTH", &LineChatManager::MOVE_LENGTH)
      .Field("MOVE_TIME", &LineChatManager::MOVE_TIME);

  // The home screen's slider, timer text, nut controls, counters, experience bar, score window.
  _r.Register<SliderTimeLimit>("SliderTimeLimit")
      .Field("PLAY_SE_SPAN_MILLISECOND", &SliderTimeLimit::PLAY_SE_SPAN_MILLISECOND)
      .Field("CHANGE_TIME_SPACE", &SliderTimeLimit::CHANGE_TIME_SPACE)
      .Method("OnTriggerPointerDown", &SliderTimeLimit::OnTriggerPointerDown)
      .Method("OnTriggerPointerUp", &SliderTimeLimit::OnTriggerPointerUp)
      .Method("OnValueChanged", static_cast<void (SliderTimeLimit::*)(float)>(&SliderTimeLimit::OnValueChanged))
      .Method("Reset", &SliderTimeLimit::Reset);
  _r.Register<TimerText>("TimerText");
  _r.Register<ButtonNuts>("ButtonNuts")
      .Field("m_RefAdRewardButtonObj", &ButtonNuts::m_RefAdRewardButtonObj)
      .Field("m_RefToggle", &ButtonNuts::m_RefToggle)
      .Method("OnValueChanged", &ButtonNuts::OnValueChanged)
      .Method("OnRewardButton", &ButtonNuts::OnRewardButton);
  _r.Register<UserNuts>("UserNuts").Field("m_NutsNumText", &UserNuts::m_NutsNumText);
  _r.Register<UserCoin>("UserCoin")
      .Field("ANIME_DELTA_TIME", &UserCoin::ANIME_DELTA_TIME)
      .Field("m_CoinText", &UserCoin::m_CoinText);
  _r.Register<ExpSlider>("ExpSlider")
      .Field("EXP_CHASE_SPD", &ExpSlider::EXP_CHASE_SPD)
      .Field("m_RefAddBonusBarImage", &ExpSlider::m_RefAddBonusBarImage);
  // Only what the layout supplies is registered. The scores and the growth values are left out
  // because they are filled at run time through SetScore and SetGrowth.
  _r.Register<ResultWin>("ResultWin")
      .Field("m_RefBlackBoardObj", &ResultWin::m_RefBlackBoardObj)
      .Field("m_RefWinTextComp", &ResultWin::m_RefWinTextComp)
      .Field("m_sOpenSE", &ResultWin::m_sOpenSE)
      .Field("m_sCloseSE", &ResultWin::m_sCloseSE)
      .Field("m_ScoreTexts", &ResultWin::m_ScoreTexts)
      .Field("m_ExpGainedText", &ResultWin::m_ExpGainedText)
      .Field("m_LevelReachedText", &ResultWin::m_LevelReachedText);
  _r.Register<MainGame>("MainGame")
      .Method("OnOptionButton", &MainGame::OnOptionButton)
      .Method("OnOptionCloseButton", &MainGame::OnOptionCloseButton);
  _r.Register<EventManager>("EventManager");
  _r.Register<ButtonTimerStart>("ButtonTimerStart").Method("OnClick", &ButtonTimerStart::OnClick);
  _r.Register<ButtonTimerWake>("ButtonTimerWake").Method("OnClick", &ButtonTimerWake::OnClick);
}

// The provider keeps a raw pointer to the engine's world, so that world must stay in place for as
// long as the provider can be called.
void RegisterSleepAutomation(engine::Engine& _engine) {
  engine::World* world = &_engine.world();
  // The home scene's sleep, while the home scene is loaded (null otherwise). Times in whole
  // seconds, as the player sees them.
  _engine.AddStateProvider("sleep", [world]() -> nlohmann::json {
    // Looked up again at each call, because a pointer kept from an earlier call would dangle once
    // the home scene is unloaded.
    engine::GameObject* root = world->Find("MainGame");
    const MainGame* mainGame = root ? root->GetComponent<MainGame>() : nullptr;
    if (!mainGame) return nullptr;
    // root needs no check here, since a non-null mainGame can only have come from it.
    const SleepManager* sleep = root->GetComponent<SleepManager>();
    engine::GameObject* timer = world->Find("Timer");
    const TimeCounter* counter = timer ? timer->GetComponent<TimeCounter>() : nullptr;
    // Each inner pair starts with a string, so the JSON library builds an object from the list.
    // During a sleep sleepEnd is "NONE" and isSuccess false; after a success they read "SUCCESS"
    // and true until the next BeginSleep. A missing counter gives 0 for both times, the same as a
    // count-down that has run out.
    return {{"sceneState", MainGame::SceneStateName(mainGame->m_sceneState)},
            {"sleepState", MainGame::SleepStateName(mainGame->m_sleepState)},
            {"isSleep", sleep && sleep->IsSleeping()},
            {"isSuccess", sleep && sleep->IsSleepSuccess()},
            {"sleepEnd", SleepManager::SleepEndName(sleep ? sleep->GetSleepEnd() : SleepManager::SleepEnd::NONE)},
            {"timeLimit", counter ? counter->GetUnixTimeLimit() : 0},
            {"settingTime", counter ? counter->GetUnixSettingTime() : 0}};
  });
}

}  // namespace game
