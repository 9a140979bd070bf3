// The egg shop scene's controller, on its root "EggShop".
//
// Each frame it runs one step of the scene state machine: pre-build (find the texts and the
// ring, build the ring of the anima group, wait for the tabs and the footer, start the music and
// the fade-in), the first-visit help, and the free screen, where the current item's texts follow
// the ring every frame, the tabs switch groups and the buy button sells the current item for
// stars after a confirmation.
//
// The help shows once: the pre-build enters it only while the flag "FirstTutorial_Shop" is not
// set, and it ends in the free state with the flag set and saved.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"
#include "game/data/gds_shop_data.h"

namespace game {

class MsgWin;
class ShopManager;
class ShopGroupTab;

class EggShop : public engine::Component {
 public:
  enum class SceneState : int32_t { NONE = 0, PRE_BUILD = 1, TUTORIAL = 2, FREE = 3 };
  enum class SceneSubState : int32_t { NONE = 0, BUILD = 1, BUILD_WAIT = 2, EXEC = 3 };

  static constexpr const char* BGM_NAME = "shop";
  static constexpr const char* RARITY_SPRITE_NAME = "rarity_{0:02d}";

  SceneState m_sceneState = SceneState::NONE;
  SceneSubState m_sceneSubState = SceneSubState::NONE;
  engine::Weak<ShopManager> m_ShopMgr;
  engine::Weak<engine::Text> m_ShopButtonTextComp;
  engine::Weak<engine::Text> m_ShopPriceTextComp;
  engine::Weak<engine::Text> m_ShopItemExplanationTextComp;
  engine::Weak<engine::Text> m_ShopSubGroupTitleTextComp;
  engine::Weak<engine::Text> m_ShopSubGroupDetailTextComp;
  ShopGroup m_currentShopGroup = ShopGroup::NONE;
  engine::Weak<engine::GameObject> m_rootRareObj;
  engine::Weak<engine::Image> m_rareImage;
  // The name and the explanation close up over the rarity line when an item has none.
  engine::Weak<engine::GameObject> m_itemNameObj;
  engine::Weak<engine::GameObject> m_itemExplanationObj;
  float m_itemNameY = 0.0f;  // their places in the layout, with the rarity line
  float m_itemExplanationY = 0.0f;
  void ShowRarityLine(bool _isShown);

  void Awake() override;
  void Update(float _deltaTime) override;
  void OnDestroy() override;

  // Bound to the buy button.
  void OnBuyButton();
  // Bound (through ShopGroupTabButton) to the tabs, each passing its ShopGroup number.
  void OnGroupTabButton(int32_t _gruop);
  [[nodiscard]] bool IsFreeExec() const noexcept {
    return m_sceneState == SceneState::FREE && m_sceneSubState == SceneSubState::EXEC;
  }
  void ChangeSceneState(SceneState _state) noexcept;
  // True from the buy button's press until the purchase or the notice has ended.
  [[nodiscard]] bool IsBuying() const noexcept { return m_isBuying; }

  [[nodiscard]] static const char* SceneStateName(SceneState _state) noexcept;
  [[nodiscard]] static const char* SceneSubStateName(SceneSubState _state) noexcept;

 private:
  void UpdatePreBuild();
  void UpdateInformation();
  [[nodiscard]] ShopGroupTab* FindGroupTab() const;

  engine::Task WaitTutorialMsgWin();
  engine::Task WaitStarNotEnoughMsgWin();
  engine::Task WaitBuyMsgWin();

  // Opens the window for a sequence of this controller and remembers it, so that a scene that
  // goes while it waits (a debug jump) does not leave the window open over the next scene.
  MsgWin* Track(MsgWin* _win) noexcept;

  bool m_isBuying = false;
  engine::Weak<MsgWin> m_waitingWin;
};

}  // namespace game
