/*
 * Handles the clicks that start a sleep or break it off early. Message windows run in coroutines
 * that wait for a result, so a click returns at once while its window is still open.
 */
#include "game/sleep/timer_buttons.h"

#include "engine/world.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/sleep/main_game.h"
#include "game/sleep/sleep_manager.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

engine::GameObject* MainGameObj() {
  engine::World* world = engine::World::Current();
  return world ? world->Find("MainGame") : nullptr;
}

}  // namespace

void ButtonTimerStart::OnClick() {
  engine::GameObject* root = MainGameObj();
  MainGame* mainGame = root ? root->GetComponent<MainGame>() : nullptr;
  const SleepManager* sleep = root ? root->GetComponent<SleepManager>() : nullptr;
  // When no sleep can begin, the click does nothing at all, not even the sound.
  if (!mainGame || !sleep || !mainGame->CanSleep()) return;
  if (sleep->GetUnixTimeLimit() != 0) {
    mainGame->BeginSleep();
  } else {
    StartCoroutine(WaitInvalidTimeMsgWin());
  }
  SoundManager::PlaySE("enter");
}

engine::Task ButtonTimerStart::WaitInvalidTimeMsgWin() {
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("main_invalid_time_msg"), false));
  GameUtility::CloseMsgWinOK();
}

void ButtonTimerWake::OnClick() {
  StartCoroutine(WaitWakeMsgWin());
  SoundManager::PlaySE("enter");
}

engine::Task ButtonTimerWake::WaitWakeMsgWin() {
  // The home scene closes the wake question when the count-down ends; then there is no answer.
  const engine::Weak<MsgWin> win = GameUtility::ShowMsgWinYesNo(GameDataUtility::SearchText("main_wake_confirm_msg"), false);
  // Keeping the rest is the answer the window puts forward.
  if (MsgWin* shown = win.Get()) shown->SetPrimaryAnswerNo(true);
  co_await WaitMsgWinResult(win);
  // The window may be gone after the wait, so the weak reference is tested again; a vanished
  // window counts as no answer.
  const MsgWinResultID result = win ? win->GetResultID() : MsgWinResultID::NONE;
  // Without an answer the coroutine leaves the window alone and the sleep goes on; YES and NO both
  // close it below.
  if (result == MsgWinResultID::NONE) co_return;
  GameUtility::CloseMsgWinYesNo();
  if (result != MsgWinResultID::YES) co_return;
  // Looked up only after the answer, because the wait can span many frames and a pointer taken
  // before it could have gone stale.
  engine::GameObject* root = MainGameObj();
  if (MainGame* mainGame = root ? root->GetComponent<MainGame>() : nullptr) mainGame->EndSleep();
}

}  // namespace game
