// The footer: the navigation bar at the bottom of the home scene, the box and the egg shop (each
// scene places its own copy of "templates/FotterUI.json"). Its icons switch between the three
// scenes through the scene manager: fade out, drop the displayed anima, keep or stop the music,
// reserve the new scene and the removal of the old one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "game/core/icon_tabs.h"
#include "game/scenes/scene_manager.h"

namespace game {

using FotterIconInfo = IconTabInfo;

class FotterUI : public engine::Component {
 public:
  enum class IconType : int32_t { NONE = 0, HOME = 1, BOX = 2, DICTIONARY = 3, SHOP = 4, JOURNAL = 5, MAX_NUM = 6 };

  // The change's fade-out and the wait after it; the fade of the music it stops.
  static constexpr float CHANGE_SCENE_FADE_OUT_TIME = 0.1f;
  static constexpr float CHANGE_SCENE_WAIT_TIME = 0.1f;
  static constexpr float CHANGE_SCENE_BGM_FADE_OUT_TIME = 0.5f;
  // A child of an icon shown only while the icon is the selected one.
  static constexpr const char* SELECT_MARK_NAME = "SelectMark";

  // Set in the scene.
  std::string m_HomeIconImage, m_HomeIconSelectImage;
  std::string m_BoxIconImage, m_BoxIconSelectImage;
  std::string m_DictionaryIconImage, m_DictionaryIconSelectImage;
  std::string m_ShopIconImage, m_ShopIconSelectImage;
  std::string m_JournalIconImage, m_JournalIconSelectImage;

  // Retries Initialize each frame until it succeeds.
  void Update(float _deltaTime) override;

  // Finds "IconHome", "IconBox" and "IconShop" (active, below the footer) and fills the icon
  // slots; false, changing nothing, while any is missing. "IconJournal" joins them when the
  // footer has it.
  bool Initialize();
  // The old icon back to its normal image, the new one to its selected image.
  void ChangeSelectIcon(IconType _type) { m_tabs.Select(_type); }
  void ChangeIcon(IconType _type, bool _isSelect) { m_tabs.Show(_type, _isSelect); }
  [[nodiscard]] IconType GetNowIconType() const noexcept { return m_tabs.Selected(); }
  [[nodiscard]] bool IsSetupEnd() const noexcept { return m_isSetupEnd; }
  [[nodiscard]] bool IsChangeScene() const noexcept { return m_isChangeScene; }
  // False for the selected icon, while the scene manager has work pending, and once this
  // footer has started a change.
  [[nodiscard]] bool IsCanChangeScene(IconType _type) const;
  [[nodiscard]] static SceneID GetIconTypeToSceneID(IconType _type) noexcept;
  // Input off, and the change sequence started on this footer.
  void ChangeScene(IconType _type, IconType _prevType);
  [[nodiscard]] const FotterIconInfo& IconInfo(IconType _type) const noexcept { return m_tabs.Info(_type); }

  // True when the music goes on across a change between these scenes: both are the home scene,
  // the box or the journal, and the time-of-day home music is the one playing.
  [[nodiscard]] static bool IsKeepBGM(SceneID _newSceneID, SceneID _prevSceneID);

 private:
  [[nodiscard]] static SceneManager* FindSceneManager();
  engine::Task Col_ChangeScene(SceneID _newSceneID, SceneID _prevSceneID);

  IconTabs<IconType> m_tabs{SELECT_MARK_NAME};
  bool m_isSetupEnd = false;
  bool m_isChangeScene = false;  // never cleared: the footer goes with its scene
};

// On each footer icon: its pointer handlers (bound in the layout) play the icon's clips, and the
// end of its click clip asks the footer for the change.
class ButtonFotterIcon : public engine::Component {
 public:
  FotterUI::IconType m_IconType = FotterUI::IconType::NONE;  // set in the scene

  void OnDown();
  void OnUp();
  void OnClick();
  void OnEndClickAnime();
  // Plays a named clip on the icon's Animation, if it has one.
  void PlayAnime(const std::string& _sAnimeName);
  [[nodiscard]] bool IsSelected() const noexcept { return m_isFotterSelect; }
  [[nodiscard]] bool IsPlaying() const noexcept { return m_isPlaying; }

 private:
  bool m_isPlaying = false;
  bool m_isFotterSelect = false;  // never cleared: this icon started a change
};

}  // namespace game
