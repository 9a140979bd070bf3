#include "game/scenes/game_utility.h"

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/world.h"
#include "game/anima/anima_builder.h"
#include "game/anima/base_anima.h"
#include "game/core/game_def.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/msg_win.h"

namespace game {
namespace {

engine::Weak<engine::GameObject> s_GameWorldObj;
engine::Weak<engine::GameObject> s_GlobalCanvasObj;
engine::Weak<FadeCtrl> s_FadeCtrl;
engine::Weak<AnimaBuilder> s_AnimaBuilder;
engine::Weak<MsgWin> s_MsgWinOK;
engine::Weak<MsgWin> s_MsgWinSimpleOK;
engine::Weak<MsgWin> s_MsgWinYesNo;
engine::Weak<MsgWin> s_MsgWinSimpleYesNo;
engine::Weak<engine::GameObject> s_TopInputMask;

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
  _cache = comp;
  return comp;
}

MsgWin* ShowMsgWin(MsgWin* _win, const std::string& _sText) {
  if (!_win) return nullptr;
  _win->SetMsgText(_sText);
  _win->Open();
  return _win;
}

void CloseIf(MsgWin* _win) {
  if (_win) _win->Close();
}

}  // namespace

engine::GameObject* GameUtility::GetGameWorldObj() {
  if (!s_GameWorldObj) s_GameWorldObj = FindActive("GameWorld");
  return s_GameWorldObj.Get();
}

engine::GameObject* GameUtility::GetGlobalCanvas() {
  if (!s_GlobalCanvasObj) s_GlobalCanvasObj = FindActive("GlobalCanvas");
  return s_GlobalCanvasObj.Get();
}

FadeCtrl* GameUtility::GetFadeCtrl() {
  if (!s_FadeCtrl) {
    engine::GameObject* canvas = FindActive("FadeCanvas");
    engine::GameObject* fade = canvas ? canvas->FindChild("Fade") : nullptr;
    s_FadeCtrl = fade ? fade->GetComponent<FadeCtrl>() : nullptr;
  }
  return s_FadeCtrl.Get();
}

MsgWin* GameUtility::GetMsgWinOK() { return FindMsgWin(s_MsgWinOK, "MsgWinOK"); }
MsgWin* GameUtility::GetMsgWinSimpleOK() { return FindMsgWin(s_MsgWinSimpleOK, "MsgWinSimpleOK"); }
MsgWin* GameUtility::GetMsgWinYesNo() { return FindMsgWin(s_MsgWinYesNo, "MsgWinYesNo"); }
MsgWin* GameUtility::GetMsgWinSimpleYesNo() { return FindMsgWin(s_MsgWinSimpleYesNo, "MsgWinSimpleYesNo"); }

MsgWin* GameUtility::ShowMsgWinOK(const std::string& _sText, bool _isSimple) {
  return ShowMsgWin(_isSimple ? GetMsgWinSimpleOK() : GetMsgWinOK(), _sText);
}

void GameUtility::CloseMsgWinOK() {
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
  if (!s_AnimaBuilder) {
    engine::GameObject* obj = FindActive("AnimaBuilder");
    s_AnimaBuilder = obj ? obj->GetComponent<AnimaBuilder>() : nullptr;
  }
  return s_AnimaBuilder.Get();
}

BaseAnima* GameUtility::CreateAnimaByAnimaID(uint32_t _animaID) {
  AnimaBuilder* builder = GetAnimaBuilder();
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
  if (_hour >= 5 && _hour <= 12) return "main1";
  if (_hour >= 13 && _hour <= 20) return "main2";
  return "main3";
}

std::string GameUtility::GetNowTimeMainBGM() {
  engine::World* w = engine::World::Current();
  const int64_t now = w ? w->engine().clock().NowTicks() : engine::WallClock::RealLocalNowTicks();
  return MainBGMOfHour(engine::WallClock::ToLocal(now).hour);
}

void GameUtility::SetInputMaskEnable(bool _isEnable) {
  if (!s_TopInputMask) {
    engine::GameObject* root = FindActive("RootInputMask");
    if (!root) {
      engine::Log::Error("[GameUtility] the world scene has no active object \"RootInputMask\"");
      return;
    }
    s_TopInputMask = root->FindChild("TopInputMask");
    if (!s_TopInputMask) {
      engine::Log::Error("[GameUtility] \"RootInputMask\" has no child \"TopInputMask\"");
      return;
    }
  }
  engine::GameObject* mask = s_TopInputMask.Get();
  if (mask->activeSelf() != _isEnable) mask->SetActive(_isEnable);
}

void GameUtility::ResetForNewWorld() {
  s_isInputEnable = false;
  s_GameWorldObj.Reset();
  s_GlobalCanvasObj.Reset();
  s_FadeCtrl.Reset();
  s_AnimaBuilder.Reset();
  s_MsgWinOK.Reset();
  s_MsgWinSimpleOK.Reset();
  s_MsgWinYesNo.Reset();
  s_MsgWinSimpleYesNo.Reset();
  s_TopInputMask.Reset();
}

}  // namespace game
