// SoundManager and MusicPlayer on the headless sound backend, which keeps sound time: a clip
// "plays" for its length of game time. The frame step below runs an engine frame and then the
// sound manager's per-frame step, as the world does.
#include "game/sound/sound_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/boot/game_world.h"
#include "game/game_module.h"
#include "platform/headless/headless_audio.h"
#include "support/test_world.h"
#include "support/wav.h"

using game::MusicPlayer;
using game::SoundManager;

namespace {

// Frames of 1/32 s: fades of 0.5 s end exactly on a frame.
constexpr float DT = 1.0f / 32.0f;
// Whole lines are compared with this prefix, and the effect's name follows the colon without a
// space.
constexpr const char* NOT_LOADED = "[SoundManager] ロードされていないSEが再生されました Name :";

// The lengths matter to the tests: an effect lasts 8 frames of DT, main1 16 frames, and main2 and
// shop 64, long enough to outlast the 0.5 s fades. A name repeated in the boot list just writes
// the same path again.
testing_support::Files SoundFiles() {
  testing_support::Files files;
  for (const char* name : game::GameWorld::BOOT_SE_NAMES)
    files[std::string("Sound/SE/") + name + ".wav"] = testing_support::SilentWav(0.25);
  // The file exists but cannot be decoded, a different failure from a name with no file.
  files["Sound/SE/broken.wav"] = "not a sound";
  // The player record, so that the whole state dump can be read.
  files["scenes/World.json"] = R"({"objects": [{"name": "UserData", "components": [{"type": "UserData"}]}]})";
  files["Sound/BGM/main1.wav"] = testing_support::SilentWav(0.5);
  files["Sound/BGM/main2.wav"] = testing_support::SilentWav(2.0);
  files["Sound/BGM/shop.wav"] = testing_support::SilentWav(2.0);
  return files;
}

// Log lines with their level.
class LogLines {
 public:
  // The sink holds a pointer to this object, hence the deleted copies and the ClearSink in the
  // destructor. Lines logged before construction are not collected, so a test creates it right
  // before the calls it wants to observe.
  LogLines() {
    engine::Log::SetSink(
        [this](engine::LogLevel _level, std::string_view _line) { lines.emplace_back(_level, std::string(_line)); },
        /*_quiet=*/true);
  }
  ~LogLines() { engine::Log::ClearSink(); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  std::vector<std::pair<engine::LogLevel, std::string>> lines;
};

// Runs the sound manager on an engine whose backend records what was played. The tests drive time
// through Step and compare the manager's state with what the backend or the audio sources report.
class SoundTest : public ::testing::Test {
 protected:
  SoundTest()
      : te(SoundFiles(), [this](engine::Engine& _e) {
          // The engine takes ownership of the backend; the raw pointer kept here is valid for as
          // long as te lives.
          auto backend = std::make_unique<platform::headless::HeadlessAudio>();
          audio = backend.get();
          _e.SetAudioBackend(std::move(backend));
          game::RegisterGame(_e);
        }) {}

  // Checked here and not in the constructor, because a fatal assertion returns from its function
  // and cannot be used in a constructor.
  void SetUp() override { ASSERT_TRUE(te.initialized()) << te.initError(); }

  // The order matters: a load that finishes in the engine frame is seen by the Update after it, so
  // a single Step is enough to make a requested effect playable.
  void Step(int _frames = 1) {
    for (int i = 0; i < _frames; ++i) {
      te.engine().RunFrame(DT);
      SoundManager::Update(DT);
    }
  }

  // Initialize and load the boot list, then let the loads finish.
  void Boot() {
    ASSERT_TRUE(SoundManager::Initialize());
    for (const char* name : game::GameWorld::BOOT_SE_NAMES) ASSERT_TRUE(SoundManager::LoadSE(name));
    Step();
    ASSERT_FALSE(SoundManager::IsLoading());
  }

  // Counts over the backend's whole history, so a restarted piece counts again. Paths are given
  // without the file extension.
  [[nodiscard]] size_t StartsOf(const std::string& _path) const {
    size_t n = 0;
    for (const auto& r : audio->played()) n += r.path == _path ? 1 : 0;
    return n;
  }

  [[nodiscard]] static float OutputVolume(const MusicPlayer* _p) { return _p->audioSource()->volume(); }

  // Must stay declared before te. The setup function runs while te is being constructed and
  // assigns this pointer; declared after te, the nullptr initializer would run later and wipe it
  // out.
  platform::headless::HeadlessAudio* audio = nullptr;
  testing_support::TestEngine te;
  [[nodiscard]] SoundManager& Sound() const { return SoundManager::GetInstance(); }
};

}  // namespace

TEST_F(SoundTest, BootListRegistersEachDistinctEffectOnceAndPlaysOnlyAfterTheStepSawTheLoad) {
  ASSERT_TRUE(SoundManager::Initialize());
  for (const char* name : game::GameWorld::BOOT_SE_NAMES) EXPECT_TRUE(SoundManager::LoadSE(name));
  // The boot list holds 26 names, three of them repeats, so 23 clips and 23 requests remain. A
  // change to the list changes these numbers.
  EXPECT_EQ(Sound().audioClips().size(), 23u);
  EXPECT_EQ(Sound().requestCount(), 23u);  // the three repeats started no load
  EXPECT_EQ(te.engine().audio().pendingLoadCount(), 23u);
  EXPECT_TRUE(SoundManager::IsLoading());

  LogLines log;
  // Right after LoadSE, and after the frame in which the loads finished but before the sound
  // step saw it: an error, and nothing plays.
  EXPECT_FALSE(SoundManager::PlaySE("enter"));
  // The engine frame runs here without the sound step, to reach the moment when the engine has no
  // load pending but the manager still reports loading.
  te.engine().RunFrame(DT);
  EXPECT_TRUE(te.engine().audio().pendingLoadCount() == 0 && SoundManager::IsLoading());
  EXPECT_FALSE(SoundManager::PlaySE("enter"));
  ASSERT_EQ(log.lines.size(), 2u);
  for (const auto& [level, line] : log.lines) {
    EXPECT_EQ(level, engine::LogLevel::ERROR);
    EXPECT_EQ(line, std::string(NOT_LOADED) + "enter");
  }
  EXPECT_EQ(StartsOf("Sound/SE/enter"), 0u);

  SoundManager::Update(DT);
  EXPECT_FALSE(SoundManager::IsLoading());
  EXPECT_TRUE(SoundManager::PlaySE("enter"));
  EXPECT_EQ(StartsOf("Sound/SE/enter"), 1u);
  // Still the two lines from the failed calls: a successful play logs nothing.
  EXPECT_EQ(log.lines.size(), 2u);
  // A second load of a loaded name changes nothing.
  EXPECT_TRUE(SoundManager::LoadSE("enter"));
  EXPECT_FALSE(SoundManager::IsLoading());
}

TEST_F(SoundTest, EffectsThatCannotPlayGiveTheErrorLineAndFalse) {
  Boot();
  SoundManager::LoadSE("broken");  // a file that is no sound
  SoundManager::LoadSE("absent");  // no file at all
  Step();
  for (const char* name : {"broken", "absent", "never_loaded"}) {
    SCOPED_TRACE(name);
    // Created after the loads and anew for each name, so the count of one line covers the failed
    // play alone and not messages from loading.
    LogLines log;
    EXPECT_FALSE(SoundManager::PlaySE(name));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].first, engine::LogLevel::ERROR);
    EXPECT_EQ(log.lines[0].second, NOT_LOADED + std::string(name));
  }
  EXPECT_EQ(Sound().audioClips().count("broken"), 1u);  // known, but empty for good
  EXPECT_TRUE(audio->played().empty());
}

TEST_F(SoundTest, EffectsOverlapOnOneOutputAndTheirVolumeChangesAtOnce) {
  SoundManager::SetVolumeSE(0.5f);  // before Initialize: the output starts at it
  Boot();
  const engine::AudioOutputId out = Sound().audioSource()->outputId();
  EXPECT_TRUE(SoundManager::PlaySE("win_open"));
  EXPECT_TRUE(SoundManager::PlaySE("enter"));
  // Both effects sound at once on the manager's single output, which is why one volume change
  // reaches both.
  EXPECT_EQ(audio->oneShotCount(out), 2u);
  EXPECT_FLOAT_EQ(audio->volume(out), 0.5f);
  EXPECT_EQ(te.engine().StateDump()["sound"]["se"], (std::vector<std::string>{"win_open", "enter"}));

  SoundManager::SetVolumeSE(0.0f);  // silences what sounds, without waiting for a frame
  EXPECT_FLOAT_EQ(audio->volume(out), 0.0f);
  EXPECT_EQ(audio->oneShotCount(out), 2u);
  Step();
  // The dump lists the effects started since the last step, not those still sounding: one frame
  // has passed of the 8 that each lasts.
  EXPECT_EQ(te.engine().StateDump()["sound"]["se"], std::vector<std::string>{});
  // Eight frames of 1/32 s are 0.25 s, the full length of an effect, so both have ended whatever
  // the frame above contributed.
  Step(8);  // each plays to its end (0.25 s)
  EXPECT_EQ(audio->oneShotCount(out), 0u);
  EXPECT_FLOAT_EQ(SoundManager::GetVolumeSE(), 0.0f);
}

TEST_F(SoundTest, SecondInitializeIsReportedAndMakesNoSecondObject) {
  ASSERT_TRUE(SoundManager::Initialize());
  LogLines log;
  EXPECT_TRUE(SoundManager::Initialize());
  ASSERT_EQ(log.lines.size(), 1u);
  // The second call still returns true; the logged assertion is the sole sign that it was one too
  // many.
  EXPECT_NE(log.lines[0].second.find("assertion failed"), std::string::npos);
  size_t objects = 0;
  for (const auto& root : te.world().worldScene().roots()) objects += root->name() == "SoundManager" ? 1 : 0;
  EXPECT_EQ(objects, 1u);
}

TEST_F(SoundTest, PlayingTheSameMusicTwiceWithoutFadesSwapsInOneStep) {
  Boot();
  SoundManager::SetVolumeBGM(0.8f);
  SoundManager::PlayBGM("main1", 0.0f, 0.0f);
  Step();
  MusicPlayer* first = Sound().currentMusicPlayer();
  ASSERT_TRUE(first->audioSource() && first->audioSource()->isPlaying());

  // The name is already playing, yet a new player is made and the old one moves to the fading-out
  // place. Both changes are visible before any step has run.
  SoundManager::PlayBGM("main1", 0.0f, 0.0f);
  MusicPlayer* second = Sound().currentMusicPlayer();
  ASSERT_NE(first, second);
  EXPECT_EQ(Sound().fadeOutMusicPlayer(), first);
  Step();
  // A fade of zero length is completed by the next step, not inside PlayBGM, so the volumes and
  // states are checked after it.
  EXPECT_TRUE(first->IsStateNone());
  EXPECT_FLOAT_EQ(OutputVolume(first), 0.0f);
  EXPECT_FALSE(first->audioSource()->isPlaying());  // stopped, its object kept until the next change
  EXPECT_TRUE(second->IsStatePlay());
  EXPECT_TRUE(second->audioSource()->isPlaying());
  EXPECT_FLOAT_EQ(OutputVolume(second), 0.8f);
  EXPECT_TRUE(SoundManager::IsPlayBGM("main1"));
}

TEST_F(SoundTest, FadesFollowFrameTime) {
  struct Case {
    const char* what;
    bool changeMusic;  // PlayBGM of another piece, else StopBGM alone
  };
  for (const Case& c : {Case{"stop alone", false}, Case{"change of music", true}}) {
    SCOPED_TRACE(c.what);
    // A fresh sound manager each time: drop the old one and its objects.
    SoundManager::Reset();
    // The objects are gathered first and destroyed afterwards, so the walk over the roots does not
    // depend on when Destroy takes an object out. UserData belongs to the scene and is kept for
    // the state dump.
    std::vector<engine::GameObject*> soundObjects;
    for (const auto& root : te.world().worldScene().roots()) {
      if (root->name() != "UserData") soundObjects.push_back(root.get());
    }
    for (engine::GameObject* obj : soundObjects) te.world().Destroy(obj);
    Boot();
    SoundManager::PlayBGM("main2", 0.0f, 0.0f);
    Step();
    MusicPlayer* old = Sound().currentMusicPlayer();
    if (c.changeMusic)
      SoundManager::PlayBGM("shop", 0.5f, 0.5f);
    else
      SoundManager::StopBGM(0.5f);
    MusicPlayer* now = Sound().currentMusicPlayer();
    // The old piece stops counting as playing at the call itself, although it can be heard until
    // its fade ends.
    EXPECT_FALSE(SoundManager::IsPlayBGM("main2"));
    EXPECT_EQ(SoundManager::IsPlayBGM("shop"), c.changeMusic);

    for (int frame = 1; frame <= 16; ++frame) {  // 16 frames of 1/32 s: 0.5 s
      Step();
      // After frame 4 the progress is 4/16 = 0.25, so the old piece is at 0.75 and the new one at
      // 0.25. The old player stays in the stop state through frame 15 and reaches none on frame
      // 16.
      const float progress = static_cast<float>(frame) / 16.0f;
      EXPECT_NEAR(OutputVolume(old), 1.0f - progress, 1e-5f) << "frame " << frame;
      EXPECT_EQ(old->IsStateStop(), frame < 16) << "frame " << frame;
      if (c.changeMusic) {
        EXPECT_NEAR(OutputVolume(now), progress, 1e-5f) << "frame " << frame;
      }
    }
    EXPECT_TRUE(old->IsStateNone());
    EXPECT_FALSE(old->audioSource()->isPlaying());
    if (c.changeMusic) {
      // Four frames past the end of the fade, an uncapped volume would have reached 20/16 = 1.25.
      Step(4);
      EXPECT_FLOAT_EQ(OutputVolume(now), 1.0f);  // capped at the target
      EXPECT_TRUE(now->audioSource()->isPlaying());
    }
  }
}

TEST_F(SoundTest, AThirdChangeDropsThePieceStillFadingOut) {
  Boot();
  SoundManager::PlayBGM("main1", 0.0f, 1.0f);
  Step();
  MusicPlayer* first = Sound().currentMusicPlayer();
  SoundManager::PlayBGM("main2", 1.0f, 1.0f);
  Step();
  // One step into a fade of 1 s, main1 is still sounding when the third piece is requested.
  ASSERT_TRUE(first->IsStateStop());
  // A weak reference, since the object is expected to be destroyed; it then tests as false where a
  // raw pointer would dangle.
  engine::Weak<engine::GameObject> firstObject = first->gameObject();
  // There is one place for a piece fading out. main2 takes it here, so main1 is dropped in the
  // middle of its fade.
  SoundManager::PlayBGM("shop", 1.0f, 1.0f);
  Step();
  EXPECT_FALSE(firstObject);
  size_t players = 0;
  for (const auto& root : te.world().worldScene().roots()) players += root->name() == "MusicPlayer" ? 1 : 0;
  EXPECT_EQ(players, 2u);
  EXPECT_EQ(audio->outputCount(), 3u);  // the effects' output and two pieces
}

TEST_F(SoundTest, MusicVolumeReachesThePieceInTheNextStep) {
  Boot();
  SoundManager::PlayBGM("main2", 0.0f, 0.0f);
  Step();
  MusicPlayer* player = Sound().currentMusicPlayer();
  SoundManager::SetVolumeBGM(0.0f);
  // The setter leaves the output alone and the following Update applies the new volume, unlike
  // SetVolumeSE, which acts at once.
  EXPECT_FLOAT_EQ(OutputVolume(player), 1.0f);
  Step();
  EXPECT_FLOAT_EQ(OutputVolume(player), 0.0f);
  EXPECT_TRUE(player->IsStatePlay());  // silent, not stopped
  EXPECT_FLOAT_EQ(te.engine().StateDump()["sound"]["bgmVolume"].get<float>(), 0.0f);
}

TEST_F(SoundTest, PauseStopsTheMusicAndResumeStartsItFromTheBeginning) {
  Boot();
  SoundManager::PlayBGM("main2", 0.0f, 0.0f);  // 2 s long
  Step(32);                                    // 1 s in
  SoundManager::PauseBGM();
  MusicPlayer* player = Sound().currentMusicPlayer();
  EXPECT_TRUE(player->IsStatePause());
  EXPECT_FALSE(player->audioSource()->isPlaying());
  Step(32);
  EXPECT_FALSE(player->audioSource()->isPlaying());
  // A paused piece still counts as the current one.
  EXPECT_TRUE(SoundManager::IsPlayBGM("main2"));

  SoundManager::ResumeBGM();
  Step();
  // One start from PlayBGM and one from resuming: the piece is played anew and not continued from
  // where it stood.
  EXPECT_EQ(StartsOf("Sound/BGM/main2"), 2u);
  // Held, it would end 1 s after resuming; started over it plays the whole 2 s.
  Step(48);
  // With the step above, 49 frames or about 1.53 s have passed since resuming. That is beyond the
  // 1 s a held piece would have had left and short of the full 2 s, so the check tells the two
  // apart.
  EXPECT_TRUE(player->audioSource()->isPlaying());
}

TEST_F(SoundTest, MissingMusicWarnsAndStillCountsAsCurrent) {
  Boot();
  LogLines log;
  SoundManager::PlayBGM("nothing_here", 0.0f, 0.0f);
  // The warning comes from the PlayBGM call. The same count at the end of the test shows that
  // later steps, the pause and the stop do not repeat it.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].first, engine::LogLevel::WARNING);
  EXPECT_EQ(log.lines[0].second, "Sound is not found : Sound/BGM/nothing_here");
  Step(3);
  EXPECT_TRUE(SoundManager::IsPlayBGM("nothing_here"));
  // A player exists without a source or a scene object, so code that reaches for audioSource() has
  // to expect null here.
  EXPECT_EQ(Sound().currentMusicPlayer()->audioSource(), nullptr);
  EXPECT_EQ(te.world().Find("MusicPlayer"), nullptr);
  EXPECT_EQ(te.engine().StateDump()["sound"]["bgm"], "nothing_here");
  SoundManager::PauseBGM();  // nothing to pause: nothing happens
  SoundManager::StopBGM(0.0f);
  EXPECT_TRUE(Sound().currentMusicPlayer()->IsStateNone());
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(SoundTest, APieceThatReachesItsEndStartsAgainInTheNextStep) {
  Boot();
  SoundManager::PlayBGM("main1", 0.0f, 0.0f);  // 0.5 s: 16 frames
  Step();
  EXPECT_EQ(StartsOf("Sound/BGM/main1"), 1u);
  // 1 + 15 steps make 16 frames, the length of main1, and it has still started once. The 17th step
  // starts it again, and 16 more bring the third start.
  Step(15);
  EXPECT_EQ(StartsOf("Sound/BGM/main1"), 1u);
  Step();
  EXPECT_EQ(StartsOf("Sound/BGM/main1"), 2u);
  EXPECT_TRUE(Sound().currentMusicPlayer()->audioSource()->isPlaying());
  Step(16);
  EXPECT_EQ(StartsOf("Sound/BGM/main1"), 3u);
  // Stopped, it does not come back.
  SoundManager::StopBGM(0.0f);
  // 40 frames are 1.25 s, more than twice the length of main1, so a restart after the stop would
  // have shown.
  Step(40);
  EXPECT_EQ(StartsOf("Sound/BGM/main1"), 3u);
  EXPECT_EQ(te.engine().StateDump()["sound"]["bgm"], "");
}

TEST_F(SoundTest, PauseAndResumeWithoutMusicAreReportedErrors) {
  LogLines log;
  // Boot is not called here: both calls have to cope with no music, and log one error each.
  SoundManager::PauseBGM();
  SoundManager::ResumeBGM();
  ASSERT_EQ(log.lines.size(), 2u);
  for (const auto& [level, line] : log.lines) EXPECT_EQ(level, engine::LogLevel::ERROR);
}

// Uses the build's own sound files in place of the silent ones, so it catches a name in the code
// that has no usable file. It builds its engine by hand, as the fixture would supply its own
// files.
TEST(SoundData, EveryBootEffectAndEveryPieceOfTheBuildLoads) {
  testing_support::TempDir save;
  engine::EngineOptions o;
  o.folders = {.readOnly = NAPPET_BUILD_DATA_DIR, .writable = save.path()};
  o.virtualClock = true;
  o.logFile.clear();
  engine::Engine e(o);
  e.SetAudioBackend(std::make_unique<platform::headless::HeadlessAudio>());
  game::RegisterGame(e);
  std::string error;
  ASSERT_TRUE(e.Initialize(&error)) << error;
  ASSERT_TRUE(SoundManager::Initialize());
  for (const char* name : game::GameWorld::BOOT_SE_NAMES) SoundManager::LoadSE(name);
  e.RunFrame(DT);
  // The clips are filled in by this step. Without it the checks below would find them empty even
  // though the frame before had finished the loads.
  SoundManager::Update(DT);
  for (const auto& [name, info] : SoundManager::GetInstance().audioClips()) {
    // Fatal, because the lines after it dereference the clip.
    ASSERT_TRUE(info.Clip) << name;
    EXPECT_GT(info.Clip->length(), 0.0) << name;
    EXPECT_LT(info.Clip->length(), 2.5) << name;
  }
  // The music is loaded straight from the engine, since PlayBGM would only warn about a missing
  // piece, while LoadClip gives the reason in error.
  for (const char* name : {"main1", "main2", "main3", "evolution", "prologue", "credit", "shop"}) {
    const engine::AudioClipPtr clip = e.audio().LoadClip(std::string("Sound/BGM/") + name, &error);
    ASSERT_TRUE(clip) << name << ": " << error;
    EXPECT_GE(clip->length(), 30.0) << name;
  }
}
