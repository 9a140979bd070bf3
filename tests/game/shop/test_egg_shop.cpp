// The shipped egg shop scene, booted headless: its pre-build and first-visit help, the texts of
// the current item, the group tabs and buying with stars.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/world.h"
#include "game/save/event_flag.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/shop/egg_shop.h"
#include "game/shop/egg_shop_resources.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

namespace {

using game::EggShop;
using game::GameDataUtility;

// Drives the real shop scene through whole frames: a test sets the save data, enters the scene,
// presses by calling the shop's handlers or tapping, answers a window with SetResultID, and runs
// frames until the result shows. Stars, flags and owned anima live in the static game data, so
// they are set before the scene is entered when its pre-build has to see them. The shop and its
// manager belong to the scene and are looked up anew on each call, while the message windows hang
// on the global canvas and stay reachable when the scene changes.
class EggShopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(w.Boot());
    GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
  }

  // Enters the shop past its help (unless `_firstVisit`) and waits for the ring.
  void Open(uint32_t _stars, bool _firstVisit = false) {
    // Stars and flag go in before the scene is entered, since the flag decides whether the
    // pre-build ends in TUTORIAL or in FREE.
    GameDataUtility::SetUserCoinNum(_stars);
    if (!_firstVisit) GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Shop, true);
    ASSERT_TRUE(w.Enter("EggShop"));
    ASSERT_TRUE(w.FramesUntil([&] { return shop() && shop()->m_sceneState != EggShop::SceneState::PRE_BUILD; }));
    // A first visit returns as soon as the pre-build ends, so the test can watch the help from its
    // start. The ring may still be loading then, and the caller waits for what it needs.
    if (_firstVisit) return;
    // Prices, names and selection are read from the ring's items, so a normal visit starts only
    // once their models stand in place.
    ASSERT_TRUE(w.FramesUntil([&] { return mgr() && mgr()->IsRingShown(); }));
  }
  // Null while no shop scene is up, which the waiting conditions rely on: they ask on each frame
  // from the moment of entering.
  EggShop* shop() {
    engine::GameObject* o = w.world().Find("EggShop");
    return o ? o->GetComponent<EggShop>() : nullptr;
  }
  game::ShopManager* mgr() { return shop() ? shop()->m_ShopMgr.Get() : nullptr; }
  std::string TextOf(const char* _name) {
    engine::GameObject* o = w.world().Find(_name);
    const auto* t = o ? o->GetComponent<engine::Text>() : nullptr;
    return t ? t->text() : "<none>";
  }
  // The search includes hidden objects, because the tests also ask a closed window whether it is
  // open. The result isn't checked for null: the window has to exist on the global canvas.
  game::MsgWin* Confirm() { return GameUtility()->FindDescendant("CoinPayConfirmWin", true)->GetComponent<game::MsgWin>(); }
  static engine::GameObject* GameUtility() { return game::GameUtility::GetGlobalCanvas(); }
  std::string ConfirmText() {
    return GameUtility()
        ->FindDescendant("CoinPayConfirmWin", true)
        ->FindDescendant("Text", true)
        ->GetComponent<engine::Text>()
        ->text();
  }
  // Turns the ring to the item of that id.
  void Select(uint32_t _id) {
    // Writes the index directly, so there is no glide to wait for. An id outside the shown group
    // leaves the index as it was, and the check at the end then fails.
    for (size_t i = 0; i < mgr()->ItemCount(); ++i) {
      if (mgr()->ItemAt(i)->GetId() == _id) mgr()->m_shopItemSelectIdx = static_cast<int32_t>(i);
    }
    // Gives the shop time to notice the new index and refill its texts, which callers read right
    // after this.
    w.Frames(2);
    ASSERT_EQ(mgr()->GetCurrentShopItem()->GetId(), _id);
  }
  size_t BoxCount() { return GameDataUtility::GetUserAnimaBoxData()->GetUserAnimaBoxDataInfo().size(); }

  testing_support::ShippedWorld w;
};

TEST_F(EggShopTest, PreBuildSelectsTheAnimaGroupStartsTheMusicAndFadesIn) {
  // Cleared before entering, because the music starts during the pre-build; what the boot played
  // is dropped.
  sound_calls::Clear();
  Open(100);
  EXPECT_EQ(shop()->m_currentShopGroup, game::ShopGroup::ANIMA);
  EXPECT_EQ(mgr()->m_currentSubGroup, 1u);
  EXPECT_EQ(mgr()->ItemCount(), 10u);
  EXPECT_TRUE(game::GameUtility::IsInputEnable());
  // The whole list is compared, so starting the music twice would fail as well as not starting it.
  EXPECT_EQ(sound_calls::Of("PlayBGM"), (std::vector<sound_calls::Call>{{.op = "PlayBGM", .name = "shop"}}));
  EXPECT_TRUE(game::EggShopResources::FindRarity("rarity_03") != nullptr);
}

TEST_F(EggShopTest, TheFirstFrameInFreeLeavesTheTextsAndTheSecondFillsThem) {
  GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Shop, true);
  ASSERT_TRUE(w.Enter("EggShop"));
  // Back to the frame the pre-build ends in: the free state starts its information a frame late.
  shop()->ChangeSceneState(EggShop::SceneState::FREE);
  shop()->m_ShopButtonTextComp->SetText("");
  w.Frames(1);
  // The first frame is used up by the step into EXEC; the texts are written from the next frame
  // on.
  EXPECT_EQ(shop()->m_sceneSubState, EggShop::SceneSubState::EXEC);
  EXPECT_EQ(TextOf("ItemNameText"), "");
  w.Frames(1);
  EXPECT_EQ(TextOf("ItemNameText"), "Sandle");
  EXPECT_EQ(TextOf("PriceText"), "300");
}

TEST_F(EggShopTest, TheFirstVisitShowsTheHelpOnceAndEndsInFreePlayWithTheFlagSaved) {
  Open(100, true);
  EXPECT_EQ(shop()->m_sceneState, EggShop::SceneState::TUTORIAL);
  game::MsgWin* ok = game::GameUtility::GetMsgWinOK();
  // The help opens some frames after the tutorial state begins, so the test waits for it, for 60
  // frames at most.
  ASSERT_TRUE(w.FramesUntil([&] { return ok->IsOpen(); }, 60));
  EXPECT_EQ(ok->m_RefWinTextComp->text(), GameDataUtility::SearchText("tutorial_first_shop_1"));
  // The buy button waits for free play; the texts follow the ring meanwhile.
  shop()->OnBuyButton();
  w.Frames(2);
  EXPECT_FALSE(shop()->IsBuying());
  EXPECT_EQ(TextOf("ItemNameText"), "Sandle");
  // Stands in for the player's press on OK. The shop sees the result in a later frame, closes the
  // window and moves on to FREE.
  ok->SetResultID(game::MsgWinResultID::OK);
  w.Frames(2);
  EXPECT_FALSE(ok->IsOpen());
  EXPECT_EQ(shop()->m_sceneState, EggShop::SceneState::FREE);
  EXPECT_TRUE(GameDataUtility::IsUserEventFlagEnable(game::EventFlags::FirstTutorial_Shop));
  // Saved: the record read back from its file has it.
  game::EventFlag::Clear();
  game::UserEventFlagData reread;
  reread.Initialize();
  ASSERT_TRUE(reread.Build());
  EXPECT_TRUE(reread.IsFlagEnable(game::EventFlags::FirstTutorial_Shop));

  // The next visit goes straight to free play.
  ASSERT_TRUE(w.Enter("MainGame"));
  ASSERT_TRUE(w.Enter("EggShop"));
  ASSERT_TRUE(w.FramesUntil([&] { return shop() && shop()->m_sceneState != EggShop::SceneState::PRE_BUILD; }));
  EXPECT_EQ(shop()->m_sceneState, EggShop::SceneState::FREE);
  // As many frames as the help was given to open on the first visit, so a window still closed
  // after them was not merely late.
  w.Frames(60);
  EXPECT_FALSE(ok->IsOpen());
}

// The help window is not part of the shop scene, so it would stay open over the next scene if the
// leaving shop did not close it. The shop's shared resources have to be released on the same way
// out.
TEST_F(EggShopTest, AShopThatGoesWhileItsWindowWaitsClosesIt) {
  Open(100, true);
  game::MsgWin* ok = game::GameUtility::GetMsgWinOK();
  ASSERT_TRUE(w.FramesUntil([&] { return ok->IsOpen(); }, 60));
  ASSERT_TRUE(w.Enter("BoxMenu"));
  EXPECT_FALSE(ok->IsOpen());
  EXPECT_FALSE(game::EggShopResources::IsInitialized());
}

// The lower bound of a valid purchase: 300 stars for a price of 300 leave 0. The test with 299
// covers the other side of the bound.
TEST_F(EggShopTest, BuyingWithExactlyThePriceLeavesNoStarsAndAddsTheAnimaAtLevelOne) {
  Open(300);
  const size_t before = BoxCount();
  sound_calls::Clear();
  shop()->OnBuyButton();
  w.Frames(1);
  ASSERT_TRUE(Confirm()->IsOpen());
  EXPECT_EQ(ConfirmText(), "Buy Sandle?\nStars: 300 → 0");
  // The order counts: the window's opening sound comes before the sound of the press.
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{"PlaySE", "win_open"}, {"PlaySE", "enter"}}));
  // A second press while the purchase runs starts nothing.
  shop()->OnBuyButton();
  // Cleared before the answer, so the list compared below holds only what YES sets off.
  sound_calls::Clear();
  Confirm()->SetResultID(game::MsgWinResultID::YES);
  w.Frames(2);
  EXPECT_EQ(GameDataUtility::GetUserCoinNum(), 0u);
  ASSERT_EQ(BoxCount(), before + 1);
  const auto& added = GameDataUtility::GetUserAnimaBoxData()->GetUserAnimaBoxDataInfo().back();
  EXPECT_EQ(added.animaID, 10u);
  EXPECT_EQ(added.level, 1u);
  EXPECT_TRUE(GameDataUtility::IsExistsUserAnimaRecord(10));
  // Both closing sounds come before the purchase sound, and the last win_open belongs to the
  // completion notice checked next.
  EXPECT_EQ(sound_calls::Of("PlaySE"),
            (std::vector<sound_calls::Call>{
                {"PlaySE", "win_close"}, {"PlaySE", "win_close"}, {"PlaySE", "shop_buy"}, {"PlaySE", "win_open"}}));
  game::MsgWin* done = game::GameUtility::GetMsgWinSimpleOK();
  ASSERT_TRUE(done->IsOpen());
  EXPECT_EQ(done->m_RefWinTextComp->text(), GameDataUtility::SearchText("shop_buy_complete"));
  done->SetResultID(game::MsgWinResultID::OK);
  w.Frames(2);
  EXPECT_FALSE(done->IsOpen());
  EXPECT_FALSE(shop()->IsBuying());
  // Exactly one anima bought: the second press did not sell another.
  EXPECT_EQ(BoxCount(), before + 1);
  // Saved: the player record on disk has the stars taken.
  GameDataUtility::SetUserCoinNum(77);
  // The 77 just written exists only in memory. Build reads the record again, so the 0 below can
  // come only from the file; without the 77, a Build that loaded nothing would pass too.
  ASSERT_TRUE(GameDataUtility::GetUserData()->Build());
  EXPECT_EQ(GameDataUtility::GetUserCoinNum(), 0u);
}

TEST_F(EggShopTest, OneStarShortShowsTheNoticeAndNoConfirmation) {
  Open(299);
  const size_t before = BoxCount();
  sound_calls::Clear();
  shop()->OnBuyButton();
  w.Frames(1);
  EXPECT_FALSE(Confirm()->IsOpen());
  game::MsgWin* notice = game::GameUtility::GetMsgWinSimpleOK();
  ASSERT_TRUE(notice->IsOpen());
  EXPECT_EQ(notice->m_RefWinTextComp->text(), GameDataUtility::SearchText("shop_star_not_enough"));
  // The same two sounds as for the confirmation, so only the window that opened tells the two
  // cases apart.
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{"PlaySE", "win_open"}, {"PlaySE", "enter"}}));
  notice->SetResultID(game::MsgWinResultID::OK);
  w.Frames(2);
  EXPECT_FALSE(notice->IsOpen());
  EXPECT_EQ(GameDataUtility::GetUserCoinNum(), 299u);
  EXPECT_EQ(BoxCount(), before);
}

TEST_F(EggShopTest, ANoOrAWindowClosedUnansweredChangesNothing) {
  Open(1000);
  const size_t before = BoxCount();
  // True answers NO; false closes the window with no result set. Both must end the purchase, as
  // the second round's press would otherwise be ignored as one made during a running purchase.
  for (const bool answer : {true, false}) {
    shop()->OnBuyButton();
    w.Frames(1);
    ASSERT_TRUE(Confirm()->IsOpen());
    if (answer)
      Confirm()->SetResultID(game::MsgWinResultID::NO);
    else
      Confirm()->Close();
    w.Frames(2);
    EXPECT_FALSE(Confirm()->IsOpen());
    EXPECT_FALSE(game::GameUtility::GetMsgWinSimpleOK()->IsOpen());
    EXPECT_EQ(GameDataUtility::GetUserCoinNum(), 1000u);
    EXPECT_EQ(BoxCount(), before);
    EXPECT_FALSE(shop()->IsBuying());
  }
}

// The price is checked again when YES arrives, not only at the press. Here 300 stars open the
// confirmation, 100 are left at the answer, and the sale is refused with the count still 100; in
// unsigned numbers 100 - 300 would wrap to a huge value.
TEST_F(EggShopTest, StarsSpentWhileTheConfirmationIsOpenAreNeverTakenBelowZero) {
  Open(300);
  shop()->OnBuyButton();
  w.Frames(1);
  GameDataUtility::SetUserCoinNum(100);
  Confirm()->SetResultID(game::MsgWinResultID::YES);
  w.Frames(2);
  EXPECT_EQ(GameDataUtility::GetUserCoinNum(), 100u);
  game::MsgWin* notice = game::GameUtility::GetMsgWinSimpleOK();
  ASSERT_TRUE(notice->IsOpen());
  EXPECT_EQ(notice->m_RefWinTextComp->text(), GameDataUtility::SearchText("shop_star_not_enough"));
}

TEST_F(EggShopTest, BuyingASecretNeverOwnedRevealsItAndASecretOwnedBeforeShowsNormally) {
  // Species 80 was owned once and sent away: its record stays, so its egg is no secret.
  const uint32_t sent = GameDataUtility::AddUserAnima(80, 1);
  game::UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData();
  box->DeleteUserAnimaBoxData(*box->SearchData(sent));
  ASSERT_EQ(box->SearchData(sent), nullptr);
  Open(5000);
  Select(108);
  EXPECT_FALSE(mgr()->GetCurrentShopItem()->IsSilhouette());
  EXPECT_EQ(TextOf("ItemNameText"), "Emberpup");
  Select(107);
  game::ShopItem* item = mgr()->GetCurrentShopItem();
  ASSERT_TRUE(item->IsSilhouette());
  EXPECT_EQ(TextOf("ItemNameText"), GameDataUtility::SearchText("shop_item_name_000"));
  EXPECT_EQ(item->GetMaterialColor(), (engine::Color{0.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(item->GetMaterialGlossiness(), 0.0f);
  engine::GameObject* question = item->GetItemObject()->FindChild("QuestionEff");
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->activeSelf()) << "in front of the ring";
  shop()->OnBuyButton();
  w.Frames(1);
  // The hidden name is used here too, so the confirmation does not give the secret away. The price
  // is 2000: 5000 - 2000 = 3000.
  EXPECT_EQ(ConfirmText(), "Buy ????\nStars: 5000 → 3000");
  Confirm()->SetResultID(game::MsgWinResultID::YES);
  w.Frames(2);
  // The item and its question mark are the objects fetched before the purchase: the reveal changes
  // them in place, without rebuilding the ring.
  EXPECT_FALSE(item->IsSilhouette());
  EXPECT_FALSE(question->activeSelf());
  EXPECT_EQ(item->GetMaterialColor(), (engine::Color{1.0f, 1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(TextOf("ItemNameText"), "Murkling");
  EXPECT_EQ(GameDataUtility::GetUserCoinNum(), 3000u);
}

TEST_F(EggShopTest, TabsSwitchGroupsAndTheShownGroupsTabDoesNothing) {
  Open(100);
  // Kept to compare by address: the same pointer after the press shows that the ring was not
  // rebuilt.
  game::ShopItem* first = mgr()->ItemAt(0);
  sound_calls::Clear();
  shop()->OnGroupTabButton(1);
  w.Frames(1);
  EXPECT_TRUE(sound_calls::Of("PlaySE").empty());
  EXPECT_EQ(mgr()->ItemAt(0), first);
  // Not a group at all: refused.
  shop()->OnGroupTabButton(7);
  EXPECT_EQ(shop()->m_currentShopGroup, game::ShopGroup::ANIMA);
  ASSERT_TRUE(w.Tap("IconStar"));
  EXPECT_EQ(shop()->m_currentShopGroup, game::ShopGroup::STAR);
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{"PlaySE", "subenter"}}));
  ASSERT_TRUE(w.FramesUntil([&] { return mgr()->IsRingShown(); }));
  // One more frame after the ring appears, so the texts belong to the new group's item.
  w.Frames(1);
  EXPECT_EQ(mgr()->ItemCount(), 3u);
  EXPECT_EQ(TextOf("ItemNameText"), "Spark Egg");
  EXPECT_FALSE(w.world().Find("RootRare")) << "star eggs show no rarity";
  // ...and leave no empty line for it: the name and the explanation close up over it.
  const float nameY = w.world().Find("ItemNameText")->transform().position.y;
  const float textY = w.world().Find("ItemExplanation")->transform().position.y;
  ASSERT_TRUE(w.Tap("IconAnima"));
  ASSERT_TRUE(w.FramesUntil([&] { return mgr()->IsRingShown(); }));
  w.Frames(1);
  ASSERT_TRUE(w.world().Find("RootRare"));
  const float rareHeight = w.world().Find("RootRare")->transform().size.y;
  // The rarity row's height is shared between its neighbours: with a row 40 high, the name's y is
  // 20 smaller than without it and the explanation's is 20 larger.
  EXPECT_FLOAT_EQ(nameY - w.world().Find("ItemNameText")->transform().position.y, rareHeight / 2);
  EXPECT_FLOAT_EQ(w.world().Find("ItemExplanation")->transform().position.y - textY, rareHeight / 2);
  ASSERT_TRUE(w.Tap("IconStar"));
  ASSERT_TRUE(w.FramesUntil([&] { return mgr()->IsRingShown(); }));
  w.Frames(1);
  // Back to the exact first value, so the shifts do not add up when groups are switched
  // repeatedly.
  EXPECT_FLOAT_EQ(w.world().Find("ItemNameText")->transform().position.y, nameY);
  EXPECT_TRUE(w.world().Find("PayStarButton"));
  // The star eggs are bought as the anima eggs are: species 120 joins the box.
  GameDataUtility::SetUserCoinNum(1000);
  shop()->OnBuyButton();
  w.Frames(1);
  EXPECT_EQ(ConfirmText(), "Buy Spark Egg?\nStars: 1000 → 0");
  Confirm()->SetResultID(game::MsgWinResultID::YES);
  w.Frames(2);
  EXPECT_EQ(GameDataUtility::GetUserAnimaBoxData()->GetUserAnimaBoxDataInfo().back().animaID, 120u);
}

}  // namespace
