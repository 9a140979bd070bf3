#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/world.h"
#include "game/game_module.h"
#include "game/save/game_data_utility.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"
#include "game/story/prologue.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"
#include "support/test_world.h"

using game::Prologue;
using testing_support::ShippedWorld;

namespace {

// Frames of a quarter second, and typing times that are sums of them, so that every count of
// shown characters falls on a known frame.
constexpr float STEP = 0.25f;

// The shipped prologue of a first start, its story replaced by the test's before it begins.
class PrologueRun {
 public:
  struct Story {
    std::vector<std::string> lines;
    float timeSpace = STEP;
    int32_t showIdx = -1;
    int32_t hideIdx = -1;
    float dovrinTime = 0.5f;
    float periodTime = 0.5f;
  };

  // Boots to the prologue and runs until its first line types (or it ends, for no lines).
  bool Start(const Story& _story) {
    if (!m_world.ok() || !m_world.Boot()) return false;
    if (!m_world.FramesUntil([&] { return prologue() && prologue()->m_sceneState == Prologue::SceneState::RUN; })) {
      ADD_FAILURE() << "the prologue does not start";
      return false;
    }
    Prologue* p = prologue();
    // The sequence waits a second before its first line, so the story can still change.
    p->m_sPrologueText = _story.lines;
    p->SHOW_TEXT_TIME_SPACE = _story.timeSpace;
    p->SHOW_DOVRIN_TEXT_IDX = _story.showIdx;
    p->HIDDEN_DOVRIN_TEXT_IDX = _story.hideIdx;
    p->SHOW_DOVRIN_TIME_SPEED = _story.dovrinTime;
    p->SHOW_TEXT_PERIOD_TIME_SPACE = _story.periodTime;
    sound_calls::Clear();
    if (_story.lines.empty()) return true;
    for (int i = 0; i < 40; ++i) {
      if (p->isTyping()) return true;
      Frame();
    }
    ADD_FAILURE() << "the first line does not type";
    return false;
  }

  void Frame() { m_world.engine().RunFrame(STEP); }
  // A finger down for one frame (the frame in which its touch begins), then up.
  void Touch() {
    m_world.engine().input().FingerDown(0, {360.0f, 900.0f});
    Frame();
    m_world.engine().input().FingerUp(0);
  }
  Prologue* prologue() {
    engine::GameObject* root = m_world.world().Find("Prologue");
    return root ? root->GetComponent<Prologue>() : nullptr;
  }
  std::string shownText() {
    engine::GameObject* o = m_world.world().Find("MsgWinPrologueText");
    return o ? o->GetComponent<engine::Text>()->text() : "<none>";
  }
  bool markActive() { return m_world.world().Find("MsgWinPrologueTextPeriod") != nullptr; }
  ShippedWorld& world() { return m_world; }

 private:
  ShippedWorld m_world;
};

size_t CountSE(const std::string& _name) {
  size_t n = 0;
  for (const auto& call : sound_calls::Of("PlaySE")) n += call.name == _name ? 1 : 0;
  return n;
}

}  // namespace

TEST(Prologue, LinesAreCountedAndCutByCharactersNotBytes) {
  struct Case {
    std::string text;
    int32_t length;
    int32_t count;
    std::string prefix;
  };
  const Case cases[] = {
      {"abc", 3, 2, "ab"},
      {"abc", 3, 5, "abc"},
      {"abc", 3, 0, ""},
      {"", 0, 1, ""},
      {"a\nb", 3, 2, "a\n"},
      {"\xC3\xA9t\xC3\xA9", 3, 1, "\xC3\xA9"},            // "été": two-byte letters stay whole
      {"\xE2\x98\x85 star", 6, 2, "\xE2\x98\x85 "},       // a three-byte star
      {"x\xF0\x9F\x8C\x99y", 3, 2, "x\xF0\x9F\x8C\x99"},  // a four-byte moon
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Prologue::Utf8Length(c.text), c.length) << c.text;
    EXPECT_EQ(Prologue::Utf8Prefix(c.text, c.count), c.prefix) << c.text << " / " << c.count;
  }
}

// Lines 4 to 19 click once for each new count of shown characters, even when several appear in
// one frame; the lines before and after type silently.
TEST(Prologue, OnlyLinesFourToNineteenClickAsTheyType) {
  struct Case {
    float timeSpace;
    std::string line;
    size_t clicks;  // per line from 4 to 19
  };
  const Case cases[] = {
      {STEP, "abc", 3},              // one character a frame: 1, 2, 3
      {STEP / 2.0f, "abcdefgh", 4},  // two a frame: 2, 4, 6, 8
  };
  for (const Case& c : cases) {
    PrologueRun run;
    ASSERT_TRUE(run.Start({.lines = std::vector<std::string>(22, c.line), .timeSpace = c.timeSpace}));
    std::map<int32_t, size_t> clicks;
    Prologue* p = run.prologue();
    size_t heard = 0;
    for (int frame = 0; frame < 400 && !p->isEnd(); ++frame) {
      // A touch on the whole line; the line after it begins in the next frame.
      if (p->isLineTyped()) run.Touch();
      run.Frame();
      const size_t now = CountSE("win_word");
      clicks[p->lineIndex()] += now - heard;
      heard = now;
      if (p->lineIndex() >= 22) break;
    }
    for (int32_t i = 0; i < 22; ++i) {
      const size_t want = i >= 4 && i <= 19 ? c.clicks : 0;
      EXPECT_EQ(clicks[i], want) << "line " << i << ", " << c.line;
    }
  }
}

TEST(Prologue, ATouchCompletesTheLineAndTheNextTouchMovesOn) {
  PrologueRun run;
  ASSERT_TRUE(run.Start({.lines = {"abcdef", "abc", "last"}}));
  Prologue* p = run.prologue();
  EXPECT_EQ(run.shownText(), "a");
  EXPECT_FALSE(run.markActive());
  // A touch while typing shows the whole line in that same frame, and stays on it.
  run.Touch();
  EXPECT_TRUE(p->isLineTyped());
  EXPECT_EQ(run.shownText(), "abcdef");
  EXPECT_TRUE(run.markActive());
  run.Frame();
  run.Frame();
  EXPECT_EQ(p->lineIndex(), 0);
  // The next touch, on a later frame, goes on.
  run.Touch();
  EXPECT_EQ(p->lineIndex(), 0);
  run.Frame();
  EXPECT_EQ(p->lineIndex(), 1);
  EXPECT_EQ(run.shownText(), "a");
  EXPECT_FALSE(run.markActive());
  // A touch in the very frame in which the typing completes goes on as well.
  run.Frame();
  EXPECT_EQ(run.shownText(), "ab");
  run.Touch();
  EXPECT_EQ(run.shownText(), "abc");
  run.Frame();
  EXPECT_EQ(p->lineIndex(), 2);
}

// The end-of-line mark shows for the first half of each period once the line is whole.
TEST(Prologue, TheEndOfLineMarkBlinks) {
  PrologueRun run;
  ASSERT_TRUE(run.Start({.lines = {"ab", "cd"}, .periodTime = 0.5f}));
  std::vector<bool> seen;
  for (int i = 0; i < 10; ++i) {
    seen.push_back(run.markActive());
    run.Frame();
  }
  // Typing "ab" takes two frames (mark shown from the second: the line is whole there), then
  // the blink timer runs 0.25, 0.5, 0.75, 1.0, 0.25 ...: shown below 0.5.
  EXPECT_EQ(seen, (std::vector<bool>{false, true, false, false, false, true, false, false, false, true}));
}

TEST(Prologue, TheGuideFadesInAndOutWhenBothIndicesAreTheSameLine) {
  PrologueRun run;
  ASSERT_TRUE(run.Start({.lines = {"a", "b", "c", "d"}, .showIdx = 2, .hideIdx = 2, .dovrinTime = 0.5f}));
  Prologue* p = run.prologue();
  std::vector<float> alphas;
  while (p->lineIndex() < 2) {
    EXPECT_EQ(p->dovrinAlpha(), 0.0f);
    EXPECT_FALSE(game::SoundManager::IsPlayBGM("prologue"));
    if (p->isLineTyped())
      run.Touch();
    else
      run.Frame();
  }
  EXPECT_TRUE(game::SoundManager::IsPlayBGM("prologue"));
  int frames = 0;
  while (!p->isTyping() && frames < 40) {
    alphas.push_back(p->dovrinAlpha());
    run.Frame();
    ++frames;
  }
  ASSERT_TRUE(p->isTyping());
  // In over 0.5 s (0.5, 1, and past the time in the third frame), a second shown (the fade out
  // begins four frames later), out alike, a second hidden, and only then the typing.
  const std::vector<float> want{0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  EXPECT_EQ(alphas, want);
  EXPECT_EQ(p->lineIndex(), 2);
  EXPECT_EQ(p->dovrinAlpha(), 0.0f);
}

TEST(Prologue, TheMusicWaitsForTheGuidesLine) {
  PrologueRun run;
  ASSERT_TRUE(run.Start({.lines = {"a", "b", "c"}, .showIdx = 1, .hideIdx = -1, .dovrinTime = 0.5f}));
  EXPECT_FALSE(game::SoundManager::IsPlayBGM("prologue"));
  Prologue* p = run.prologue();
  for (int i = 0; i < 4 && p->lineIndex() == 0; ++i) run.Touch();
  ASSERT_EQ(p->lineIndex(), 1);
  EXPECT_TRUE(game::SoundManager::IsPlayBGM("prologue"));
}

// An empty story goes straight to the end: fade-out, the tutorial step, the starting stars and
// the home scene, written once.
TEST(Prologue, TheEndPaysTheStartingStarsOnceAndOpensTheHomeScene) {
  PrologueRun run;
  ASSERT_TRUE(run.Start({.lines = {}}));
  EXPECT_EQ(game::GameDataUtility::GetUserCoinNum(), 0u);
  ASSERT_TRUE(run.world().FramesUntil([&] { return run.prologue() && run.prologue()->isEnd(); }, 600));
  EXPECT_EQ(game::GameDataUtility::GetTutorialState(), game::TutorialState::PROLOGUE_END);
  EXPECT_EQ(game::GameDataUtility::GetUserCoinNum(), 500u);
  ASSERT_TRUE(run.world().FramesUntil(
      [&] { return run.world().world().ContentSceneNames() == std::vector<std::string>{"MainGame"}; }, 600));

  // A player past the story who is shown it again keeps their progress and is not paid twice.
  game::GameDataUtility::SetTutorialState(game::TutorialState::NUTS_HELP_WIN_END);
  ASSERT_TRUE(run.world().Enter("Prologue"));
  run.prologue()->m_sPrologueText.clear();
  ASSERT_TRUE(run.world().FramesUntil([&] { return run.prologue() && run.prologue()->isEnd(); }, 600));
  EXPECT_EQ(game::GameDataUtility::GetTutorialState(), game::TutorialState::NUTS_HELP_WIN_END);
  EXPECT_EQ(game::GameDataUtility::GetUserCoinNum(), 500u);
}

// The scene must hold the guide: without it the prologue waits, and goes on once it is there.
TEST(Prologue, WaitsForTheGuideBeforeItStarts) {
  testing_support::TestEngine te(testing_support::Files{{"scenes/World.json", R"({"objects": [{"name": "Prologue", "components": [
        {"type": "SceneSetup"}, {"type": "Prologue", "m_sPrologueText": ["a"]}]}]})"}},
                                 [](engine::Engine& _e) { game::RegisterGameComponents(_e.registry()); });
  ASSERT_TRUE(te.initialized()) << te.initError();
  engine::GameObject* root = te.world().Find("Prologue");
  auto* p = root->GetComponent<Prologue>();
  te.Frames(10);
  EXPECT_EQ(p->m_sceneState, Prologue::SceneState::PRE_BUILD_WAIT);
  EXPECT_FALSE(root->GetComponent<game::SceneSetup>()->IsSetupEnd());
  auto* sprite = root->CreateChild("Dovrin")->AddComponent<engine::Image>();
  sprite->m_color = {0.2f, 0.3f, 0.4f, 1.0f};
  te.Frames(1);
  EXPECT_EQ(p->m_sceneState, Prologue::SceneState::RUN);
  EXPECT_TRUE(root->GetComponent<game::SceneSetup>()->IsSetupEnd());
  EXPECT_EQ(sprite->m_color, (engine::Color{1.0f, 1.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(game::GameUtility::IsInputEnable());
}
