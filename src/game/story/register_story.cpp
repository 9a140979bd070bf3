/*
 * Makes the story and menu components known to the engine by name, in two separate steps.
 * RegisterStoryComponents ties each class to a name and lists the fields and methods that can be
 * reached by name. RegisterStoryAutomation adds state providers that describe the running
 * prologue, option panel and credits as JSON. A provider keeps no component between calls: it
 * searches the world each time, so it follows scenes as they load and unload.
 */
#include "game/story/register_story.h"

#include <nlohmann/json.hpp>

#include <string>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/registry.h"
#include "engine/ui.h"
#include "engine/world.h"
#include "game/story/credit.h"
#include "game/story/hide_menu.h"
#include "game/story/keyboard_controls.h"
#include "game/story/option_menu.h"
#include "game/story/panel_resizer.h"
#include "game/story/prologue.h"

namespace game {

void RegisterStoryComponents(engine::ComponentRegistry& _r) {
  // The story lines come in through m_sPrologueText. The class has none of its own, so with an
  // empty list the sequence goes to its closing fade without typing anything.
  _r.Register<Prologue>("Prologue")
      .Field("SHOW_TEXT_TIME_SPACE", &Prologue::SHOW_TEXT_TIME_SPACE)
      .Field("SHOW_TEXT_PERIOD_TIME_SPACE", &Prologue::SHOW_TEXT_PERIOD_TIME_SPACE)
      .Field("SHOW_DOVRIN_TEXT_IDX", &Prologue::SHOW_DOVRIN_TEXT_IDX)
      .Field("HIDDEN_DOVRIN_TEXT_IDX", &Prologue::HIDDEN_DOVRIN_TEXT_IDX)
      .Field("SHOW_DOVRIN_TIME_SPEED", &Prologue::SHOW_DOVRIN_TIME_SPEED)
      .Field("m_sPrologueText", &Prologue::m_sPrologueText);
  // The two enable handlers are overloaded, so their plain address would be ambiguous; the casts
  // pick the bool versions, which the switches call. The level handlers take a signed step, and
  // the Up and Down methods wrap them for buttons that pass no value.
  _r.Register<OptionMenu>("OptionMenu")
      .Field("m_InputMaskObj", &OptionMenu::m_InputMaskObj)
      .Field("m_BGMVolumeLevelText", &OptionMenu::m_BGMVolumeLevelText)
      .Field("m_SEVolumeLevelText", &OptionMenu::m_SEVolumeLevelText)
      .Field("m_BGMToggle", &OptionMenu::m_BGMToggle)
      .Field("m_SEToggle", &OptionMenu::m_SEToggle)
      .Method("OnChangeBGMEnable", static_cast<void (OptionMenu::*)(bool)>(&OptionMenu::OnChangeBGMEnable))
      .Method("OnChangeSEEnable", static_cast<void (OptionMenu::*)(bool)>(&OptionMenu::OnChangeSEEnable))
      .Method("OnChangeBGMVolumeLevel", &OptionMenu::OnChangeBGMVolumeLevel)
      .Method("OnChangeSEVolumeLevel", &OptionMenu::OnChangeSEVolumeLevel)
      .Method("OnBGMVolumeUp", &OptionMenu::OnBGMVolumeUp)
      .Method("OnBGMVolumeDown", &OptionMenu::OnBGMVolumeDown)
      .Method("OnSEVolumeUp", &OptionMenu::OnSEVolumeUp)
      .Method("OnSEVolumeDown", &OptionMenu::OnSEVolumeDown)
      .Method("OnSaveButton", &OptionMenu::OnSaveButton)
      .Method("OnCancelButton", &OptionMenu::OnCancelButton)
      .Method("OnCreditButton", &OptionMenu::OnCreditButton)
      .Method("OnExportButton", &OptionMenu::OnExportButton)
      .Method("OnImportButton", &OptionMenu::OnImportButton)
      .Method("Reset", &OptionMenu::Reset)
      .Method("Refresh", &OptionMenu::Refresh);
  _r.Register<Credit>("Credit")
      .Field("SCROLL_SPD", &Credit::SCROLL_SPD)
      .Field("SCROLL_ON_TOUCH_SPD", &Credit::SCROLL_ON_TOUCH_SPD)
      .Field("CREDIT_END_LINE", &Credit::CREDIT_END_LINE)
      .Field("m_RefRootCreditObj", &Credit::m_RefRootCreditObj)
      .Field("m_SpecialThanksText", &Credit::m_SpecialThanksText)
      .Method("OnDownScreenTouch", &Credit::OnDownScreenTouch)
      .Method("OnUpScreenTouch", &Credit::OnUpScreenTouch);
  _r.Register<HideMenu>("HideMenu")
      .Field("originalPosition", &HideMenu::originalPosition)
      .Field("movedPosition", &HideMenu::movedPosition)
      .Field("animeDuration", &HideMenu::animeDuration)
      .Field("showDuration", &HideMenu::showDuration)
      .Method("PlayAnimation", &HideMenu::PlayAnimation);
  // Registered by name alone, with no field or method to reach from outside.
  _r.Register<KeyboardControls>("KeyboardControls");
  _r.Register<HideMenuArea>("HideMenuArea").Field("hideMenuObject", &HideMenuArea::hideMenuObject);
  // The remembered size and pointer position are left out, because each press overwrites them
  // before a drag uses them. If maxSize is below minSize, the minimum wins: 100 and 50 hold the
  // panel at 100.
  _r.Register<PanelResizer>("PanelResizer")
      .Field("target", &PanelResizer::target)
      .Field("minSize", &PanelResizer::minSize)
      .Field("maxSize", &PanelResizer::maxSize);
}

void RegisterStoryAutomation(engine::Engine& _engine) {
  // The providers outlive this function, so they capture this pointer by value. The world it
  // points to must stay in place for as long as they can be called.
  engine::World* world = &_engine.world();
  // The story and menus, while their scenes or panels are loaded (null otherwise).
  _engine.AddStateProvider("prologue", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("Prologue");
    const Prologue* prologue = root ? root->GetComponent<Prologue>() : nullptr;
    if (!prologue) return nullptr;
    // sceneState is the enum's number, 3 while the story runs. During a guide fade both typing and
    // typingDone are false, and typingDone is true just while a full line waits for a touch.
    // lineIndex counts from 0 and equals lineCount once the last line is done. guideShown is
    // already true partway through a fade.
    return {{"sceneState", static_cast<int32_t>(prologue->m_sceneState)},
            {"lineIndex", prologue->lineIndex()},
            {"lineCount", prologue->m_sPrologueText.size()},
            {"typing", prologue->isTyping()},
            {"typingDone", prologue->isLineTyped()},
            {"shownChars", prologue->shownCharNum()},
            {"guideShown", prologue->dovrinAlpha() > 0.0f},
            {"guideAlpha", prologue->dovrinAlpha()},
            {"end", prologue->isEnd()}};
  });
  _engine.AddStateProvider("option", [world]() -> nlohmann::json {
    engine::GameObject* canvas = world->Find("MainUICanvas");
    engine::GameObject* panel = canvas ? canvas->FindChild("RootOption") : nullptr;
    const OptionMenu* menu = panel ? panel->GetComponent<OptionMenu>() : nullptr;
    // Null means that the canvas, the panel or its component was not found. A panel that is found
    // but closed still gives a full record, with open set to false.
    if (!menu) return nullptr;
    // A label that is not set reads as an empty string, so one missing text does not cost the
    // whole record.
    auto shown = [](const engine::Weak<engine::Text>& _text) { return _text ? _text->text() : std::string(); };
    // The levels are the panel's working steps, which can differ from the saved settings until the
    // player saves or cancels.
    return {{"open", panel->activeSelf()},
            {"bgmVolumeLevel", menu->m_bgmVolumeLevel},
            {"seVolumeLevel", menu->m_seVolumeLevel},
            {"bgmText", shown(menu->m_BGMVolumeLevelText)},
            {"seText", shown(menu->m_SEVolumeLevelText)},
            {"isBGMEnable", menu->IsBGMEnable()},
            {"isSEEnable", menu->IsSEEnable()},
            {"transferring", menu->isTransferring()},
            {"transferMessage", menu->lastTransferMessage()}};
  });
  _engine.AddStateProvider("credit", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("Credit");
    const Credit* credit = root ? root->GetComponent<Credit>() : nullptr;
    if (!credit) return nullptr;
    // sceneState is given through SceneStateName here, unlike the plain number in the prologue's
    // record, so a reader must not treat the two alike.
    return {{"sceneState", Credit::SceneStateName(credit->m_sceneState)},
            {"scrollY", credit->m_fScrollY},
            {"hold", credit->m_isScreenTouchHold}};
  });
}

}  // namespace game
