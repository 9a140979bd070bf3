/*
 * Drives the home scene's option panel through its button and switch handlers and checks what the
 * player would see, hear and find saved. Each test stores settings and opens the panel on top of
 * them, since the panel takes its working values from what is stored. Presses then change the
 * working steps and switches, which show at once in the labels and the sound volumes, while the
 * settings file changes only on saving. The volumes and the record of played sounds are reached
 * statically, not through the panel, so opening a panel sets both to a known start.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "engine/ui.h"
#include "engine/world.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_setting_data.h"
#include "game/sound/sound_manager.h"
#include "game/story/option_menu.h"
#include "sleep/home_scene.h"

using game::OptionMenu;
using game::SoundManager;
using testing_support::HomeScene;

namespace {

// Reads in binary so that two readings can be compared byte for byte. A file that can't be opened
// gives an empty string, not an error.
std::string ReadFile(const std::string& _path) {
  std::ifstream in(_path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The home scene with its option panel open, over the settings the test stores first.
class OptionPanel {
 public:
  // The settings must be stored before the option button is pressed, or the panel would open on
  // the old ones. Tests have to assert the result: on failure the menu pointer may still be null,
  // and the accessors below use it unchecked.
  bool Open(game::UserSettingDataInfo _saved = {}) {
    if (!m_home.Enter(30, 4)) return false;
    game::UserSettingData* settings = game::GameDataUtility::GetUserSettingData();
    settings->Data = _saved;
    if (!settings->Save()) return false;
    // The settings were replaced behind the sound manager's back, so the volumes are brought in
    // line by hand; a switch that is off gives 0 whatever its step.
    SoundManager::SetVolumeBGM(OptionMenu::LevelToVolume(_saved.isBGMEnable, _saved.bgmVolumeLevel));
    SoundManager::SetVolumeSE(OptionMenu::LevelToVolume(_saved.isSEEnable, _saved.seVolumeLevel));
    m_home.mainGame()->OnOptionButton();
    m_home.world().Frames(1);
    engine::GameObject* panel = m_home.Under("MainUICanvas", "RootOption");
    m_menu = panel ? panel->GetComponent<OptionMenu>() : nullptr;
    // Sounds made while entering and opening are dropped, so every count starts from the open
    // panel.
    sound_calls::Clear();
    return m_menu && panel->activeSelf();
  }
  OptionMenu& menu() { return *m_menu; }
  HomeScene& home() { return m_home; }
  std::string bgmText() { return m_menu->m_BGMVolumeLevelText->text(); }
  std::string seText() { return m_menu->m_SEVolumeLevelText->text(); }
  bool isOpen() { return m_menu->gameObject().activeSelf(); }
  // Counts only the sound of steps and switches; the save and credits buttons play "enter", which
  // is not included.
  static size_t Clicks() {
    size_t n = 0;
    for (const auto& call : sound_calls::Of("PlaySE")) n += call.name == "subenter" ? 1 : 0;
    return n;
  }
  static std::string SettingsFile() { return ReadFile(game::GameDataUtility::GetUserSettingData()->GetFullPath()); }

 private:
  HomeScene m_home;
  OptionMenu* m_menu = nullptr;
};

}  // namespace

TEST(OptionMenu, OpensWithTheSavedStepsAndSwitches) {
  // The two steps differ and so do the switches, so mixing up music and effects would show.
  OptionPanel panel;
  ASSERT_TRUE(panel.Open({.bgmVolumeLevel = 3, .seVolumeLevel = 7, .isBGMEnable = false, .isSEEnable = true}));
  EXPECT_EQ(panel.menu().m_bgmVolumeLevel, 3);
  EXPECT_EQ(panel.menu().m_seVolumeLevel, 7);
  EXPECT_EQ(panel.bgmText(), "3");
  EXPECT_EQ(panel.seText(), "7");
  EXPECT_FALSE(panel.menu().IsBGMEnable());
  EXPECT_TRUE(panel.menu().IsSEEnable());
  // Putting the switches back is not the player's change: no click.
  EXPECT_EQ(OptionPanel::Clicks(), 0u);
}

// A hand-edited settings file may hold any number; the panel shows the nearest step it has.
TEST(OptionMenu, StoredStepsOutsideTheRangeAreShownWithinIt) {
  OptionPanel panel;
  ASSERT_TRUE(panel.Open({.bgmVolumeLevel = 15, .seVolumeLevel = -3}));
  EXPECT_EQ(panel.bgmText(), "10");
  EXPECT_EQ(panel.seText(), "0");
  // The step up starts from the 10 shown, already the limit, so it stays silent.
  panel.menu().OnBGMVolumeUp();
  EXPECT_EQ(OptionPanel::Clicks(), 0u);
}

// The steps never leave 0 to 10; a button at its limit does nothing, no click, no change.
TEST(OptionMenu, VolumeStepsStayWithinTheirLimits) {
  struct Case {
    int32_t start;
    int32_t change;
    int32_t level;
    size_t clicks;
  };
  // A change clicks once however large it is: 8 + 5 stops at 10 and 2 - 7 at 0, each with one
  // click. The last case adds the largest int32_t to 10, a sum that does not fit the type, and
  // must still stay at 10 silently.
  const Case cases[] = {
      {5, 1, 6, 1},  {5, -1, 4, 1}, {9, 1, 10, 1}, {1, -1, 0, 1},           {10, 1, 10, 0},
      {0, -1, 0, 0}, {8, 5, 10, 1}, {2, -7, 0, 1}, {10, 2147483647, 10, 0},
  };
  for (const bool music : {true, false}) {
    for (const Case& c : cases) {
      OptionPanel panel;
      ASSERT_TRUE(panel.Open({.bgmVolumeLevel = c.start, .seVolumeLevel = c.start}));
      // Kept for the cases at a limit, where the volume must be left as it was.
      const float before = music ? SoundManager::GetVolumeBGM() : SoundManager::GetVolumeSE();
      if (music)
        panel.menu().OnChangeBGMVolumeLevel(c.change);
      else
        panel.menu().OnChangeSEVolumeLevel(c.change);
      const int32_t level = music ? panel.menu().m_bgmVolumeLevel : panel.menu().m_seVolumeLevel;
      const float volume = music ? SoundManager::GetVolumeBGM() : SoundManager::GetVolumeSE();
      const std::string what =
          std::string(music ? "music " : "effects ") + std::to_string(c.start) + " " + std::to_string(c.change);
      EXPECT_EQ(level, c.level) << what;
      EXPECT_EQ(music ? panel.bgmText() : panel.seText(), std::to_string(c.level)) << what;
      EXPECT_EQ(OptionPanel::Clicks(), c.clicks) << what;
      if (c.clicks == 0)
        EXPECT_FLOAT_EQ(volume, before) << what;
      else
        EXPECT_FLOAT_EQ(volume, static_cast<float>(c.level) / 10.0f) << what;
    }
  }
}

// Music off, a step up from 5: the panel shows 6, the music stays silent, the click plays;
// switching the music on then plays it at 0.6. The effects switch works alike.
TEST(OptionMenu, AStepChangedWhileSwitchedOffIsHeardOnceSwitchedOn) {
  OptionPanel panel;
  ASSERT_TRUE(panel.Open({.bgmVolumeLevel = 5, .seVolumeLevel = 5, .isBGMEnable = false, .isSEEnable = false}));
  ASSERT_EQ(SoundManager::GetVolumeBGM(), 0.0f);
  panel.menu().OnBGMVolumeUp();
  panel.menu().OnSEVolumeUp();
  EXPECT_EQ(panel.bgmText(), "6");
  EXPECT_EQ(SoundManager::GetVolumeBGM(), 0.0f);
  EXPECT_EQ(SoundManager::GetVolumeSE(), 0.0f);
  EXPECT_EQ(OptionPanel::Clicks(), 2u);
  panel.menu().m_BGMToggle->SetIsOn(true);  // through the switch's own handler
  EXPECT_FLOAT_EQ(SoundManager::GetVolumeBGM(), 0.6f);
  panel.menu().m_SEToggle->SetIsOn(true);
  EXPECT_FLOAT_EQ(SoundManager::GetVolumeSE(), 0.6f);
  // Two clicks from the steps and two from the switches.
  EXPECT_EQ(OptionPanel::Clicks(), 4u);
  panel.menu().m_BGMToggle->SetIsOn(false);
  EXPECT_EQ(SoundManager::GetVolumeBGM(), 0.0f);
}

TEST(OptionMenu, SaveWritesTheWorkingValuesAndCloses) {
  OptionPanel panel;
  ASSERT_TRUE(panel.Open());
  panel.menu().OnBGMVolumeDown();
  panel.menu().OnBGMVolumeDown();
  panel.menu().OnSEVolumeUp();
  panel.menu().m_SEToggle->SetIsOn(false);
  // Drops the clicks of the changes above, so that the save button's own sound must be the only
  // one left.
  sound_calls::Clear();
  panel.menu().OnSaveButton();
  EXPECT_FALSE(panel.isOpen());
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "enter"}}));
  // With exceptions off, a missing or broken file gives a discarded value and a failed comparison,
  // not a throw. The expected 6 and 9, after two steps down and one up, mean both default steps
  // are 8.
  const nlohmann::json file = nlohmann::json::parse(OptionPanel::SettingsFile(), nullptr, false);
  EXPECT_EQ(file, nlohmann::json::parse(R"({"bgmVolumeLevel":6,"seVolumeLevel":9,"isBGMEnable":true,"isSEEnable":false})"));
  EXPECT_FLOAT_EQ(SoundManager::GetVolumeBGM(), 0.6f);
  EXPECT_EQ(SoundManager::GetVolumeSE(), 0.0f);
}

// Cancel (and the home scene's close) bring the saved values back, heard at once, and leave
// the settings file as it was.
TEST(OptionMenu, CancelRestoresTheSavedValues) {
  for (const bool viaHome : {false, true}) {
    OptionPanel panel;
    ASSERT_TRUE(panel.Open({.bgmVolumeLevel = 4, .seVolumeLevel = 6, .isBGMEnable = true, .isSEEnable = true}));
    const std::string before = OptionPanel::SettingsFile();
    // Two failed readings would both be empty and compare equal below, so the file must have
    // content.
    ASSERT_FALSE(before.empty());
    panel.menu().OnBGMVolumeUp();
    panel.menu().OnSEVolumeDown();
    // Silences the music, so the 0.4 expected below needs both the switch and the step restored.
    panel.menu().m_BGMToggle->SetIsOn(false);
    if (viaHome)
      panel.home().mainGame()->OnOptionCloseButton();
    else
      panel.menu().OnCancelButton();
    EXPECT_FALSE(panel.isOpen());
    // Closing only deactivates the panel, so its values can still be read.
    EXPECT_EQ(panel.menu().m_bgmVolumeLevel, 4);
    EXPECT_EQ(panel.menu().m_seVolumeLevel, 6);
    EXPECT_TRUE(panel.menu().IsBGMEnable());
    EXPECT_EQ(panel.bgmText(), "4");
    EXPECT_FLOAT_EQ(SoundManager::GetVolumeBGM(), 0.4f);
    EXPECT_FLOAT_EQ(SoundManager::GetVolumeSE(), 0.6f);
    EXPECT_EQ(OptionPanel::SettingsFile(), before);
  }
}

// The credits button drops unsaved changes before the scene changes, then the home scene
// hands over to the credits.
TEST(OptionMenu, TheCreditsButtonDropsChangesAndOpensTheCredits) {
  OptionPanel panel;
  ASSERT_TRUE(panel.Open({.bgmVolumeLevel = 4, .seVolumeLevel = 6}));
  const std::string before = OptionPanel::SettingsFile();
  panel.menu().OnBGMVolumeUp();
  panel.menu().OnSEVolumeUp();
  sound_calls::Clear();
  panel.menu().OnCreditButton();
  // No frame has run since the press, so the button itself must restore the values, not the later
  // scene change.
  EXPECT_EQ(panel.menu().m_bgmVolumeLevel, 4);
  EXPECT_EQ(panel.menu().m_seVolumeLevel, 6);
  EXPECT_FLOAT_EQ(SoundManager::GetVolumeBGM(), 0.4f);
  EXPECT_FLOAT_EQ(SoundManager::GetVolumeSE(), 0.6f);
  EXPECT_EQ(sound_calls::Of("PlaySE"), (std::vector<sound_calls::Call>{{.op = "PlaySE", .name = "enter"}}));
  EXPECT_NE(panel.home().Find("OptionInputMask"), nullptr);
  EXPECT_TRUE(panel.menu().isChangingScene());
  // A second press while the change runs starts nothing more.
  panel.menu().OnCreditButton();
  panel.menu().OnSaveButton();
  EXPECT_EQ(OptionPanel::SettingsFile(), before);
  auto& w = panel.home().world();
  // Once this wait ends the home scene has gone, and the panel with it, so only the file and the
  // world are read from here on.
  ASSERT_TRUE(w.FramesUntil([&] { return w.world().ContentSceneNames() == std::vector<std::string>{"Credit"}; }, 300));
  EXPECT_EQ(OptionPanel::SettingsFile(), before);
  EXPECT_EQ(w.world().Find("AnimaObj"), nullptr);
}
