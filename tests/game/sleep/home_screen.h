// The home screen's controls of the sleep in the shipped world after its boot: slider, timer, nut
// toggle and bonus button, counters, experience bar and score window. By default they are the
// shipped home scene's, entered for a player past every first-time help whose box holds one anima
// of species 30. The tests of the experience bar and of the nut button's loads and day stamp still
// use a copy of those controls alone (HOME_LAYOUT): they drive the controls frame by frame, which
// the home scene's own controller would take over.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/ui.h"
#include "engine/world.h"
#include "game/anima/base_anima.h"
#include "game/core/game_def.h"
#include "game/presentation/simple_anime.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_data.h"
#include "game/scenes/game_utility.h"
#include "game/sleep/main_game.h"
#include "scenes/shipped_world.h"
#include "scenes/sound_calls.h"

namespace testing_support {

// The controls alone, laid out as the home scene names them, every field and handler set through
// the layout as a scene sets them.
inline constexpr const char* HOME_LAYOUT = R"({"objects": [
  {"name": "MainGame", "children": [{"name": "RootTempObj"}]},
  {"name": "MainUICanvas", "stretch": true, "children": [
    {"name": "HeaderUI", "children": [
      {"name": "UserCoin", "size": [200, 40], "components": [
        {"type": "Text"}, {"type": "UserCoin", "ANIME_DELTA_TIME": 1, "m_CoinText": "MainUICanvas/HeaderUI/UserCoin"}]},
      {"name": "UserNuts", "size": [200, 40], "components": [
        {"type": "Text"}, {"type": "UserNuts", "m_NutsNumText": "MainUICanvas/HeaderUI/UserNuts"}]}]},
    {"name": "ExpLvUI", "children": [{"name": "SimpleAnime", "children": [
      {"name": "ExpBar", "size": [400, 20], "components": [
        {"type": "ExpSlider", "EXP_CHASE_SPD": 3, "m_RefAddBonusBarImage": "MainUICanvas/ExpLvUI/SimpleAnime/ExpBar/AddBonusBar"}],
       "children": [
        {"name": "AddBonusBar", "stretch": true, "components": [{"type": "Image", "filled": true, "color": "#FFB3D1"}]},
        {"name": "AddBarBack", "stretch": true, "components": [{"type": "Image", "filled": true, "color": "#B5EBD3"}]},
        {"name": "ExpBar", "stretch": true, "components": [{"type": "Image", "filled": true, "color": "#6FD3A8"}]}]}]}]},
    {"name": "TimerUI", "pos": [0, 200], "children": [
      {"name": "Timer", "size": [300, 70], "components": [{"type": "TimeCounter"}, {"type": "Text", "fontSize": 56}, {"type": "TimerText"}]}]},
    {"name": "SliderTimeLimit", "pos": [0, 320], "size": [600, 40], "components": [
      {"type": "Image"},
      {"type": "Slider", "minValue": 0, "maxValue": 24, "wholeNumbers": true,
       "onValueChanged": {"target": "MainUICanvas/SliderTimeLimit", "component": "SliderTimeLimit", "method": "OnValueChanged"}},
      {"type": "SliderTimeLimit", "PLAY_SE_SPAN_MILLISECOND": 80, "CHANGE_TIME_SPACE": 5},
      {"type": "EventTrigger",
       "onPointerDown": {"target": "MainUICanvas/SliderTimeLimit", "component": "SliderTimeLimit", "method": "OnTriggerPointerDown"},
       "onPointerUp": {"target": "MainUICanvas/SliderTimeLimit", "component": "SliderTimeLimit", "method": "OnTriggerPointerUp"}}]},
    {"name": "TimerButton", "pos": [0, 420], "children": [
      {"name": "TimerStartButton", "size": [300, 80], "components": [{"type": "Image"}, {"type": "Button"}], "children": [
        {"name": "TimerNutsStartButton", "active": false, "size": [60, 60], "components": [{"type": "Image"}]}]}]},
    {"name": "RootNutsButton", "pos": [300, 300], "children": [
      {"name": "NutsButton", "size": [90, 90], "components": [
        {"type": "Image"},
        {"type": "Toggle", "onValueChanged": {"target": "MainUICanvas/RootNutsButton/NutsButton", "component": "ButtonNuts", "method": "OnValueChanged"}},
        {"type": "ButtonNuts", "m_RefToggle": "MainUICanvas/RootNutsButton/NutsButton",
         "m_RefAdRewardButtonObj": "MainUICanvas/AdNutsButton/AdRewardButton"}]}]},
    {"name": "AdNutsButton", "pos": [300, 160], "children": [
      {"name": "AdRewardButton", "size": [90, 90], "components": [
        {"type": "Image"},
        {"type": "Button", "onClick": {"target": "MainUICanvas/RootNutsButton/NutsButton", "component": "ButtonNuts", "method": "OnRewardButton"}}]}]},
    {"name": "ResultWin", "active": false, "size": [560, 560], "components": [
      {"type": "Image"},
      {"type": "ResultWin", "m_ScoreTexts": ["MainUICanvas/ResultWin/BaseScore", "MainUICanvas/ResultWin/RareScore",
                                             "MainUICanvas/ResultWin/PanelScore", "MainUICanvas/ResultWin/TotalScore"]}],
     "children": [
      {"name": "BaseScore", "pos": [0, -150], "size": [300, 40], "components": [{"type": "Text", "text": "-"}]},
      {"name": "RareScore", "pos": [0, -90], "size": [300, 40], "components": [{"type": "Text", "text": "-"}]},
      {"name": "PanelScore", "pos": [0, -30], "size": [300, 40], "components": [{"type": "Text", "text": "-"}]},
      {"name": "TotalScore", "pos": [0, 30], "size": [300, 40], "components": [{"type": "Text", "text": "-"}]},
      {"name": "ButtonOK", "pos": [0, 200], "size": [200, 80], "components": [
        {"type": "Image"}, {"type": "Button", "onClick": {"target": "MainUICanvas/ResultWin/ButtonOK", "component": "ButtonMsgWinOK", "method": "OnClick"}},
        {"type": "ButtonMsgWinOK"}]}]}]}
]})";

// The shipped world, booted; `Build` enters the home scene or adds the controls alone, and their
// Start runs after it, so a test sets the player record up between the two.
class HomeScreen {
 public:
  enum class Controls { SHIPPED_SCENE, CONTROLS_ALONE };
  // The species the shipped home scene displays.
  static constexpr uint32_t DISPLAY_ANIMA_ID = 30;

  explicit HomeScreen(const char* _clock = "2026-01-05T10:00:00", Controls _controls = Controls::SHIPPED_SCENE)
      : m_world(std::make_unique<ShippedWorld>(_clock)), m_controls(_controls) {
    EXPECT_TRUE(m_world->ok());
    m_booted = m_world->Boot();
    EXPECT_TRUE(m_booted);
  }

  [[nodiscard]] bool booted() const noexcept { return m_booted; }
  engine::Engine& engine() { return m_world->engine(); }
  engine::World& world() { return m_world->world(); }
  void Frames(int _count) { m_world->Frames(_count); }
  template <class Fn>
  bool FramesUntil(Fn _condition, int _max = 600) {
    return m_world->FramesUntil(_condition, _max);
  }

  // Enters the home scene and runs it up to its free screen with its anima built, or adds the
  // controls alone (their Start runs in the next frame); false, with a test failure, when that
  // does not come up.
  bool Build() {
    if (m_controls == Controls::SHIPPED_SCENE) return EnterHomeScene();
    std::string error;
    const bool built = world().layouts().BuildSceneFromText(world().worldScene(), "home_test.json", HOME_LAYOUT, &error);
    EXPECT_TRUE(built) << error;
    return built;
  }

  // An object of the home controls by name, hidden ones included: the first under "MainUICanvas",
  // then under "MainGame".
  engine::GameObject* Obj(const char* _name) {
    for (const char* root : {"MainUICanvas", "MainGame"}) {
      engine::GameObject* r = m_controls == Controls::SHIPPED_SCENE ? world().Find(root) : world().worldScene().FindRoot(root);
      if (!r) continue;
      if (r->name() == _name) return r;
      if (engine::GameObject* o = r->FindDescendant(_name, true)) return o;
    }
    ADD_FAILURE() << "no object " << _name;
    return nullptr;
  }
  template <class T>
  T& Get(const char* _name) {
    engine::GameObject* o = Obj(_name);
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (!c) throw std::runtime_error(std::string("no such component on ") + _name);
    return *c;
  }

  // The displayed anima with this growth: the home scene's own (of species DISPLAY_ANIMA_ID), or
  // with the controls alone a new one of that species.
  game::BaseAnima& Display(uint32_t _animaID, uint32_t _level, uint32_t _exp) {
    game::BaseAnima* anima = nullptr;
    if (m_controls == Controls::SHIPPED_SCENE) {
      EXPECT_EQ(_animaID, DISPLAY_ANIMA_ID) << "the home scene displays species " << DISPLAY_ANIMA_ID;
      anima = game::GameUtility::SearchDisplayAnimaInfo();
      if (!anima) throw std::runtime_error("the home scene displays no anima");
    } else {
      engine::GameObject* o = world().CreateObject("AnimaObj");
      anima = o->AddComponent<game::BaseAnima>();
      anima->Initialize(o, _animaID);
    }
    anima->m_level = _level;
    anima->m_exp = _exp;
    return *anima;
  }

  static game::UserData& User() { return *game::GameDataUtility::GetUserData(); }

  // Effects played since the last `sound_calls::Clear`, by name.
  static std::vector<std::string> SE() {
    std::vector<std::string> names;
    for (const auto& c : sound_calls::Of("PlaySE")) names.push_back(c.name);
    return names;
  }

 private:
  bool EnterHomeScene() {
    game::GameDataUtility::SetTutorialState(game::TutorialState::NUTS_HELP_WIN_END);
    User().SetSelectUserAnimaID(game::GameDataUtility::AddUserAnima(DISPLAY_ANIMA_ID, 1));
    if (!m_world->Enter("MainGame")) return false;
    const bool free = FramesUntil([&] {
      engine::GameObject* root = world().Find("MainGame");
      const game::MainGame* main = root ? root->GetComponent<game::MainGame>() : nullptr;
      const game::BaseAnima* anima = game::GameUtility::SearchDisplayAnimaInfo();
      return main && main->m_sceneState == game::MainGame::SceneState::FREE && anima && anima->IsBuild();
    });
    EXPECT_TRUE(free) << "the home scene did not reach its free screen";
    return free;
  }

  std::unique_ptr<ShippedWorld> m_world;
  Controls m_controls;
  bool m_booted = false;
};

using Names = std::vector<std::string>;

}  // namespace testing_support
