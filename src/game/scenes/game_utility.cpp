/*
 * Finds shared world-scene objects by name and keeps weak references to them in one state block of
 * the current game context, next to the input switch. A caching getter searches only while its
 * reference is empty, so an object that is missing now or destroyed later is looked for again at
 * the next call. The window, anima and mask functions build on these getters and on FindActive,
 * which sees active objects only; things that may be hidden are therefore reached as children of
 * an active parent.
 */
#include "game/scenes/game_utility.h"

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/base_anima.h"
#include "game/core/game_context.h"
#include "game/core/game_def.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/msg_win.h"

namespace game {
namespace {

// The cached world-scene objects and the input switch, kept by the world's game context.
struct UtilityState final : GameContext::Part {
  bool isInputEnable = false;
  engine::Weak<engine::GameObject> gameWorldObj;
  engine::Weak<engine::GameObject> globalCanvasObj;
  engine::Weak<FadeCtrl> fadeCtrl;
  engine::Weak<AnimaBuilder> animaBuilder;
  engine::Weak<MsgWin> msgWinOK;
  engine::Weak<MsgWin> msgWinSimpleOK;
  engine::Weak<MsgWin> msgWinYesNo;
  engine::Weak<MsgWin> msgWinSimpleYesNo;
  engine::Weak<engine::GameObject> topInputMask;
};

UtilityState& U() { return GameContext::Current().Get<UtilityState>(GameContext::Slot::SCENES); }

// Gives null both without a current world and without such an active object; callers treat the two
// alike.
engine::GameObject* FindActive(const char* _name) {
  engine::World* w = engine::World::Current();
  return w ? w->Find(_name) : nullptr;
}

// Closed windows are inactive, so they are found as children of "RootMsgWin".
MsgWin* FindMsgWin(engine::Weak<MsgWin>& _cache, const char* _name) {
  if (_cache) return _cache.Get();
  engine::GameObject* canvas = GameUtility::GetGlobalCanvas();
  if (!canvas) {
    engine::Log::Error("[GameUtility] the world scene has no active object \"GlobalCanvas\" for the window \"{}\"", _name);
    return nullptr;
  }
  engine::GameObject* root = canvas->FindChild("RootMsgWin");
  if (!root) {
    engine::Log::Error("[GameUtility] \"GlobalCanvas\" has no child \"RootMsgWin\"");
    return nullptr;
  }
  engine::GameObject* win = root->FindChild(_name);
  MsgWin* comp = win ? win->GetComponent<MsgWin>() : nullptr;
  if (!comp) {
    engine::Log::Error("[GameUtility] \"RootMsgWin\" has no child \"{}\" with a MsgWin", _name);
    return nullptr;
  }
  // Stored only on success, so a missing window is searched for, and logged, at each call.
  _cache = comp;
  return comp;
}

MsgWin* ShowMsgWin(MsgWin* _win, const std::string& _sText) {
  if (!_win) return nullptr;
  // The text goes in before Open, so the window does not appear with the previous caller's
  // message.
  _win->SetMsgText(_sText);
  _win->Open();
  return _win;
}

void CloseIf(MsgWin* _win) {
  if (_win) _win->Close();
}

}  // namespace

engine::GameObject* GameUtility::GetGameWorldObj() {
  if (!U().gameWorldObj) U().gameWorldObj = FindActive("GameWorld");
  return U().gameWorldObj.Get();
}

engine::GameObject* GameUtility::GetGlobalCanvas() {
  if (!U().globalCanvasObj) U().globalCanvasObj = FindActive("GlobalCanvas");
  return U().globalCanvasObj.Get();
}

FadeCtrl* GameUtility::GetFadeCtrl() {
  if (!U().fadeCtrl) {
    engine::GameObject* canvas = FindActive("FadeCanvas");
    // Either step may fail; the reference then stays empty and null is returned without a log,
    // leaving the report to the caller.
    engine::GameObject* fade = canvas ? canvas->FindChild("Fade") : nullptr;
    U().fadeCtrl = fade ? fade->GetComponent<FadeCtrl>() : nullptr;
  }
  return U().fadeCtrl.Get();
}

MsgWin* GameUtility::GetMsgWinOK() { return FindMsgWin(U().msgWinOK, "MsgWinOK"); }
MsgWin* GameUtility::GetMsgWinSimpleOK() { return FindMsgWin(U().msgWinSimpleOK, "MsgWinSimpleOK"); }
MsgWin* GameUtility::GetMsgWinYesNo() { return FindMsgWin(U().msgWinYesNo, "MsgWinYesNo"); }
MsgWin* GameUtility::GetMsgWinSimpleYesNo() { return FindMsgWin(U().msgWinSimpleYesNo, "MsgWinSimpleYesNo"); }

MsgWin* GameUtility::ShowMsgWinOK(const std::string& _sText, bool _isSimple) {
  return ShowMsgWin(_isSimple ? GetMsgWinSimpleOK() : GetMsgWinOK(), _sText);
}

void GameUtility::CloseMsgWinOK() {
  // Which of the two was opened is not recorded, so both are closed; Close returns at once on the
  // one that is not open.
  CloseIf(GetMsgWinOK());
  CloseIf(GetMsgWinSimpleOK());
}

MsgWin* GameUtility::ShowMsgWinYesNo(const std::string& _sText, bool _isSimple) {
  return ShowMsgWin(_isSimple ? GetMsgWinSimpleYesNo() : GetMsgWinYesNo(), _sText);
}

void GameUtility::CloseMsgWinYesNo() {
  CloseIf(GetMsgWinYesNo());
  CloseIf(GetMsgWinSimpleYesNo());
}

engine::GameObject* GameUtility::SearchDisplayAnimaObj() { return FindActive(AnimaDef::ANIMA_OBJ_NAME); }
engine::GameObject* GameUtility::SearchDisplayAnimaPanelObj() { return FindActive(AnimaDef::ANIMA_PANEL_OBJ_NAME); }

BaseAnima* GameUtility::SearchDisplayAnimaInfo() { return BaseAnima::SearchDisplayed(); }

AnimaBuilder* GameUtility::GetAnimaBuilder() {
  if (!U().animaBuilder) {
    engine::GameObject* obj = FindActive("AnimaBuilder");
    U().animaBuilder = obj ? obj->GetComponent<AnimaBuilder>() : nullptr;
  }
  return U().animaBuilder.Get();
}

BaseAnima* GameUtility::CreateAnimaByAnimaID(uint32_t _animaID) {
  AnimaBuilder* builder = GetAnimaBuilder();
  // GetAnimaBuilder is silent about a missing builder, so the error is logged here, with the id
  // that could not be built.
  if (!builder) {
    engine::Log::Error("no AnimaBuilder in the world scene: species {} cannot be built", _animaID);
    return nullptr;
  }
  return builder->BuildByAnimaID(_animaID, nullptr);
}

BaseAnima* GameUtility::CreateAnimaByUserAnimaID(uint32_t _userAnimaID) {
  AnimaBuilder* builder = GetAnimaBuilder();
  if (!builder) {
    engine::Log::Error("no AnimaBuilder in the world scene: owned anima {} cannot be built", _userAnimaID);
    return nullptr;
  }
  return builder->BuildByUserAnimaID(_userAnimaID, true);
}

const char* GameUtility::MainBGMOfHour(int _hour) noexcept {
  // Both ends count and only the hour is looked at: 12:59 is still "main1", 13:00 is "main2", and
  // 21 to 4 fall through to "main3".
  if (_hour >= 5 && _hour <= 12) return "main1";
  if (_hour >= 13 && _hour <= 20) return "main2";
  return "main3";
}

std::string GameUtility::GetNowTimeMainBGM() {
  engine::World* w = engine::World::Current();
  // Without a world there is no engine clock to ask, so the real local time is used instead.
  const int64_t now = w ? w->engine().clock().NowTicks() : engine::WallClock::RealLocalNowTicks();
  return MainBGMOfHour(engine::WallClock::ToLocal(now).hour);
}

void GameUtility::SetInputEnable(bool _isEnable) { U().isInputEnable = _isEnable; }

bool GameUtility::IsInputEnable() { return U().isInputEnable; }

void GameUtility::SetInputMaskEnable(bool _isEnable) {
  if (!U().topInputMask) {
    engine::GameObject* root = FindActive("RootInputMask");
    if (!root) {
      engine::Log::Error("[GameUtility] the world scene has no active object \"RootInputMask\"");
      return;
    }
    // The mask is inactive while hidden, so FindActive would miss it; it is reached through its
    // parent, which has to be active.
    U().topInputMask = root->FindChild("TopInputMask");
    if (!U().topInputMask) {
      engine::Log::Error("[GameUtility] \"RootInputMask\" has no child \"TopInputMask\"");
      return;
    }
  }
  engine::GameObject* mask = U().topInputMask.Get();
  // Touches the object only on a change, so calling this every frame with the same value causes no
  // repeated SetActive.
  if (mask->activeSelf() != _isEnable) mask->SetActive(_isEnable);
}

}  // namespace game
