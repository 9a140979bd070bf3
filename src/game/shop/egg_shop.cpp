/*
 * Runs the egg shop screen as a small state machine stepped once per Update, with coroutines for
 * the sequences that wait on a message window. The pre-build collects weak references to the
 * layout's texts and to the shop manager, and the later states copy the manager's current item
 * into those texts each frame. The buy button starts one of two coroutines, and m_isBuying stays
 * set until that coroutine ends, so purchases cannot overlap. Windows being waited for are
 * tracked, so that destroying the controller closes them.
 */
#include "game/shop/egg_shop.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/data/gds_anima_data.h"
#include "game/data/text_format.h"
#include "game/save/event_flag.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"
#include "game/shop/egg_shop_resources.h"
#include "game/shop/shop_group_tab.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"
#include "game/sound/sound_manager.h"

namespace game {
namespace {

// Null when the object is missing or carries no Text, which the pre-build takes as a reason to try
// again next frame.
engine::Text* FindText(const char* _name) {
  engine::GameObject* obj = engine::World::Current()->Find(_name);
  return obj ? obj->GetComponent<engine::Text>() : nullptr;
}

// Here the named object is only a frame; the Text sits on its child called "Text".
engine::Text* FindChildText(const char* _parent) {
  engine::GameObject* obj = engine::World::Current()->Find(_parent);
  engine::GameObject* child = obj ? obj->FindChild("Text") : nullptr;
  return child ? child->GetComponent<engine::Text>() : nullptr;
}

// A text that is gone by now is skipped, so the weak references need no check at the call sites.
void SetText(const engine::Weak<engine::Text>& _text, std::string _value) {
  if (engine::Text* t = _text.Get()) t->SetText(std::move(_value));
}

}  // namespace

const char* EggShop::SceneStateName(SceneState _state) noexcept {
  switch (_state) {
    case SceneState::NONE:
      return "NONE";
    case SceneState::PRE_BUILD:
      return "PRE_BUILD";
    case SceneState::TUTORIAL:
      return "TUTORIAL";
    case SceneState::FREE:
      return "FREE";
  }
  return "?";
}

const char* EggShop::SceneSubStateName(SceneSubState _state) noexcept {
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
  return "?";
}

// Initialize has to come first, since LoadRaritys returns without loading when the atlas manager
// and list do not exist.
void EggShop::Awake() {
  DebugUtility::Print("[EggShop] Start");
  EggShopResources::Initialize();
  EggShopResources::LoadRaritys();
  ChangeSceneState(SceneState::PRE_BUILD);
}

void EggShop::OnDestroy() {
  // The window can outlive this scene, so it is closed here if a sequence was still waiting on it.
  if (MsgWin* win = m_waitingWin.Get(); win && win->IsOpen()) win->Close();
  EggShopResources::Dispose();
}

// Returns its argument so that it can wrap the call that opens a window. One window is remembered
// at a time; a newer one replaces it.
MsgWin* EggShop::Track(MsgWin* _win) noexcept {
  m_waitingWin = _win;
  return _win;
}

// Each state is entered at its BUILD step, whatever step the last one ended on. The new state
// first runs in the next Update, as the switch there has already chosen its case.
void EggShop::ChangeSceneState(SceneState _state) noexcept {
  m_sceneState = _state;
  m_sceneSubState = SceneSubState::BUILD;
}

ShopGroupTab* EggShop::FindGroupTab() const {
  engine::GameObject* obj = world().Find("GroupTab");
  return obj ? obj->GetComponent<ShopGroupTab>() : nullptr;
}

void EggShop::Update(float /*_deltaTime*/) {
  switch (m_sceneState) {
    case SceneState::PRE_BUILD:
      UpdatePreBuild();
      break;
    case SceneState::TUTORIAL:
      if (m_sceneSubState == SceneSubState::BUILD) {
        if (!GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Shop)) {
          StartCoroutine(WaitTutorialMsgWin());
          // Leaving BUILD keeps the next frame from starting the coroutine a second time. The
          // coroutine itself moves the scene on to FREE.
          m_sceneSubState = SceneSubState::EXEC;
        } else {
          // Seen already (the flag was set elsewhere meanwhile): nothing to wait for here.
          GameUtility::SetInputEnable(true);
          ChangeSceneState(SceneState::FREE);
        }
      } else if (m_sceneSubState == SceneSubState::EXEC) {
        UpdateInformation();
      }
      break;
    case SceneState::FREE:
      if (m_sceneSubState == SceneSubState::BUILD) {
        // FREE has nothing to build, but the step still takes one Update, and until it is done
        // IsFreeExec is false and a press on the buy button is ignored.
        m_sceneSubState = SceneSubState::EXEC;
      } else if (m_sceneSubState == SceneSubState::EXEC) {
        UpdateInformation();
      }
      break;
    case SceneState::NONE:
      break;
  }
}

// ---- pre-build

void EggShop::UpdatePreBuild() {
  switch (m_sceneSubState) {
    case SceneSubState::BUILD: {
      // The scene manager adds this component once the scene is loaded, so its presence marks the
      // start. Until then the step returns and is repeated each frame.
      if (!gameObject().GetComponent<SceneSetup>()) return;
      engine::GameObject* root = world().Find("RootShopItem");
      ShopManager* mgr = root ? root->GetComponent<ShopManager>() : nullptr;
      engine::Text* name = FindText("ItemNameText");
      engine::Text* price = FindText("PriceText");
      engine::Text* explanation = FindChildText("ItemExplanation");
      engine::Text* title = FindChildText("SubGroupTitle");
      engine::Text* detail = FindChildText("SubGroupDetail");
      // Nothing is stored and the ring is not built until every part is found, so a retry starts
      // from an unchanged state.
      if (!mgr || !name || !price || !explanation || !title || !detail) return;
      m_ShopMgr = mgr;
      m_ShopButtonTextComp = name;
      m_ShopPriceTextComp = price;
      m_ShopItemExplanationTextComp = explanation;
      m_ShopSubGroupTitleTextComp = title;
      m_ShopSubGroupDetailTextComp = detail;
      m_currentShopGroup = ShopGroup::ANIMA;
      mgr->Initialize(ShopGroup::ANIMA, 1);
      mgr->Build();
      m_sceneSubState = SceneSubState::BUILD_WAIT;
      break;
    }
    case SceneSubState::BUILD_WAIT: {
      const ShopGroupTab* tab = FindGroupTab();
      engine::GameObject* fotterObj = world().Find("FotterUI");
      const FotterUI* fotter = fotterObj ? fotterObj->GetComponent<FotterUI>() : nullptr;
      // The EXEC step selects an icon on both the tabs and the footer, so both must have finished
      // their own set-up first.
      if (tab && tab->IsSetupEnd() && fotter && fotter->IsSetupEnd()) m_sceneSubState = SceneSubState::EXEC;
      break;
    }
    case SceneSubState::EXEC: {
      SoundManager::PlayBGM(BGM_NAME, 0.0f, 0.0f);
      if (engine::GameObject* fotterObj = world().Find("FotterUI")) {
        if (FotterUI* fotter = fotterObj->GetComponent<FotterUI>()) fotter->ChangeSelectIcon(FotterUI::IconType::SHOP);
      }
      if (ShopGroupTab* tab = FindGroupTab()) tab->ChangeSelectIcon(ShopGroupTab::IconType::ANIMA);
      // Reports the scene as set up to whoever polls IsSetupEnd on its root, only after the ring
      // is built and the icons are selected.
      if (SceneSetup* setup = gameObject().GetComponent<SceneSetup>()) setup->SetupEnd();
      if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) fade->BeginFadeIn(GameDef::FADE_CHANGE_SCENE_SPD, 1.0f, 0.0f);
      // The first visit's help switches input on itself, once its window is about to open.
      if (GameDataUtility::IsUserEventFlagSet(EventFlags::FirstTutorial_Shop)) {
        GameUtility::SetInputEnable(true);
        ChangeSceneState(SceneState::FREE);
      } else {
        ChangeSceneState(SceneState::TUTORIAL);
      }
      break;
    }
    case SceneSubState::NONE:
      break;
  }
}

// The first visit's help: a short pause, the window, then the flag. The flag is set only after the
// window has its result, so help that is cut short before that can show again.
engine::Task EggShop::WaitTutorialMsgWin() {
  co_await engine::WaitSeconds(0.5f);
  GameUtility::SetInputEnable(true);
  co_await WaitMsgWinResult(Track(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("tutorial_first_shop_1"), false)));
  GameUtility::CloseMsgWinOK();
  GameDataUtility::SetUserEventFlagEnable(EventFlags::FirstTutorial_Shop, true);
  // A failed save is only logged; the flag stays set in memory and the shop opens anyway.
  if (UserEventFlagData* flags = GameDataUtility::GetUserEventFlagData()) {
    if (!flags->Save()) engine::Log::Error("[EggShop] the event flags could not be saved: the shop's help may show again");
  }
  ChangeSceneState(SceneState::FREE);
}

// ---- information

void EggShop::UpdateInformation() {
  ShopManager* mgr = m_ShopMgr.Get();
  const ShopItem* item = mgr ? mgr->GetCurrentShopItem() : nullptr;
  if (!item) return;
  SetText(m_ShopButtonTextComp, item->GetName());
  SetText(m_ShopPriceTextComp, fmt::to_string(item->GetPrice()));
  SetText(m_ShopItemExplanationTextComp, item->GetExplanationText());

  engine::GameObject* info = world().Find("ShopItemInfo");
  engine::GameObject* subGroupExplanation = world().Find("SubGroupExplanation");
  // Looked up until RootRare is found, then kept. The two heights must be read before
  // ShowRarityLine first moves the objects, or shifted places would be taken for those of the
  // layout. While RootRare is missing nothing is shifted, so reading them again does no harm.
  if (!m_rootRareObj && info) {
    engine::GameObject* rootRare = info->FindDescendant("RootRare", true);
    m_rootRareObj = rootRare;
    engine::GameObject* rare = rootRare ? rootRare->FindDescendant("Rare", true) : nullptr;
    m_rareImage = rare ? rare->GetComponent<engine::Image>() : nullptr;
    m_itemNameObj = info->FindDescendant("ItemNameText", true);
    m_itemExplanationObj = info->FindDescendant("ItemExplanation", true);
    if (engine::GameObject* name = m_itemNameObj.Get()) m_itemNameY = name->transform().position.y;
    if (engine::GameObject* text = m_itemExplanationObj.Get()) m_itemExplanationY = text->transform().position.y;
  }
  engine::GameObject* rootRare = m_rootRareObj.Get();
  ShowRarityLine(item->GetItemType() == ShopItemType::ANIMA);
  if (item->GetItemType() == ShopItemType::ANIMA) {
    if (rootRare && !rootRare->activeSelf()) rootRare->SetActive(true);
    if (subGroupExplanation && !subGroupExplanation->activeSelf()) subGroupExplanation->SetActive(true);
    const GDSAnimaData* table = GameDataUtility::GetAnimaData();
    const GDSAnimaDataInfo* row = table ? table->SearchData(item->GetItemTypeId()) : nullptr;
    engine::Image* rare = m_rareImage.Get();
    // An item without a table row keeps the sprite shown last.
    if (row && rare) {
      // The number is padded to two digits: rare 3 gives "rarity_03".
      const std::string sprite = fmt::format(fmt::runtime(RARITY_SPRITE_NAME), row->rare);
      if (rare->m_sprite != sprite) rare->SetSprite(EggShopResources::FindRarity(sprite));
    }
  } else if (rootRare && rootRare->activeSelf()) {
    rootRare->SetActive(false);
  }

  const auto group = static_cast<uint32_t>(item->GetGroup());
  // Title and detail share one key pattern, the group's number and then the sub-group: group 2
  // with sub-group 1 would look up "shop_sub_group_title_2_1".
  SetText(m_ShopSubGroupTitleTextComp,
          GameDataUtility::SearchText(fmt::format("shop_sub_group_title_{0}_{1}", group, item->GetSubGroup())));
  SetText(m_ShopSubGroupDetailTextComp,
          GameDataUtility::SearchText(fmt::format("shop_sub_group_detail_{0}_{1}", group, item->GetSubGroup())));

  engine::GameObject* buy = world().Find("BuyButton");
  if (engine::GameObject* payStar = buy ? buy->FindChild("PayStarButton") : nullptr) {
    // Only items paid in stars show the button; OnBuyButton tests the same pay type again before
    // it sells.
    const bool show = item->GetPayType() == ShopPayType::STAR;
    if (payStar->activeSelf() != show) payStar->SetActive(show);
  }
}

// ---- tabs and buying

void EggShop::OnGroupTabButton(int32_t _gruop) {
  if (m_sceneState != SceneState::FREE) return;
  const auto group = static_cast<ShopGroup>(_gruop);
  // The number comes from the layout's button binding, so it is checked before it reaches the
  // manager or the tabs.
  if (group != ShopGroup::ANIMA && group != ShopGroup::STAR) {
    engine::Log::Error("[EggShop] a group tab passed {}, which is no shop group", _gruop);
    return;
  }
  // Pressing the current tab again neither rebuilds the ring nor plays the sound.
  if (group == m_currentShopGroup) return;
  m_currentShopGroup = group;
  if (ShopManager* mgr = m_ShopMgr.Get()) mgr->ChangeGroup(group, 1);
  // The same number is used as an icon type, so ShopGroup and ShopGroupTab::IconType must agree on
  // the numbers of ANIMA and STAR.
  if (ShopGroupTab* tab = FindGroupTab()) tab->ChangeSelectIcon(static_cast<ShopGroupTab::IconType>(_gruop));
  SoundManager::PlaySE("subenter");
}

void EggShop::OnBuyButton() {
  if (!IsFreeExec() || m_isBuying) return;
  ShopManager* mgr = m_ShopMgr.Get();
  const ShopItem* item = mgr ? mgr->GetCurrentShopItem() : nullptr;
  if (!item || item->GetPayType() != ShopPayType::STAR) return;
  // Set before the coroutine starts, so a second press is turned away from here on. Each way out
  // of the two coroutines has to clear it, or the button would stay dead.
  m_isBuying = true;
  // Having exactly the price is enough: 100 stars buy an item for 100, while 99 lead to the
  // notice.
  if (GameDataUtility::GetUserCoinNum() < item->GetPrice()) {
    StartCoroutine(WaitStarNotEnoughMsgWin());
  } else {
    StartCoroutine(WaitBuyMsgWin());
  }
}

engine::Task EggShop::WaitStarNotEnoughMsgWin() {
  MsgWin* win = Track(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("shop_star_not_enough"), true));
  SoundManager::PlaySE("enter");
  co_await WaitMsgWinResult(win);
  GameUtility::CloseMsgWinOK();
  m_isBuying = false;
}

// Sells the current item in three stages: check the stars and ask, check the stars again after the
// answer, then book egg, species and payment and save them together. Everything needed after a
// wait is either copied beforehand or held weakly and tested again.
engine::Task EggShop::WaitBuyMsgWin() {
  ShopManager* mgr = m_ShopMgr.Get();
  engine::Weak<ShopItem> item = mgr ? mgr->GetCurrentShopItem() : nullptr;
  if (!item) {
    m_isBuying = false;
    co_return;
  }
  // The row is kept: the item's object may go (a group change) while the window is open.
  const GDSShopDataInfo row = item->m_ShopData;
  const uint32_t price = row.price;
  const uint32_t stars = GameDataUtility::GetUserCoinNum();
  if (stars < price) {
    // Spent between the press and this first step: the notice, never a price above the stars.
    co_await WaitMsgWinResult(Track(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("shop_star_not_enough"), true)));
    GameUtility::CloseMsgWinOK();
    m_isBuying = false;
    co_return;
  }
  // The subtraction is unsigned and relies on the check above: 500 stars and a price of 120 show
  // 380 left, where too few stars would wrap to a huge number. No wait lies between the item's
  // check and this use on this path, so item is still valid.
  const std::string message = FormatText(GameDataUtility::SearchText("shop_buy"), item->GetName(), stars, stars - price);

  engine::GameObject* canvas = GameUtility::GetGlobalCanvas();
  engine::GameObject* winObj = canvas ? canvas->FindDescendant("CoinPayConfirmWin", true) : nullptr;
  MsgWin* win = winObj ? winObj->GetComponent<MsgWin>() : nullptr;
  if (!win) {
    engine::Log::Error("[EggShop] no \"CoinPayConfirmWin\" with its MsgWin below \"GlobalCanvas\": nothing is sold");
    m_isBuying = false;
    co_return;
  }
  engine::GameObject* textObj = winObj->FindDescendant("Text", true);
  if (engine::Text* text = textObj ? textObj->GetComponent<engine::Text>() : nullptr) text->SetText(message);
  Track(win)->Open();
  SoundManager::PlaySE("enter");
  // The window may be destroyed during the wait, so the plain pointer is not used after it but
  // fetched anew.
  engine::Weak<MsgWin> weakWin = win;
  co_await WaitMsgWinResult(weakWin);
  win = weakWin.Get();
  // A window that has gone counts as a refusal. The answer is read before the window is closed.
  const bool isYes = win && win->IsResultYes();
  if (win) win->Close();
  SoundManager::PlaySE("win_close");
  if (!isYes) {
    m_isBuying = false;
    co_return;
  }

  // The stars may have changed while the window was open; never take more than the player has.
  const uint32_t starsNow = GameDataUtility::GetUserCoinNum();
  // With a price of 120, a balance that fell from 500 to 100 ends here with the notice, and
  // nothing has been booked yet.
  if (starsNow < price) {
    co_await WaitMsgWinResult(Track(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("shop_star_not_enough"), true)));
    GameUtility::CloseMsgWinOK();
    m_isBuying = false;
    co_return;
  }
  // Must be asked before the egg is added, because the purchase itself records the species.
  const bool wasOwned = GameDataUtility::IsExistsUserAnimaRecord(row.itemTypeId);
  // The egg, its species and the stars paid are one operation: on disk all of them or none.
  GameDataUtility::AddUserAnima(row.itemTypeId, 1, /*_isSave=*/false);
  GameDataUtility::SetUserCoinNum(starsNow - price);
  // A failed save does not undo the purchase: egg and payment both remain in memory, and the
  // sequence goes on to the completion notice.
  if (!SaveStore::SaveRecords(
          {GameDataUtility::GetUserAnimaBoxData(), GameDataUtility::GetUserAnimaRecordData(), GameDataUtility::GetUserData()})) {
    engine::Log::Error("[EggShop] the purchase of item {} could not be saved yet; it is kept and saved with the next save",
                       row.id);
  }
  // Only the first purchase of a species uncovers its picture, and only if the item's object has
  // survived the waits.
  if (ShopItem* bought = item.Get(); bought && !wasOwned && bought->IsSilhouette()) bought->OpenSilhouette();

  SoundManager::PlaySE("shop_buy");
  co_await WaitMsgWinResult(Track(GameUtility::ShowMsgWinOK(GameDataUtility::SearchText("shop_buy_complete"), true)));
  GameUtility::CloseMsgWinOK();
  SoundManager::PlaySE("win_close");
  // Cleared last, so the button stays blocked until the completion notice is closed as well.
  m_isBuying = false;
}

void EggShop::ShowRarityLine(bool _isShown) {
  // Without the line, the name and the explanation each move half its height towards it.
  const engine::GameObject* rootRare = m_rootRareObj.Get();
  const float half = rootRare && !_isShown ? 0.5f * rootRare->transform().size.y : 0.0f;
  if (engine::GameObject* name = m_itemNameObj.Get()) name->transform().position.y = m_itemNameY + half;
  if (engine::GameObject* text = m_itemExplanationObj.Get()) text->transform().position.y = m_itemExplanationY - half;
}

}  // namespace game
