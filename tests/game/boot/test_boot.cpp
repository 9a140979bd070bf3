/*
 * Boots the game through a real engine over the shipped data and a temporary save folder, then
 * checks what the boot did: the stage after each frame, the first scene, the player record, the
 * loaded sounds, the input mask and the memory reclaims. Tests on the fixture may write a player
 * record first, then call Boot, then advance in frames of 1/60 s; the record has to come first
 * because the boot reads it. The last two tests build their own engine, as they need a log capture
 * in place before it exists.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "engine/engine.h"
#include "game/boot/game_world.h"
#include "game/core/debug_utility.h"
#include "game/core/frame_timing.h"
#include "game/game_module.h"
#include "game/save/save_store.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"
#include "support/test_world.h"

using game::GameWorld;
using State = GameWorld::State;
using SubState = GameWorld::SubState;

namespace {

// The shipped world scene and scenes over an empty save folder.
class BootTest : public ::testing::Test {
 protected:
  // A player record as an earlier run left it, written before the boot.
  void WritePlayerRecord(const game::UserDataInfo& _info) {
    std::string error;
    // A fatal check here or in Boot ends that helper alone; gtest lets the calling test carry on.
    ASSERT_TRUE(game::SaveStore::Setup(NAPPET_BUILD_DATA_DIR, save.path(), &error)) << error;
    game::StringCryptioner cipher;
    cipher.key = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionKey());
    cipher.iv = *game::StringCryptioner::StrToByte(game::SaveStore::CryptionIV());
    // Encoded with the save store's own key and IV, so the boot can read the file as one of the
    // game's saves.
    const auto content = game::EncodeRecordFile(game::ToJson(_info).dump(), &cipher);
    ASSERT_TRUE(content.has_value());
    save.Write("Save/cpt_j_user_data.bin", *content);
  }

  void Boot() {
    engine::EngineOptions o;
    o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = save.path()};
    o.virtualClock = true;
    // A fixed start time keeps anything that depends on the date the same from run to run.
    o.clockStart = engine::WallClock::ParseLocal("2026-01-05T10:00:00");
    o.logFile.clear();
    e = std::make_unique<engine::Engine>(o);
    game::RegisterGame(*e);
    std::string error;
    ASSERT_TRUE(e->Initialize(&error)) << error;
    // Both pointers are borrowed from the engine's world: they last no longer than e, and gw ends
    // earlier if a test destroys the GameWorld object.
    gw = e->world().Find("GameWorld")->GetComponent<GameWorld>();
    user = e->world().Find("UserData")->GetComponent<game::UserData>();
  }

  void Frame() { e->RunFrame(1.0f / 60.0f); }
  // Counts from 1 and looks at the state after each frame, so the result is the number of the
  // frame that reached GAME. It gives -1 when _max frames were not enough, which the callers'
  // "greater than" checks turn into a failure.
  int FramesUntilGame(int _max = 200) {
    for (int i = 1; i <= _max; ++i) {
      Frame();
      if (gw->state() == State::GAME) return i;
    }
    return -1;
  }

  // Declared before the engine so that it is destroyed after it: the save folder still exists
  // while the engine shuts down.
  testing_support::TempDir save;
  std::unique_ptr<engine::Engine> e;
  GameWorld* gw = nullptr;
  game::UserData* user = nullptr;
};

}  // namespace

TEST_F(BootTest, StagesRunInOrderOneStepPerFrame) {
  Boot();
  EXPECT_EQ(gw->state(), State::BUILD_SYSTEM);  // set when the component was made
  std::vector<std::pair<State, SubState>> seen;
  // Each entry is the state a frame ended with. The limit of 200 ends the loop if the boot gets
  // stuck, and the comparison below then fails.
  while (gw->state() != State::GAME && seen.size() < 200) {
    Frame();
    seen.emplace_back(gw->state(), gw->subState());
  }
  // Nineteen entries, so GAME is reached in frame 19. The lists are compared whole, which means
  // that a stage that takes one frame more or less fails as surely as one out of order.
  const std::vector<std::pair<State, SubState>> expected = {
      {State::BUILD_GDS, SubState::BUILD},  // frame 1: the frame rate is set
      {State::BUILD_GDS, SubState::BUILD_WAIT},
      {State::BUILD_GDS, SubState::EXEC},
      {State::LOGIN_USER, SubState::BUILD},
      {State::LOGIN_USER, SubState::BUILD_WAIT},
      {State::LOGIN_USER, SubState::EXEC},
      {State::BUILD_GDD, SubState::BUILD},
      {State::BUILD_GDD, SubState::BUILD_WAIT},
      {State::BUILD_GDD, SubState::EXEC},
      {State::LOAD_SOUND, SubState::BUILD},
      {State::LOAD_SOUND, SubState::BUILD_WAIT},
      // The effect loads finish at the start of the next frame; the sound step sees it after
      // the state step, so the wait ends a frame later.
      {State::LOAD_SOUND, SubState::BUILD_WAIT},
      {State::LOAD_SOUND, SubState::EXEC},
      {State::VERSION_CHECK, SubState::BUILD},
      {State::BUILD_SCENE, SubState::BUILD},
      {State::BUILD_SCENE, SubState::BUILD_WAIT},
      // The first scene's load completes in the next frame; its root gets SceneSetup then.
      {State::BUILD_SCENE, SubState::BUILD_WAIT},
      {State::BUILD_SCENE, SubState::EXEC},
      {State::GAME, SubState::BUILD},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(e->world().targetFrameRate(), 60);
  EXPECT_EQ(game::FrameTiming::FrameRate(), 60);
}

TEST_F(BootTest, NewPlayerStartsWithThePrologue) {
  Boot();
  // A result of -1 fails here too, so this also covers a boot that does not finish.
  ASSERT_GT(FramesUntilGame(), 16);  // never before the 17th frame
  EXPECT_EQ(gw->firstSceneID(), game::SceneID::Prologue);
  EXPECT_EQ(e->world().ContentSceneNames(), (std::vector<std::string>{"Prologue"}));
  EXPECT_NE(e->world().Find("Prologue")->GetComponent<game::SceneSetup>(), nullptr);
  EXPECT_EQ(e->StateDump()["boot"], "GAME");
}

TEST_F(BootTest, ReturningPlayerStartsAtHome) {
  // Tutorial state 1 is what leads to the home scene; with state 0 the tests below start at the
  // prologue.
  WritePlayerRecord({.tutorialState = 1, .version = "1.1.0"});
  Boot();
  ASSERT_GT(FramesUntilGame(), 0);
  EXPECT_EQ(gw->firstSceneID(), game::SceneID::MainGame);
  EXPECT_EQ(e->world().ContentSceneNames(), (std::vector<std::string>{"MainGame"}));
}

TEST_F(BootTest, OlderRecordIsRelabelledAndSavedOnceKeepingItsValues) {
  // Tutorial state 0 starts at the prologue: the home scene saves for reasons of its own (a first
  // anima, the daily nut count), and only the boot's saves are counted here.
  const game::UserDataInfo old{.coinNum = 1234,
                               .nutsNum = 7,
                               .selectUserAnimaID = 2,
                               .tutorialState = 0,
                               .dailyNutsBonusNum = 3,
                               .lastDailyNutsBonusTicks = 638000000000000000,
                               .version = "1.0.0"};
  WritePlayerRecord(old);
  Boot();
  ASSERT_GT(FramesUntilGame(), 0);
  game::UserDataInfo expected = old;
  expected.version = "1.1.0";
  // Compared as JSON, which covers each field the record writes, so a value lost in the
  // relabelling shows up here.
  EXPECT_EQ(game::ToJson(user->Data), game::ToJson(expected));
  EXPECT_EQ(user->saveCount(), 1);
  // The file now holds the same values under the new label.
  const std::string before = save.Read("Save/cpt_j_user_data.bin");
  // Writes the expected record over the file the boot left, through the same encoding, key and IV.
  // Equal content gives equal bytes, so the file can be checked without decoding it.
  WritePlayerRecord(expected);
  EXPECT_EQ(save.Read("Save/cpt_j_user_data.bin"), before);
}

// The record already carries the label the boot would give it, so there is no reason to save: the
// count stays 0, where the older record above gave 1.
TEST_F(BootTest, CurrentRecordIsNotSaved) {
  WritePlayerRecord({.coinNum = 20, .tutorialState = 0, .version = "1.1.0"});  // the prologue, as above
  Boot();
  ASSERT_GT(FramesUntilGame(), 0);
  EXPECT_EQ(user->Data.coinNum, 20u);
  EXPECT_EQ(user->saveCount(), 0);
}

TEST_F(BootTest, BootSoundListLoadsEachDistinctNameOnce) {
  Boot();
  const std::set<std::string> distinct(GameWorld::BOOT_SE_NAMES.begin(), GameWorld::BOOT_SE_NAMES.end());
  EXPECT_EQ(GameWorld::BOOT_SE_NAMES.size(), 26u);
  // Three of the 26 entries repeat a name, and 26 - 3 = 23.
  EXPECT_EQ(distinct.size(), 23u);
  ASSERT_GT(FramesUntilGame(), 0);
  // The clip count equals the number of distinct names, so a repeated name adds no second clip,
  // and nothing else has loaded a clip by the time GAME is reached.
  EXPECT_EQ(game::SoundManager::GetInstance().audioClips().size(), 23u);
}

TEST_F(BootTest, InputMaskFollowsTheInputSwitchAndPendingScenes) {
  Boot();
  ASSERT_GT(FramesUntilGame(), 0);
  engine::GameObject* mask = e->world().Find("RootInputMask")->FindChild("TopInputMask");
  // The first scene switches input on once it is set up; off again, the mask comes back.
  game::GameUtility::SetInputEnable(false);
  // The switch alone does not touch the mask; the mask follows it in the next frame's step.
  Frame();
  EXPECT_TRUE(mask->activeSelf());
  game::GameUtility::SetInputEnable(true);
  Frame();
  EXPECT_FALSE(mask->activeSelf());
  auto* mgr = e->world().Find("GameWorld")->GetComponent<game::SceneManager>();
  // Input stays switched on from here, so the mask can only come back because of the pending
  // removal.
  mgr->ReserveRemoveScene(game::SceneID::Prologue);
  Frame();  // the world sees the pending removal before the manager's step clears it
  EXPECT_TRUE(mask->activeSelf());
  Frame();
  EXPECT_FALSE(mask->activeSelf());
}

TEST_F(BootTest, MemoryIsReclaimedAtCreationThenEveryTenSeconds) {
  Boot();
  EXPECT_EQ(e->world().reclaimCount(), 1u);
  // One frame short of ten seconds: the count must still be the 1 from creation.
  for (int i = 0; i < 599; ++i) Frame();
  EXPECT_EQ(e->world().reclaimCount(), 1u);
  Frame();  // 600 frames of 1/60 s: ten seconds
  EXPECT_EQ(e->world().reclaimCount(), 2u);
  // A second full interval shows that the wait starts over after a reclaim and does not drift by a
  // frame.
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_EQ(e->world().reclaimCount(), 3u);
}

TEST_F(BootTest, DestroyedWorldObjectStopsTheReclaimLoop) {
  Boot();
  // Five seconds, which is halfway through the first wait, so the loop is pending when its object
  // goes.
  for (int i = 0; i < 300; ++i) Frame();
  e->world().Destroy(e->world().Find("GameWorld"));
  // Twenty more seconds, time enough for two reclaims if the loop were still running. The
  // fixture's gw is no longer valid here.
  for (int i = 0; i < 1200; ++i) Frame();
  EXPECT_EQ(e->world().reclaimCount(), 1u);
}

TEST(BootTrace, DebugLinesNameEveryStageWhenCompiledIn) {
  if (!game::DebugUtility::IsEnabled()) GTEST_SKIP() << "debug traces are compiled out of this build";
  testing_support::TempDir save;
  engine::EngineOptions o;
  o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = save.path()};
  o.virtualClock = true;
  o.logFile.clear();
  // In place before the engine is made, because BUILD_SYSTEM is set as soon as the component is
  // created, ahead of the first frame.
  engine::ScopedLogCapture capture;
  engine::Engine e(o);
  game::RegisterGame(e);
  std::string error;
  ASSERT_TRUE(e.Initialize(&error)) << error;
  // More than twice the 19 frames the boot needs.
  for (int i = 0; i < 40; ++i) e.RunFrame(1.0f / 60.0f);
  for (const char* line :
       {"[GameWorld] BUILD_SYSTEM", "[GameWorld] targetFrameRate:60", "[GameWorld] LOGIN_USER", "[GameWorld] LoadSound\u2026 ",
        "[SceneManager] ReserveAddScene Prologue", "[SceneManager] Finish LoadScene(0) Prologue", "[GameWorld] GAME"}) {
    // Not a fatal check, so one run reports all the lines that are absent.
    EXPECT_TRUE(capture.Contains(line)) << line;
  }
}

TEST(BootData, ABrokenTableStopsTheBootWithTheFileNamed) {
  // The shipped data with one table damaged.
  testing_support::TempDir data;
  // Works on a copy, so the damage stays out of the data the other tests read.
  for (const char* folder : {"scenes", "config", "game_data"}) {
    std::filesystem::copy(std::string(NAPPET_BUILD_DATA_DIR) + "/" + folder, data.path() + "/" + folder,
                          std::filesystem::copy_options::recursive);
  }
  // The text in the file is "bad \z". The error below counts characters from one: b, a, d and the
  // space come first, so the backslash is character 5.
  data.Write("game_data/text_data.xml", "<table name=\"text\"><info id=\"1\" str_id=\"a\" text=\"bad \\z\"/></table>");
  testing_support::TempDir save;
  engine::EngineOptions o;
  o.folders = {.readOnly = data.path(), .writable = save.path()};
  o.virtualClock = true;
  o.logFile.clear();
  engine::ScopedLogCapture log;
  engine::Engine e(o);
  game::RegisterGame(e);
  std::string error;
  // Initialize still succeeds, since the tables are read later, in the boot's BUILD_GDS stage.
  ASSERT_TRUE(e.Initialize(&error)) << error;
  for (int i = 0; i < 40; ++i) e.RunFrame(1.0f / 60.0f);
  // The boot stays in the stage that failed while the frames go on, and asks the engine to quit
  // with status 1.
  EXPECT_EQ(e.StateDump()["boot"], "BUILD_GDS");
  EXPECT_TRUE(e.isQuitRequested());
  EXPECT_EQ(e.quitStatus(), 1);
  EXPECT_NE(e.quitReason().find("game_data/text_data.xml: text \"a\" (id 1): character 5: \\z is not a known escape"),
            std::string::npos)
      << e.quitReason();
  EXPECT_TRUE(log.Contains("the game data cannot be read"));
}
