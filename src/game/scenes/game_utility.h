// The static access point to the world scene's shared objects (the world object, the global
// canvas with the four message windows, the fade), to the displayed anima, to the player-input
// switch with its full-screen input mask.
//
// Look-ups of world-scene objects are cached and repeated only once the cached object is gone;
// objects of content scenes (the displayed anima) are looked up on every call.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"

namespace game {

class AnimaBuilder;
class BaseAnima;
class FadeCtrl;
class MsgWin;

class GameUtility {
 public:
  // Input is off until the first scene switches it on. It filters nothing by itself: the world
  // shows the input mask while it is off.
  static void SetInputEnable(bool _isEnable);
  [[nodiscard]] static bool IsInputEnable();
  // Shows or hides the full-screen "TopInputMask" under "RootInputMask".
  static void SetInputMaskEnable(bool _isEnable);

  // ---- world-scene objects, cached
  [[nodiscard]] static engine::GameObject* GetGameWorldObj();  // "GameWorld"
  [[nodiscard]] static engine::GameObject* GetGlobalCanvas();  // "GlobalCanvas"
  // The FadeCtrl on "FadeCanvas" / "Fade"; null when either object or the component is missing.
  [[nodiscard]] static FadeCtrl* GetFadeCtrl();
  // The AnimaBuilder on "AnimaBuilder"; null when either is missing.
  [[nodiscard]] static AnimaBuilder* GetAnimaBuilder();
  // The windows under "GlobalCanvas" / "RootMsgWin". They are required objects of the world
  // scene: a missing one is logged as an error and gives null.
  [[nodiscard]] static MsgWin* GetMsgWinOK();
  [[nodiscard]] static MsgWin* GetMsgWinSimpleOK();
  [[nodiscard]] static MsgWin* GetMsgWinYesNo();
  [[nodiscard]] static MsgWin* GetMsgWinSimpleYesNo();

  // ---- asking the player
  // Puts the text into the OK window (the simple one when `_isSimple`), opens it, returns it.
  static MsgWin* ShowMsgWinOK(const std::string& _sText, bool _isSimple);
  // Closes both OK windows; only an open one sounds.
  static void CloseMsgWinOK();
  static MsgWin* ShowMsgWinYesNo(const std::string& _sText, bool _isSimple);
  static void CloseMsgWinYesNo();

  // ---- the displayed anima, not cached
  [[nodiscard]] static engine::GameObject* SearchDisplayAnimaObj();       // active "AnimaObj"
  [[nodiscard]] static engine::GameObject* SearchDisplayAnimaPanelObj();  // active "AnimaPanelObj"
  // The BaseAnima of the displayed anima, or null.
  [[nodiscard]] static BaseAnima* SearchDisplayAnimaInfo();

  // ---- building anima (null without the builder, which is logged)
  // From a species id alone: level 0, no panel, effects inactive.
  static BaseAnima* CreateAnimaByAnimaID(uint32_t _animaID);
  // An owned anima with its level panel.
  static BaseAnima* CreateAnimaByUserAnimaID(uint32_t _userAnimaID);

  // The time-of-day home music by the local hour of the wall clock: 5 to 12 "main1",
  // 13 to 20 "main2", 21 to 4 "main3".
  [[nodiscard]] static std::string GetNowTimeMainBGM();
  [[nodiscard]] static const char* MainBGMOfHour(int _hour) noexcept;
};

}  // namespace game
