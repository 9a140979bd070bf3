/*
 * Checks the screen fade and the footer that switches between the home, box and shop scenes. The
 * fade tests run a tiny world with one image, in steps of a quarter second. The footer tests run
 * the shipped world: enter a scene, tap an icon, let its click clip end, then follow the change
 * through fade-out, reservation in the scene manager and arrival of the new scene. Sounds are read
 * through `sound_calls`, which has to be cleared just before the action under test, or sounds from
 * entering the scene would count too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/ui.h"
#include "game/save/event_flag.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/sound/sound_manager.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"
#include "support/test_world.h"

using game::FadeCtrl;
using game::FadeType;
using game::FotterUI;
using game::GameUtility;
using game::SceneID;
using IconType = game::FotterUI::IconType;

// ---- fade

namespace {

// A world with only a fade image and its controller.
testing_support::TestEngine FadeWorld() {
  // The image starts with another colour than the controller's fade colour and with opacity 0, so
  // a test can tell that the controller writes the colour as well as the opacity.
  return testing_support::TestEngine(
      testing_support::Files{
          {"scenes/World.json", R"({"objects": [{"name": "FadeCanvas", "children": [{"name": "Fade", "stretch": true,
         "components": [{"type": "Image", "color": "#12345600"}, {"type": "FadeCtrl", "m_RefObject": "FadeCanvas/Fade", "m_FadeColor": "#FF8000"}]}]}]})"}},
      [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
}

}  // namespace

TEST(FadeCtrl, BlendsTheImageOpacityOverItsTimeAndKeepsTheEndValue) {
  auto te = FadeWorld();
  ASSERT_TRUE(te.initialized()) << te.initError();
  te.Frames(1);  // started
  FadeCtrl* fade = GameUtility::GetFadeCtrl();
  ASSERT_NE(fade, nullptr);
  auto* image = te.world().Find("Fade")->GetComponent<engine::Image>();
  struct Case {
    bool in;
    float time, begin, end;
    std::vector<float> alphas;  // after each step of 0.25 s
  };
  // The last case checks scaling between other ends than 0 and 1: after 0.25 s of 0.6 s, 0.2 + 0.6
  // * 0.25 / 0.6 = 0.45. The third step reaches 0.75 s, past the end, and must stop at 0.8 instead
  // of running on to 0.95.
  const Case cases[] = {
      {false, 1.0f, 0.0f, 1.0f, {0.25f, 0.5f, 0.75f, 1.0f, 1.0f}},
      {true, 0.5f, 1.0f, 0.0f, {0.5f, 0.0f, 0.0f}},
      {false, 0.0f, 0.0f, 1.0f, {1.0f, 1.0f}},  // a fade of time 0 ends at its first step
      {true, 0.0f, 1.0f, 0.0f, {0.0f}},
      {false, 0.6f, 0.2f, 0.8f, {0.45f, 0.7f, 0.8f}},
  };
  for (const Case& c : cases) {
    if (c.in)
      fade->BeginFadeIn(c.time, c.begin, c.end);
    else
      fade->BeginFadeOut(c.time, c.begin, c.end);
    EXPECT_EQ(fade->m_type, c.in ? FadeType::FADE_IN : FadeType::FADE_OUT);
    // Holds before any frame has run, and also for a fade of time 0, which still needs one step to
    // write its end value.
    EXPECT_TRUE(fade->IsFadeDoing());
    for (size_t i = 0; i < c.alphas.size(); ++i) {
      te.Frames(1, 0.25f);
      EXPECT_NEAR(image->m_color.a, c.alphas[i], 1e-5f) << c.time << " step " << i;
      // A fade is over from the first step that shows its end value. Cases that repeat the value
      // check that later steps change nothing.
      const bool last = i + 1 >= c.alphas.size() || c.alphas[i] == c.end;
      if (last) {
        EXPECT_FALSE(fade->IsFadeDoing()) << c.time << " step " << i;
      }
    }
    EXPECT_EQ(fade->m_type, FadeType::NONE);
    EXPECT_FLOAT_EQ(image->m_color.a, c.end) << "the image keeps its last opacity";
    // #FF8000 as fractions: 255, 128 and 0 over 255. The colour of the image in the scene file is
    // gone.
    EXPECT_FLOAT_EQ(image->m_color.r, 1.0f);
    EXPECT_NEAR(image->m_color.g, 128.0f / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(image->m_color.b, 0.0f);
  }
}

TEST(FadeCtrl, ANewFadeReplacesTheRunningOneClearStopsAndNoImageObjectMeansNoFade) {
  auto te = FadeWorld();
  te.Frames(1);
  FadeCtrl* fade = GameUtility::GetFadeCtrl();
  auto* image = te.world().Find("Fade")->GetComponent<engine::Image>();
  fade->BeginFadeOut(1.0f, 0.0f, 1.0f);
  // Half of the first fade has run, leaving the opacity at 0.5, when the next one begins.
  te.Frames(2, 0.25f);
  fade->BeginFadeIn(1.0f, 1.0f, 0.0f);
  EXPECT_FLOAT_EQ(fade->m_fNowFadeTime, 0.0f);
  te.Frames(1, 0.25f);
  // The new fade counts from its own begin value and from time 0: 1 - 0.25 / 1 = 0.75. Neither the
  // old opacity nor the old elapsed time enters.
  EXPECT_NEAR(image->m_color.a, 0.75f, 1e-6f);

  fade->Clear();
  EXPECT_FALSE(fade->IsFadeDoing());
  EXPECT_FLOAT_EQ(fade->m_fFadeTime, 0.0f);
  te.Frames(1, 0.25f);
  EXPECT_NEAR(image->m_color.a, 0.75f, 1e-6f) << "Clear leaves the image as it is";

  // Callers may set the fields directly, with the same effect.
  fade->m_type = FadeType::FADE_OUT;
  // The elapsed time belongs to the fields a caller must reset, because progress is measured from
  // it: one step of 0.25 s out of 0.5 s gives 0.5.
  fade->m_fNowFadeTime = 0.0f;
  fade->m_fFadeTime = 0.5f;
  fade->m_fBeginFadeValue = 0.0f;
  fade->m_fEndFadeValue = 1.0f;
  te.Frames(1, 0.25f);
  EXPECT_NEAR(image->m_color.a, 0.5f, 1e-6f);

  fade->m_RefObject.Reset();
  // One second passes, twice the fade's length, so a fade that still advanced would have ended.
  te.Frames(4, 0.25f);
  EXPECT_TRUE(fade->IsFadeDoing()) << "nothing advances without the image object";
  EXPECT_NEAR(image->m_color.a, 0.5f, 1e-6f);
}

// ---- footer

namespace {

// Boots the shipped world afresh for each test, at the fixture's default clock of 10:00, which
// also decides which home music plays.
class FotterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.ok());
    ASSERT_TRUE(w.Boot());
    // A player past the home scene's and the shop's first help, so that no help window covers
    // the footer.
    game::GameDataUtility::SetTutorialState(game::TutorialState::MAIN_HELP_WIN_END);
    game::GameDataUtility::SetUserEventFlagEnable(game::EventFlags::FirstTutorial_Shop, true);
  }

  // Looked up anew at each call because the footer belongs to its scene: after a change the old
  // one is gone and another has taken its place. Null while no footer is loaded.
  FotterUI* Fotter() {
    engine::GameObject* o = w.world().Find("FotterUI");
    return o ? o->GetComponent<FotterUI>() : nullptr;
  }
  // Expects the icon to exist and be active; there is no null check, so call it only while a
  // footer scene is loaded.
  game::ButtonFotterIcon* Icon(const char* _name) { return w.world().Find(_name)->GetComponent<game::ButtonFotterIcon>(); }
  std::string Sprite(const char* _name) { return w.world().Find(_name)->GetComponent<engine::Image>()->m_sprite; }
  // Runs frames until the click clip of an icon tapped before has ended.
  void FinishClick(const char* _icon) {
    auto* anim = w.world().Find(_icon)->GetComponent<engine::Animation>();
    // Also returns at once if the clip has not started, so the release must have been processed
    // first. `Tap` runs that frame itself. The limit of 120 frames is two seconds.
    ASSERT_TRUE(w.FramesUntil([&] { return !anim->IsPlaying("button_click"); }, 120));
  }
  std::vector<std::string> Scenes() { return w.world().ContentSceneNames(); }

  testing_support::ShippedWorld w;
};

using Names = std::vector<std::string>;

}  // namespace

TEST_F(FotterTest, EachFooterSceneSetsUpItsFooterAndSelectsItsIcon) {
  struct Case {
    const char* scene;
    IconType icon;
    const char* selected;
  };
  const Case cases[] = {
      {"MainGame", IconType::HOME, "IconHome"}, {"BoxMenu", IconType::BOX, "IconBox"}, {"EggShop", IconType::SHOP, "IconShop"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(w.Enter(c.scene)) << c.scene;
    FotterUI* f = Fotter();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->IsSetupEnd());
    EXPECT_EQ(f->GetNowIconType(), c.icon);
    // The dictionary has an image name but no object in the scene, so code that walks the icons
    // must cope with an empty reference.
    EXPECT_EQ(f->IconInfo(IconType::DICTIONARY).IconObj.Get(), nullptr);
    EXPECT_EQ(f->IconInfo(IconType::DICTIONARY).IconImage, "fotter_dictionary");
    for (const char* icon : {"IconHome", "IconBox", "IconShop"}) {
      const bool selected = std::string(icon) == c.selected;
      // Checked for all three icons, so a second one left marked fails just as a missing mark
      // does.
      EXPECT_EQ(Sprite(icon).ends_with("_select"), selected) << c.scene << " " << icon;
      // The current screen's icon is marked where it can be seen, not only by a sprite name.
      engine::GameObject* mark = w.world().Find(icon)->FindChild(FotterUI::SELECT_MARK_NAME);
      ASSERT_NE(mark, nullptr) << icon;
      EXPECT_EQ(mark->activeSelf(), selected) << c.scene << " " << icon;
    }
    EXPECT_TRUE(GameUtility::IsInputEnable());
    w.Frames(1);
    EXPECT_EQ(w.world().Find("TopInputMask"), nullptr);
  }
}

TEST_F(FotterTest, TappingTheCurrentIconAnimatesButChangesNothing) {
  ASSERT_TRUE(w.Enter("MainGame"));
  sound_calls::Clear();
  auto* anim = w.world().Find("IconHome")->GetComponent<engine::Animation>();
  // Pressed and released by hand instead of with `Tap`, because the state between the two is
  // checked as well.
  w.engine().input().FingerDown(0, engine::ScreenRect(*w.world().Find("IconHome")).Center());
  w.Frames(1);
  EXPECT_TRUE(anim->IsPlaying("button_down"));
  EXPECT_TRUE(Icon("IconHome")->IsPlaying());
  w.engine().input().FingerUp(0);
  w.Frames(1);
  EXPECT_TRUE(anim->IsPlaying("button_click")) << "the click clip follows the release clip";
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "slider_pull"}}));
  FinishClick("IconHome");
  // Extra frames give a change that was started by mistake the time to show itself.
  w.Frames(10);
  EXPECT_EQ(Scenes(), Names{"MainGame"});
  EXPECT_FALSE(w.sceneManager().IsExistAnyReserveScene());
  EXPECT_FALSE(Fotter()->IsChangeScene());
  // The flag marks an icon whose tap has started a change, not the icon of the current screen. The
  // sprite and the mark show the latter.
  EXPECT_FALSE(Icon("IconHome")->IsSelected());
  EXPECT_TRUE(GameUtility::IsInputEnable());
  EXPECT_EQ(game::SoundManager::GetInstance().fadeOutMusicPlayer(), nullptr) << "the music was not stopped";
  EXPECT_FLOAT_EQ(w.world().Find("IconHome")->transform().scale.x, 1.0f) << "the click clip ends at rest";
}

TEST_F(FotterTest, ChangeFadesOutDropsTheAnimaAndSwapsTheScenes) {
  ASSERT_TRUE(w.Enter("MainGame"));
  engine::GameObject* anima = GameUtility::SearchDisplayAnimaObj();  // the home scene's own
  ASSERT_NE(anima, nullptr);
  // A weak reference turns false when the object is destroyed, so the moment of removal can be
  // tested without touching a dead object.
  engine::Weak<engine::GameObject> animaRef(anima);
  FadeCtrl* fade = GameUtility::GetFadeCtrl();
  // Lets the fade-in from entering the scene end first, so that the fade seen below is the
  // change's own.
  ASSERT_TRUE(w.FramesUntil([&] { return !fade->IsFadeDoing(); }));
  ASSERT_TRUE(w.Tap("IconBox"));
  // The change begins when the click clip ends, not at the release, so the checks below have to
  // wait for it.
  FinishClick("IconBox");
  // The change has started: input off, the box icon selected, the fade running out.
  EXPECT_TRUE(Icon("IconBox")->IsSelected());
  EXPECT_EQ(Fotter()->GetNowIconType(), IconType::BOX);
  EXPECT_EQ(Sprite("IconBox"), "fotter_box_select");
  EXPECT_EQ(Sprite("IconHome"), "fotter_home");
  EXPECT_FALSE(GameUtility::IsInputEnable());
  EXPECT_EQ(fade->m_type, FadeType::FADE_OUT);
  EXPECT_FLOAT_EQ(fade->m_fFadeTime, FotterUI::CHANGE_SCENE_FADE_OUT_TIME);
  // The mask follows the input switch one frame later.
  w.Frames(1);
  EXPECT_NE(w.world().Find("TopInputMask"), nullptr) << "the mask swallows touches while input is off";
  EXPECT_TRUE(animaRef) << "the anima stays until the fade has covered the screen";

  // Thirty frames are half a second, within which the fade-out must end. The scenes are reserved
  // only after that, so the swap happens behind a covered screen.
  ASSERT_TRUE(w.FramesUntil([&] { return w.sceneManager().IsExistAnyReserveScene(); }, 30));
  EXPECT_FALSE(animaRef) << "the displayed anima was destroyed";
  EXPECT_FALSE(fade->IsFadeDoing());
  EXPECT_FLOAT_EQ(w.world().Find("Fade")->GetComponent<engine::Image>()->m_color.a, 1.0f);
  // Both halves of the swap are reserved: adding the box and removing the home scene.
  EXPECT_TRUE(w.sceneManager().IsExistAnyDeleteReserveScene());

  ASSERT_TRUE(w.FramesUntil([&] { return GameUtility::IsInputEnable(); })) << "the box's pre-build switches input on";
  EXPECT_EQ(Scenes(), Names{"BoxMenu"});
  EXPECT_EQ(Fotter()->GetNowIconType(), IconType::BOX);
  EXPECT_FALSE(Icon("IconBox")->IsSelected()) << "the box's own footer, fresh";
  // Input is already on while the new scene is still fading in.
  EXPECT_EQ(fade->m_type, FadeType::FADE_IN);
}

TEST_F(FotterTest, ASecondIconDuringAChangeIsRefusedAndTheFirstCompletes) {
  ASSERT_TRUE(w.Enter("MainGame"));
  ASSERT_TRUE(w.Tap("IconBox"));
  FinishClick("IconBox");
  ASSERT_TRUE(Fotter()->IsChangeScene());
  w.Frames(1);
  EXPECT_FALSE(w.Tap("IconShop")) << "the input mask is on top";
  // Even reaching the icon's handlers, the change is refused, and so it is while the scene
  // manager has work pending.
  game::ButtonFotterIcon* shop = Icon("IconShop");
  // The handlers are called in the order a real touch brings them, going round the mask.
  // `OnEndClickAnime` is the one that would start the change.
  shop->OnDown();
  shop->OnUp();
  shop->OnClick();
  shop->OnEndClickAnime();
  EXPECT_FALSE(shop->IsSelected());
  EXPECT_FALSE(Fotter()->IsCanChangeScene(IconType::SHOP));
  ASSERT_TRUE(w.FramesUntil([&] { return w.sceneManager().IsExistAnyReserveScene(); }, 30));
  // The fade has ended by now, so this attempt meets the pending reservation instead of the
  // running fade.
  shop->OnEndClickAnime();
  EXPECT_FALSE(shop->IsSelected());
  // The refused icon has neither added a reservation nor replaced the first.
  ASSERT_EQ(w.sceneManager().reservations().size(), 1u);
  EXPECT_EQ(w.sceneManager().reservations()[0]->sceneID, SceneID::BoxMenu);

  ASSERT_TRUE(w.FramesUntil([&] { return GameUtility::IsInputEnable(); }));
  // One more second, in which a shop change merely put off would come through.
  w.Frames(60);
  EXPECT_EQ(Scenes(), Names{"BoxMenu"});
  EXPECT_EQ(Fotter()->GetNowIconType(), IconType::BOX);
}

TEST_F(FotterTest, TheHomeMusicCarriesOnBetweenHomeAndBoxOnlyAndStopsWithAHalfSecondFadeOtherwise) {
  struct Case {
    const char* from;
    const char* icon;
    const char* to;
    const char* playing;  // the music playing when the change starts
    bool kept;
  };
  const std::string home = GameUtility::GetNowTimeMainBGM();  // 10:00: "main1"
  ASSERT_EQ(home, "main1");
  // The music is kept only if the change runs between home and box and the piece playing is the
  // one for this hour. The main2 row meets the first condition but not the second.
  const Case cases[] = {
      {"MainGame", "IconBox", "BoxMenu", "main1", true},   {"BoxMenu", "IconHome", "MainGame", "main1", true},
      {"BoxMenu", "IconHome", "MainGame", "main2", false},  // not the music of this hour
      {"BoxMenu", "IconShop", "EggShop", "main1", false},  {"MainGame", "IconShop", "EggShop", "main1", false},
      {"EggShop", "IconBox", "BoxMenu", "shop", false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(w.Enter(c.from)) << c.from;
    // Sets the piece the row asks for, whatever entering the scene has started.
    game::SoundManager::PlayBGM(c.playing, 0.0f, 0.0f);
    w.Frames(1);
    game::SoundManager& sound = game::SoundManager::GetInstance();
    game::MusicPlayer* before = sound.currentMusicPlayer();
    ASSERT_NE(before, nullptr);
    // Taken now because the volume is asked of the backend by output, and the player may have been
    // replaced by the time it is read.
    const engine::AudioOutputId output = before->audioSource()->outputId();
    // Comes after `PlayBGM`, so that the piece set up here does not count as started by the new
    // scene.
    sound_calls::Clear();
    ASSERT_TRUE(w.Tap(c.icon)) << c.from << " " << c.icon;
    // Follow the piece that played when the change began, a frame at a time, until the new
    // scene is up: the slope of its fall in volume tells the fade-out time.
    int stoppedFrames = 0;  // frames the old piece spent fading out while still there
    float lastVolume = 1.0f;
    bool stopped = false;
    for (int frame = 1; frame <= 600; ++frame) {
      w.Frames(1);
      // The pointers are compared first, so `before` is read only while the manager still holds it
      // as the fading player.
      if (sound.fadeOutMusicPlayer() == before && before->IsStateStop()) {
        stopped = true;
        ++stoppedFrames;
        lastVolume = sound_calls::Backend()->volume(output);
      }
      engine::GameObject* root = w.world().Find(c.to);
      // Between the two scenes there may be no footer, so `Fotter` is tested for null before use.
      // The loop ends once the reservation is done, the footer is set up and input is on; 600
      // frames bound it.
      if (root && !w.sceneManager().IsExistAnyReserveScene() && Fotter() && Fotter()->IsSetupEnd() &&
          GameUtility::IsInputEnable()) {
        break;
      }
    }
    w.Frames(2);  // the new scene's music starts sounding in the sound step that follows
    ASSERT_NE(w.world().Find(c.to), nullptr) << c.from << " to " << c.to;
    if (c.kept) {
      EXPECT_FALSE(stopped) << c.from << " to " << c.to;
      EXPECT_EQ(sound.currentMusicPlayer(), before) << "the same piece plays on";
      EXPECT_TRUE(sound_calls::Of("PlayBGM").empty()) << "the new scene finds its music playing";
      EXPECT_TRUE(game::SoundManager::IsPlayBGM(home));
    } else {
      ASSERT_TRUE(stopped) << c.from << " to " << c.to;
      // A fall of (1/60 s) / 0.5 s per frame from the music volume; the frame the stop came in
      // may or may not have stepped the fade already.
      ASSERT_GE(stoppedFrames, 2) << c.from << " to " << c.to;
      // With 6 fading frames the fall must lie between 5/30 = 0.167 and 6/30 = 0.2, give or take
      // 0.005. A one-second fade would have fallen by 0.1 at most and would fail. At least two
      // frames are needed, since with one the allowed fall starts at 0 and says nothing about the
      // slope.
      const float n = static_cast<float>(stoppedFrames);
      const float start = game::SoundManager::GetVolumeBGM();
      EXPECT_GE(lastVolume, start - n / 30.0f - 0.005f) << c.from << " to " << c.to;
      EXPECT_LE(lastVolume, start - (n - 1.0f) / 30.0f + 0.005f) << c.from << " to " << c.to;
      // The new scene starts its own music.
      EXPECT_EQ(sound_calls::Of("PlayBGM"),
                (std::vector<sound_calls::Call>{{.op = "PlayBGM", .name = std::string(c.to) == "EggShop" ? "shop" : home}}));
    }
  }
}

TEST_F(FotterTest, AChangeFromNoSelectedIconReservesOnlyTheAdd) {
  ASSERT_TRUE(w.Enter("MainGame"));
  FotterUI* f = Fotter();
  // Calls the change directly with no icon as the one being left, so there is no scene to remove.
  f->ChangeScene(IconType::BOX, IconType::NONE);
  EXPECT_FALSE(f->IsCanChangeScene(IconType::SHOP));
  ASSERT_TRUE(w.FramesUntil([&] { return w.sceneManager().IsExistAnyReserveScene(); }, 30));
  EXPECT_FALSE(w.sceneManager().IsExistAnyDeleteReserveScene());
  // Icon types without a scene, the end marker included, map to None instead of failing.
  EXPECT_EQ(FotterUI::GetIconTypeToSceneID(IconType::DICTIONARY), SceneID::None);
  EXPECT_EQ(FotterUI::GetIconTypeToSceneID(IconType::NONE), SceneID::None);
  EXPECT_EQ(FotterUI::GetIconTypeToSceneID(IconType::MAX_NUM), SceneID::None);
}

TEST_F(FotterTest, SelectingTheSelectedIconChangesNoImage) {
  ASSERT_TRUE(w.Enter("BoxMenu"));
  FotterUI* f = Fotter();
  // A made-up sprite name works as a probe: any write to the image while selecting the same icon
  // would replace it.
  w.world().Find("IconBox")->GetComponent<engine::Image>()->m_sprite = "marker";
  f->ChangeSelectIcon(IconType::BOX);
  EXPECT_EQ(Sprite("IconBox"), "marker");
  // Leaving an icon sets its plain sprite from the icon's own data, so even the probe name gives
  // way to fotter_box.
  f->ChangeSelectIcon(IconType::SHOP);
  EXPECT_EQ(Sprite("IconBox"), "fotter_box");
  EXPECT_EQ(Sprite("IconShop"), "fotter_shop_select");
  f->ChangeSelectIcon(IconType::DICTIONARY);  // an icon without object: only the old one changes
  EXPECT_EQ(Sprite("IconShop"), "fotter_shop");
  EXPECT_EQ(f->GetNowIconType(), IconType::DICTIONARY);
}

TEST_F(FotterTest, AFooterMissingAnIconStaysNotSetUpAndRetries) {
  ASSERT_TRUE(w.Enter("BoxMenu"));
  engine::GameObject* fotterObj = w.world().Find("FotterUI");
  // A second footer on an empty bar beside the scene's own. The original icons exist all along, so
  // its staying not set up shows that it does not take icons from another bar.
  auto* fresh = fotterObj->parent()->CreateChild("Bar")->AddComponent<FotterUI>();
  engine::GameObject* bar = &fresh->gameObject();
  w.Frames(2);
  EXPECT_FALSE(fresh->IsSetupEnd());
  // Bare objects with the right names are enough for the setup, which still waits for the third.
  for (const char* n : {"IconHome", "IconBox"}) bar->CreateChild(n);
  w.Frames(2);
  EXPECT_FALSE(fresh->IsSetupEnd());
  bar->CreateChild("IconShop")->SetActive(false);
  w.Frames(2);
  EXPECT_FALSE(fresh->IsSetupEnd()) << "an inactive icon does not count";
  bar->FindChild("IconShop")->SetActive(true);
  // The setup is tried again in the running frames, so one frame after the last icon becomes
  // active is enough.
  w.Frames(1);
  EXPECT_TRUE(fresh->IsSetupEnd());
}
