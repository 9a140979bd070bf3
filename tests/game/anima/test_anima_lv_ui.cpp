// The level display, the slide-and-fade helper and the tap on the anima.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "game/anima/anima_lv_ui.h"
#include "game/anima/base_anima.h"
#include "game/presentation/simple_anime.h"
#include "game/save/game_data_utility.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

namespace {

using game::BaseAnima;

// Wires a level display by hand from bare objects, so each test can look at a single panel or
// text. The display is never handed an anima: it has to find the one in the world during its own
// frame step, which is why tests step a frame before checking.
class LvUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.ok());
    ASSERT_TRUE(world.Boot());
    engine::World& w = world.world();
    engine::GameObject* ui = w.CreateObject("LvUI");
    // The component is added first and its references filled in afterwards, all before the next
    // frame, so its first step finds them complete.
    lvUi = ui->AddComponent<game::AnimaLvUI>();
    lvUi->m_BasePanelObj = ui->CreateChild("BasePanel");
    lvUi->m_LvUpPanelObj = ui->CreateChild("LvUpPanel");
    engine::GameObject* evolve = ui->CreateChild("EvolveLvPanel");
    evolve->CreateChild("EvolveLvText")->AddComponent<engine::Text>();
    lvUi->m_EvolveLvPanelObj = evolve;
    engine::GameObject* max = ui->CreateChild("MaxLvPanel");
    max->CreateChild("MaxLvText")->AddComponent<engine::Text>();
    lvUi->m_MaxLvPanelObj = max;
    frame = ui->CreateChild("Frame")->AddComponent<engine::Image>();
    lvUi->m_FrameImage = frame;
    lvText = ui->CreateChild("LvText")->AddComponent<engine::Text>();
    lvUi->m_LvText = lvText;
    evoText = w.CreateObject("EvoLv")->AddComponent<engine::Text>();
    // These two texts sit on objects outside the level display, each next to the Text it writes.
    // The Text is added first.
    evoText->gameObject().AddComponent<game::EvoLvText>();
    maxText = w.CreateObject("MaxLv")->AddComponent<engine::Text>();
    maxText->gameObject().AddComponent<game::MaxLvText>();
  }

  // Makes a displayed anima without the builder, so it has no model. The level is set after
  // Initialize, which knows only the species.
  BaseAnima& Display(uint32_t _animaID, uint32_t _level) {
    engine::GameObject* o = world.world().CreateObject("AnimaObj");
    auto* anima = o->AddComponent<BaseAnima>();
    anima->Initialize(o, _animaID);
    anima->m_level = _level;
    return *anima;
  }

  // Experience needed to leave the given level on a curve. The row must exist, as the result is
  // dereferenced at once.
  static uint32_t Need(uint32_t _expType, uint32_t _level) {
    return game::GameDataUtility::GetAnimaExpTableData()->SearchData(_expType, _level)->exp;
  }

  testing_support::ShippedWorld world;
  game::AnimaLvUI* lvUi = nullptr;
  engine::Image* frame = nullptr;
  engine::Text* lvText = nullptr;
  engine::Text* evoText = nullptr;
  engine::Text* maxText = nullptr;
};

TEST_F(LvUiTest, PendingExperienceShowsTheFutureLevelButNotYetItsFrame) {
  BaseAnima& a = Display(30, 9);  // curve 2, maximum 25, evolves at 16
  // Enough for 9 to 10 and for 10 to 11, with 1 left over: the display has to show 11 while
  // m_level is still 9.
  a.m_preExp = Need(2, 9) + Need(2, 10) + 1;
  world.Frames(1);
  EXPECT_EQ(lvText->text(), "11");
  EXPECT_FALSE(lvUi->m_BasePanelObj->activeSelf());
  EXPECT_TRUE(lvUi->m_LvUpPanelObj->activeSelf());
  // The frame goes by the real level 9, not by the level shown in the text.
  EXPECT_EQ(frame->m_sprite, "LVF_fr00000");
  EXPECT_NE(frame->m_spriteRef, nullptr);

  // The sleep result applies the experience; the frame follows once refreshed.
  a.m_level = 11;
  // The 1 left over from the calculation above.
  a.m_exp = 1;
  a.m_preExp = 0;
  world.Frames(1);
  EXPECT_EQ(lvText->text(), "11");
  EXPECT_TRUE(lvUi->m_BasePanelObj->activeSelf());
  EXPECT_FALSE(lvUi->m_LvUpPanelObj->activeSelf());
  EXPECT_EQ(frame->m_sprite, "LVF_fr00000");
  // Level 11 belongs to the next frame, but the image is set up once and kept until a refresh asks
  // for it again.
  lvUi->RefreshUI();
  world.Frames(1);
  EXPECT_EQ(frame->m_sprite, "LVF_fr00010");
}

TEST_F(LvUiTest, EvolutionAndMaximumLevelTexts) {
  lvUi->m_isEvolveLvPanelEnable = true;
  lvUi->m_isMaxLvPanelEnable = false;
  BaseAnima& a = Display(30, 3);
  world.Frames(1);
  EXPECT_TRUE(lvUi->m_EvolveLvPanelObj->activeSelf());
  EXPECT_EQ(lvUi->m_EvolveLvPanelObj->FindChild("EvolveLvText")->GetComponent<engine::Text>()->text(), "16");
  EXPECT_FALSE(lvUi->m_MaxLvPanelObj->activeSelf());
  EXPECT_EQ(evoText->text(), "EvoLv.16");
  // The separate texts do not depend on the panel flags: the maximum is written here although its
  // panel is switched off.
  EXPECT_EQ(maxText->text(), " /25");
  // Only one anima may be on display when the next is made, or the texts could still follow the
  // old one.
  world.world().Destroy(a.GetAnimaRootObj());
  world.Frames(1);

  Display(130, 1);  // a species that never evolves
  lvUi->m_isMaxLvPanelEnable = true;
  world.Frames(1);
  // No evolution gives an empty text, not a level of 0.
  EXPECT_EQ(evoText->text(), "");
  EXPECT_TRUE(lvUi->m_MaxLvPanelObj->activeSelf());
  EXPECT_EQ(lvUi->m_MaxLvPanelObj->FindChild("MaxLvText")->GetComponent<engine::Text>()->text(),
            std::to_string(game::GameDataUtility::GetAnimaData()->SearchData(130)->maxLevel));
}

TEST_F(LvUiTest, WithoutADisplayedAnimaNothingChanges) {
  lvText->SetText("7");
  evoText->SetText("keep");
  world.Frames(2);
  EXPECT_EQ(lvText->text(), "7");
  EXPECT_EQ(evoText->text(), "keep");
  EXPECT_EQ(frame->m_spriteRef, nullptr);
  // The frame setup stays open, so an anima that appears later still gets its frame.
  EXPECT_FALSE(lvUi->m_isFrameSetupEnd);
}

TEST_F(LvUiTest, TappingTheAnimaPlaysItsTouchMotionAndSound) {
  engine::GameObject* area = world.world().CreateObject("AnimaTouchArea");
  auto* trigger = area->AddComponent<game::AnimaTouchTrigger>();
  // Drops the calls recorded while booting, so the checks below see only what the taps cause.
  sound_calls::Clear();
  trigger->OnClick();
  world.Frames(1);
  EXPECT_TRUE(sound_calls::Of("PlaySE").empty()) << "no anima, no sound";
  BaseAnima& a = Display(30, 3);
  trigger->OnClick();
  // Checked before the frame is stepped, because the anima's own step sets the number back to 0.
  EXPECT_EQ(a.m_animaTouchMotNumber, 1);
  world.Frames(1);
  // Comparing the whole list also proves that one tap plays the sound once.
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "anima_touch"}}));
}

TEST_F(LvUiTest, SimpleAnimeMovesAndFades) {
  engine::GameObject* o = world.world().CreateObject("Sliding");
  auto* group = o->AddComponent<engine::CanvasGroup>();
  auto* anime = o->AddComponent<game::SimpleAnime>();
  anime->m_vStartPos = {0, 100};
  anime->m_vEndPos = {0, 400};
  anime->m_fMovePosAnimeTime = 0.5f;
  anime->m_fStartAlpha = 0.0f;
  anime->m_fEndAlpha = 1.0f;
  anime->m_fMoveAlphaAnimeTime = 0.0f;
  world.Frames(1);  // started: the group is taken
  // An animation that was never begun counts as ended.
  EXPECT_TRUE(anime->IsEndAnime());
  anime->Begin();
  world.Frames(1);
  EXPECT_EQ(group->m_alpha, 1.0f) << "a fade of no time jumps to its end";
  // One frame of 1/60 s out of 0.5 s covers a thirtieth of the 300 units, so y is about 110.
  EXPECT_NEAR(o->transform().position.y, 100 + 300 * (1.0f / 60) / 0.5f, 0.01f);
  // Starts at 1 for the frame already stepped; 0.5 s at 60 frames a second makes 30. The limit of
  // 100 keeps a stuck animation from hanging the test.
  int frames = 1;
  while (anime->IsDoingAnime() && frames < 100) {
    world.Frames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 30) << "the animation ends in the frame the move reaches its end";
  EXPECT_FLOAT_EQ(o->transform().position.y, 400.0f);
  EXPECT_EQ(anime->GetAnimeID(), game::SimpleAnimeID::IN);

  anime->Begin();  // from the start values again
  world.Frames(1);
  // About 110 again. Going on from the previous end would leave it at 400.
  EXPECT_LT(o->transform().position.y, 200.0f);
  anime->Clear();
  // Clear sets the clock back but does not stop the animation, so it must not be used to end one.
  EXPECT_TRUE(anime->IsDoingAnime());
  EXPECT_EQ(anime->m_fPosAnimeTime, 0.0f);
}

}  // namespace
