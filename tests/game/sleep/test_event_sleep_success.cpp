/*
 * Plays the show that follows a successful sleep and checks what it leaves behind. A case sets the
 * level, the owned experience and the pending gain, reserves SUCCESS_SLEEP and runs frames until
 * the result window opens. By then the gain is spent and the bar, panel and marks are final, but
 * the event still waits for the window's answer. Answering OK lets it finish, which gives the bar
 * back and returns the anima to standing.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/animator.h"
#include "game/anima/anima_builder.h"
#include "game/sleep/exp_slider.h"
#include "game/sleep/result_win.h"
#include "sleep/home_scene.h"

using game::EventID;
using testing_support::HomeScene;

namespace {

size_t Count(const std::vector<sound_calls::Call>& _calls, const char* _name) {
  return static_cast<size_t>(std::count_if(_calls.begin(), _calls.end(), [&](const auto& _c) { return _c.name == _name; }));
}

}  // namespace

// The show after a success walks the bar level by level. Species 30 needs 680, 800, 920 ... per
// level from level 4 and tops out at 25; its frame grade changes every ten levels.
TEST(EventSleepSuccess, TheBarWalksTheLevelsWithTheirEffects) {
  struct Case {
    const char* what;
    uint32_t level, exp, gain;
    uint32_t endLevel, endExp;
    size_t levelUps, frameChanges;
    bool auraAfter;  // the aura and max-level marks on the model afterwards
  };
  // The gains are picked to land on exact values. From level 4, 3000 pays 680 + 800 + 920 = 2400
  // and leaves 600 at level 7. At level 19 the owned 100 and the gain of 3360 make 3460, which
  // ends at level 20 with nothing over.
  const Case cases[] = {
      {"within a level", 8, 0, 1000, 8, 1000, 0, 0, false},       {"three levels in one grade", 4, 0, 3000, 7, 600, 3, 0, false},
      {"into the next grade", 19, 100, 3360, 20, 0, 1, 1, false}, {"reaching the top", 24, 0, 4880, 25, 0, 1, 0, true},
      {"already at the top", 25, 0, 3000, 25, 0, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HomeScene home;
    ASSERT_TRUE(home.Enter(30, c.level));
    game::BaseAnima* anima = home.anima();
    ASSERT_NE(anima, nullptr);
    engine::GameObject* root = anima->GetAnimaRootObj();
    // The marks of a top-level anima are switched off to see that the show leaves them so.
    for (const char* mark : {game::AnimaBuilder::AURA_EFFECT_NAME, game::AnimaBuilder::LV_MAX_EFFECT_NAME}) {
      engine::GameObject* m = root->FindChild(mark);
      ASSERT_NE(m, nullptr) << mark;
      m->SetActive(false);
    }
    // Both values are set before the event is reserved, because the show moves the pending
    // m_preExp into m_exp and leaves it at 0.
    anima->m_exp = c.exp;
    anima->m_preExp = c.gain;
    // A weak reference reads as null once its object is destroyed, which is how the check below
    // tells a rebuilt panel from one that was kept.
    engine::Weak<engine::GameObject> panelBefore = game::GameUtility::SearchDisplayAnimaPanelObj();
    ASSERT_TRUE(panelBefore);
    sound_calls::Clear();
    home.events()->ReserveEvent(EventID::SUCCESS_SLEEP);

    engine::GameObject* resultObj = home.Under("MainUICanvas", "ResultWin");
    ASSERT_NE(resultObj, nullptr);
    auto* result = resultObj->GetComponent<game::ResultWin>();
    ASSERT_TRUE(home.world().FramesUntil([&] { return result->IsOpen(); }, 60 * 30));
    EXPECT_EQ(anima->m_level, c.endLevel);
    EXPECT_EQ(anima->m_exp, c.endExp);
    EXPECT_EQ(anima->m_preExp, 0u);
    const auto played = sound_calls::Of("PlaySE");
    EXPECT_EQ(Count(played, "levelup"), c.levelUps);
    EXPECT_EQ(Count(played, "frame_levelup"), c.frameChanges);
    EXPECT_EQ(!panelBefore, c.frameChanges > 0) << "the panel is rebuilt for a new grade only";
    EXPECT_NE(game::GameUtility::SearchDisplayAnimaPanelObj(), nullptr);
    // The marks come on when level 25 is reached during the show. An anima that began at 25 keeps
    // them as they were set above, which is off.
    EXPECT_EQ(root->FindChild(game::AnimaBuilder::AURA_EFFECT_NAME)->activeSelf(), c.auraAfter);
    EXPECT_EQ(root->FindChild(game::AnimaBuilder::LV_MAX_EFFECT_NAME)->activeSelf(), c.auraAfter);
    auto* bar = home.Under("ExpLvUI", "ExpBar")->GetComponent<game::ExpSlider>();
    EXPECT_FALSE(bar->enabled()) << "the bar is the show's while it runs";

    // The sounds of the level walk are dropped, so the single get_star counted below belongs to
    // the part after the answer.
    sound_calls::Clear();
    result->SetResultID(game::MsgWinResultID::OK);
    ASSERT_TRUE(home.world().FramesUntil([&] { return !home.events()->CheckExistEvent(EventID::SUCCESS_SLEEP); }, 60 * 10));
    EXPECT_FALSE(result->IsOpen());
    EXPECT_EQ(Count(sound_calls::Of("PlaySE"), "get_star"), 1u);
    EXPECT_TRUE(bar->enabled());
    EXPECT_EQ(anima->m_motState, game::AnimaMotState::STAND);
  }
}
