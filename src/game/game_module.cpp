#include "game/game_module.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <utility>

#include "engine/animator.h"
#include "engine/engine.h"
#include "engine/json_depth.h"
#include "engine/registry.h"
#include "game/anima/anima_builder.h"
#include "game/anima/anima_lv_ui.h"
#include "game/anima/base_anima.h"
#include "game/evolution/evolution.h"
#include "game/box/box_content.h"
#include "game/box/box_manager.h"
#include "game/box/box_menu.h"
#include "game/boot/boot_progress_view.h"
#include "game/save/game_data_utility.h"
#include "game/boot/game_world.h"
#include "game/presentation/material_color_setter.h"
#include "game/save/event_flag.h"
#include "game/save/save_store.h"
#include "game/save/user_anima_box_data.h"
#include "game/save/user_anima_record_data.h"
#include "game/save/user_data.h"
#include "game/save/user_event_flag_data.h"
#include "game/save/user_setting_data.h"
#include "game/presentation/camera_controller.h"
#include "game/presentation/custom_camera.h"
#include "game/presentation/platform_objects.h"
#include "game/presentation/post_effect.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/fotter_scene_entry.h"
#include "game/scenes/fotter_ui.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"
#include "game/shop/egg_shop.h"
#include "game/shop/egg_shop_state.h"
#include "game/shop/shop_group_tab.h"
#include "game/shop/shop_input_controller.h"
#include "game/shop/shop_item.h"
#include "game/shop/shop_manager.h"
#include "game/sleep/button_nuts.h"
#include "game/sleep/chat_manager.h"
#include "game/sleep/event_manager.h"
#include "game/sleep/exp_slider.h"
#include "game/sleep/line_chat_manager.h"
#include "game/sleep/main_game.h"
#include "game/sleep/result_win.h"
#include "game/sleep/sleep_manager.h"
#include "game/sleep/slider_time_limit.h"
#include "game/sleep/time_count_data.h"
#include "game/sleep/time_counter.h"
#include "game/sleep/timer_buttons.h"
#include "game/sleep/timer_text.h"
#include "game/sleep/user_coin.h"
#include "game/sleep/user_nuts.h"
#include "game/sound/sound_manager.h"
#include "game/story/credit.h"
#include "game/story/hide_menu.h"
#include "game/story/keyboard_controls.h"
#include "game/story/option_menu.h"
#include "game/story/panel_resizer.h"
#include "game/story/prologue.h"

namespace game {
namespace {

// Open message windows by object name, in tree order, in every loaded scene.
void CollectOpenWindows(const engine::GameObject& _object, nlohmann::json& _out) {
  if (const MsgWin* win = _object.GetComponent<MsgWin>(); win && win->IsOpen()) _out.push_back(_object.name());
  for (const auto& child : _object.children()) CollectOpenWindows(*child, _out);
}

// The debug tools' scene jump: the content scene NAME replaces the loaded ones, through the
// scene manager as a footer change would, without fade or music.
bool DebugScene(const std::vector<std::string>& _args, std::string& _what) {
  SceneID id = SceneID::None;
  for (const auto& [sceneID, names] : SceneDef::mapCreateSceneTbl()) {
    if (SceneIDName(sceneID) == _args[0]) id = sceneID;
  }
  if (id == SceneID::None) {
    _what = "no content scene named '" + _args[0] + "'";
    return false;
  }
  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (!mgr) {
    _what = "no SceneManager on \"GameWorld\" yet (run the boot first)";
    return false;
  }
  // The scene asked for is unloaded too when it is loaded already, so it starts afresh. The
  // shown anima lives in the world scene; it goes as it does when a scene is left by its own
  // controls, so the next scene builds its own.
  for (const std::string& loaded : engine::World::Current()->ContentSceneNames()) mgr->ReserveRemoveScene(loaded);
  while (engine::GameObject* shown = GameUtility::SearchDisplayAnimaObj()) engine::World::Current()->Destroy(shown);
  SceneCreateInfo info;
  info.sceneID = id;
  mgr->ReserveAddScene(info);
  return true;
}

// The motion states by the names the models' controllers give them.
std::optional<AnimaMotState> MotStateNamed(std::string_view _name) {
  for (const auto& [name, state] : {std::pair{"STAND", AnimaMotState::STAND}, std::pair{"SLEEP", AnimaMotState::SLEEP},
                                    std::pair{"JOY", AnimaMotState::JOY}, std::pair{"EVOLVE", AnimaMotState::EVOLVE},
                                    std::pair{"SAD", AnimaMotState::SAD}}) {
    if (_name == name) return state;
  }
  return std::nullopt;
}

// Builds species ID at LEVEL as the displayed anima, with its panel, in MOTION: a look at the art
// of any species without touching the player's data.
bool DebugAnima(const std::vector<std::string>& _args, std::string& _what) {
  const std::optional<uint32_t> animaIDArg = IGDSBuilder::ParseUnsignedInt(_args[0]);
  const std::optional<uint32_t> levelArg = _args.size() > 1 ? IGDSBuilder::ParseUnsignedInt(_args[1]) : std::optional<uint32_t>(0);
  if (!animaIDArg || !levelArg) {
    _what = "debug-anima takes a species id and a level, both whole numbers";
    return false;
  }
  const std::optional<AnimaMotState> motion = _args.size() > 2 ? MotStateNamed(_args[2]) : AnimaMotState::STAND;
  if (!motion) {
    _what = "no motion '" + _args[2] + "' (STAND, SLEEP, JOY, EVOLVE or SAD)";
    return false;
  }
  const uint32_t animaID = *animaIDArg;
  const uint32_t level = *levelArg;
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  const GDSAnimaDataInfo* row = table ? table->SearchData(animaID) : nullptr;
  if (!row) {
    _what = "no species " + _args[0] + " in the species table (run the boot first)";
    return false;
  }
  AnimaBuilder* builder = GameUtility::GetAnimaBuilder();
  if (!builder) {
    _what = "no AnimaBuilder in the world scene";
    return false;
  }
  if (engine::GameObject* shown = GameUtility::SearchDisplayAnimaObj()) engine::World::Current()->Destroy(shown);
  AnimaBuildOption option;
  option.isAuraEffect = option.isLvMaxEffect = level >= row->maxLevel;
  BaseAnima* anima = builder->BuildByAnimaID(animaID, &option);
  anima->m_level = level;
  // Written into the model's controller by the anima's next per-frame step, model or not yet.
  anima->m_motState = *motion;
  builder->BuildAnimaPanel(anima->GetAnimaRootObj());
  return true;
}

// The debug panel's edit of the player record: sets one field (by its saved name) to a JSON
// value and saves, as the on-device editor does. The record's own reader checks the value.
bool DebugUser(const std::vector<std::string>& _args, std::string& _what) {
  UserData* user = GameDataUtility::GetUserData();
  if (!user) {
    _what = "no player record yet (run the boot first)";
    return false;
  }
  nlohmann::json record = ToJson(user->Data);
  if (!record.contains(_args[0])) {
    _what = "the player record has no field '" + _args[0] + "'";
    return false;
  }
  if (!engine::CheckJsonDepth(_args[1], "the value of debug-user", &_what)) return false;
  const nlohmann::json value = nlohmann::json::parse(_args[1], nullptr, false);
  if (value.is_discarded()) {
    _what = "'" + _args[1] + "' is not a JSON value";
    return false;
  }
  record[_args[0]] = value;
  UserDataInfo edited;
  std::string error;
  if (!FromJson(record, edited, error)) {
    _what = "the player record refuses it: " + error;
    return false;
  }
  user->Data = edited;
  if (!user->Save()) {
    _what = "the player record could not be saved";
    return false;
  }
  return true;
}

// The debug panel's new anima: species ID at LEVEL joins the box (saved); SELECT makes it the
// anima shown at home.
bool DebugBoxAdd(const std::vector<std::string>& _args, std::string& _what) {
  const std::optional<uint32_t> animaID = IGDSBuilder::ParseUnsignedInt(_args[0]);
  const std::optional<uint32_t> level = IGDSBuilder::ParseUnsignedInt(_args[1]);
  if (!animaID || !level) {
    _what = "debug-box-add takes a species id and a level, both whole numbers";
    return false;
  }
  const GDSAnimaData* table = GameDataUtility::GetAnimaData();
  if (!table || !table->SearchData(*animaID)) {
    _what = "no species " + _args[0] + " in the species table (run the boot first)";
    return false;
  }
  const bool select = _args.size() > 2;
  if (select && _args[2] != "select") {
    _what = "the third word of debug-box-add can only be 'select'";
    return false;
  }
  const uint32_t userAnimaID = GameDataUtility::AddUserAnima(*animaID, *level, /*_isSave=*/false);
  UserData* user = GameDataUtility::GetUserData();
  if (select) user->SetSelectUserAnimaID(userAnimaID);
  (void)SaveStore::SaveRecords({GameDataUtility::GetUserAnimaBoxData(), GameDataUtility::GetUserAnimaRecordData(),
                                select ? user : nullptr});
  return true;
}

// The debug panel's switch of a first-time help flag: FLAG on|off, saved.
bool DebugFlag(const std::vector<std::string>& _args, std::string& _what) {
  std::optional<EventFlags> flag;
  for (const EventFlags f : {EventFlags::FirstTutorial_Box, EventFlags::FirstTutorial_Shop}) {
    if (_args[0] == EventFlagName(f)) flag = f;
  }
  if (!flag) {
    _what = "no flag '" + _args[0] + "' (FirstTutorial_Box or FirstTutorial_Shop)";
    return false;
  }
  if (_args[1] != "on" && _args[1] != "off") {
    _what = "debug-flag takes 'on' or 'off', not '" + _args[1] + "'";
    return false;
  }
  UserEventFlagData* flags = GameDataUtility::GetUserEventFlagData();
  if (!flags) {
    _what = "no event flag record yet (run the boot first)";
    return false;
  }
  GameDataUtility::SetUserEventFlagEnable(*flag, _args[1] == "on");
  if (!flags->Save()) {
    _what = "the event flags could not be saved";
    return false;
  }
  return true;
}

std::string MotionName(const engine::Animator* _animator) {
  return _animator ? std::string(_animator->GetCurrentStateName(BaseAnima::DEFAULT_LAYER_IDX)) : std::string();
}

}  // namespace

void RegisterGameComponents(engine::ComponentRegistry& _r) {
  _r.Register<GameWorld>("GameWorld").Field("TARGET_FRAME_RATE", &GameWorld::TARGET_FRAME_RATE);
  _r.Register<SceneManager>("SceneManager");
  _r.Register<SceneSetup>("SceneSetup");
  _r.Register<UserData>("UserData");
  _r.Register<BootProgressView>("BootProgressView").Field("m_bar", &BootProgressView::m_bar);
  _r.Register<MsgWin>("MsgWin")
      .Field("m_RefBlackBoardObj", &MsgWin::m_RefBlackBoardObj)
      .Field("m_RefWinTextComp", &MsgWin::m_RefWinTextComp)
      .Field("m_sOpenSE", &MsgWin::m_sOpenSE)
      .Field("m_sCloseSE", &MsgWin::m_sCloseSE);
  _r.Register<ButtonMsgWinOK>("ButtonMsgWinOK").Method("OnClick", &ButtonMsgWinOK::OnClick);
  _r.Register<ButtonMsgWinYes>("ButtonMsgWinYes").Method("OnClick", &ButtonMsgWinYes::OnClick);
  _r.Register<ButtonMsgWinNo>("ButtonMsgWinNo").Method("OnClick", &ButtonMsgWinNo::OnClick);
  _r.Register<FadeCtrl>("FadeCtrl").Field("m_RefObject", &FadeCtrl::m_RefObject).Field("m_FadeColor", &FadeCtrl::m_FadeColor);
  _r.Register<FotterUI>("FotterUI")
      .Field("m_HomeIconImage", &FotterUI::m_HomeIconImage)
      .Field("m_HomeIconSelectImage", &FotterUI::m_HomeIconSelectImage)
      .Field("m_BoxIconImage", &FotterUI::m_BoxIconImage)
      .Field("m_BoxIconSelectImage", &FotterUI::m_BoxIconSelectImage)
      .Field("m_DictionaryIconImage", &FotterUI::m_DictionaryIconImage)
      .Field("m_DictionaryIconSelectImage", &FotterUI::m_DictionaryIconSelectImage)
      .Field("m_ShopIconImage", &FotterUI::m_ShopIconImage)
      .Field("m_ShopIconSelectImage", &FotterUI::m_ShopIconSelectImage);
  _r.Register<ButtonFotterIcon>("ButtonFotterIcon")
      .Field("m_IconType", &ButtonFotterIcon::m_IconType)
      .Method("OnDown", &ButtonFotterIcon::OnDown)
      .Method("OnUp", &ButtonFotterIcon::OnUp)
      .Method("OnClick", &ButtonFotterIcon::OnClick)
      .Method("OnEndClickAnime", &ButtonFotterIcon::OnEndClickAnime);
  _r.Register<FotterSceneEntry>("FotterSceneEntry")
      .Field("m_IconType", &FotterSceneEntry::m_IconType)
      .Field("m_sBGMName", &FotterSceneEntry::m_sBGMName);
  _r.Register<BaseAnima>("BaseAnima");
  _r.Register<AnimaBuilder>("AnimaBuilder")
      .Field("m_AnimaObjTemplate", &AnimaBuilder::m_AnimaObjTemplate)
      .Field("m_AnimePanelObjTemplate", &AnimaBuilder::m_AnimePanelObjTemplate)
      .Field("m_AnimePostProcessVolume", &AnimaBuilder::m_AnimePostProcessVolume);
  _r.Register<AnimaLvUI>("AnimaLvUI")
      .Field("m_BasePanelObj", &AnimaLvUI::m_BasePanelObj)
      .Field("m_LvUpPanelObj", &AnimaLvUI::m_LvUpPanelObj)
      .Field("m_EvolveLvPanelObj", &AnimaLvUI::m_EvolveLvPanelObj)
      .Field("m_MaxLvPanelObj", &AnimaLvUI::m_MaxLvPanelObj)
      .Field("m_FrameImage", &AnimaLvUI::m_FrameImage)
      .Field("m_LvText", &AnimaLvUI::m_LvText)
      .Field("m_isEvolveLvPanelEnable", &AnimaLvUI::m_isEvolveLvPanelEnable)
      .Field("m_isMaxLvPanelEnable", &AnimaLvUI::m_isMaxLvPanelEnable);
  _r.Register<EvoLvText>("EvoLvText");
  _r.Register<MaxLvText>("MaxLvText");
  _r.Register<SimpleAnime>("SimpleAnime")
      .Field("m_vStartPos", &SimpleAnime::m_vStartPos)
      .Field("m_vEndPos", &SimpleAnime::m_vEndPos)
      .Field("m_fMovePosAnimeTime", &SimpleAnime::m_fMovePosAnimeTime)
      .Field("m_animeID", &SimpleAnime::m_animeID)
      .Field("m_fStartAlpha", &SimpleAnime::m_fStartAlpha)
      .Field("m_fEndAlpha", &SimpleAnime::m_fEndAlpha)
      .Field("m_fMoveAlphaAnimeTime", &SimpleAnime::m_fMoveAlphaAnimeTime);
  _r.Register<AnimaTouchTrigger>("AnimaTouchTrigger").Method("OnClick", &AnimaTouchTrigger::OnClick);
  _r.Register<TimeCounter>("TimeCounter");
  _r.Register<SleepManager>("SleepManager");
  _r.Register<TimeCountData>("TimeCountData");
  _r.Register<ChatManager>("ChatManager").Field("SHOW_TIME", &ChatManager::SHOW_TIME).Field("RefChatObj", &ChatManager::RefChatObj);
  _r.Register<LineChatManager>("LineChatManager")
      .Field("m_ChatObjTemplate", &LineChatManager::m_ChatObjTemplate)
      .Field("SHOW_TIME", &LineChatManager::SHOW_TIME)
      .Field("MOVE_LENGTH", &LineChatManager::MOVE_LENGTH)
      .Field("MOVE_TIME", &LineChatManager::MOVE_TIME);

  // The home screen's slider, timer text, nut controls, counters, experience bar, score window.
  _r.Register<SliderTimeLimit>("SliderTimeLimit")
      .Field("PLAY_SE_SPAN_MILLISECOND", &SliderTimeLimit::PLAY_SE_SPAN_MILLISECOND)
      .Field("CHANGE_TIME_SPACE", &SliderTimeLimit::CHANGE_TIME_SPACE)
      .Method("OnTriggerPointerDown", &SliderTimeLimit::OnTriggerPointerDown)
      .Method("OnTriggerPointerUp", &SliderTimeLimit::OnTriggerPointerUp)
      .Method("OnValueChanged", static_cast<void (SliderTimeLimit::*)(float)>(&SliderTimeLimit::OnValueChanged))
      .Method("Reset", &SliderTimeLimit::Reset);
  _r.Register<TimerText>("TimerText");
  _r.Register<ButtonNuts>("ButtonNuts")
      .Field("m_RefAdRewardButtonObj", &ButtonNuts::m_RefAdRewardButtonObj)
      .Field("m_RefToggle", &ButtonNuts::m_RefToggle)
      .Method("OnValueChanged", &ButtonNuts::OnValueChanged)
      .Method("OnRewardButton", &ButtonNuts::OnRewardButton);
  _r.Register<UserNuts>("UserNuts").Field("m_NutsNumText", &UserNuts::m_NutsNumText);
  _r.Register<UserCoin>("UserCoin").Field("ANIME_DELTA_TIME", &UserCoin::ANIME_DELTA_TIME).Field("m_CoinText", &UserCoin::m_CoinText);
  _r.Register<ExpSlider>("ExpSlider")
      .Field("EXP_CHASE_SPD", &ExpSlider::EXP_CHASE_SPD)
      .Field("m_RefAddBonusBarImage", &ExpSlider::m_RefAddBonusBarImage);
  _r.Register<ResultWin>("ResultWin")
      .Field("m_RefBlackBoardObj", &ResultWin::m_RefBlackBoardObj)
      .Field("m_RefWinTextComp", &ResultWin::m_RefWinTextComp)
      .Field("m_sOpenSE", &ResultWin::m_sOpenSE)
      .Field("m_sCloseSE", &ResultWin::m_sCloseSE)
      .Field("m_ScoreTexts", &ResultWin::m_ScoreTexts)
      .Field("m_ExpGainedText", &ResultWin::m_ExpGainedText)
      .Field("m_LevelReachedText", &ResultWin::m_LevelReachedText);
  _r.Register<MainGame>("MainGame").Method("OnOptionButton", &MainGame::OnOptionButton).Method("OnOptionCloseButton", &MainGame::OnOptionCloseButton);
  _r.Register<EventManager>("EventManager");
  _r.Register<ButtonTimerStart>("ButtonTimerStart").Method("OnClick", &ButtonTimerStart::OnClick);
  _r.Register<ButtonTimerWake>("ButtonTimerWake").Method("OnClick", &ButtonTimerWake::OnClick);
  // ---- story and menus
  _r.Register<Prologue>("Prologue")
      .Field("SHOW_TEXT_TIME_SPACE", &Prologue::SHOW_TEXT_TIME_SPACE)
      .Field("SHOW_TEXT_PERIOD_TIME_SPACE", &Prologue::SHOW_TEXT_PERIOD_TIME_SPACE)
      .Field("SHOW_DOVRIN_TEXT_IDX", &Prologue::SHOW_DOVRIN_TEXT_IDX)
      .Field("HIDDEN_DOVRIN_TEXT_IDX", &Prologue::HIDDEN_DOVRIN_TEXT_IDX)
      .Field("SHOW_DOVRIN_TIME_SPEED", &Prologue::SHOW_DOVRIN_TIME_SPEED)
      .Field("m_sPrologueText", &Prologue::m_sPrologueText);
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
  _r.Register<KeyboardControls>("KeyboardControls");
  _r.Register<HideMenuArea>("HideMenuArea").Field("hideMenuObject", &HideMenuArea::hideMenuObject);
  _r.Register<PanelResizer>("PanelResizer")
      .Field("target", &PanelResizer::target)
      .Field("minSize", &PanelResizer::minSize)
      .Field("maxSize", &PanelResizer::maxSize);

  // ---- egg shop
  _r.Register<MaterialColorSetter>("MaterialColorSetter").Field("color", &MaterialColorSetter::color).Field("glossiness", &MaterialColorSetter::glossiness);
  _r.Register<ShopItem>("ShopItem");
  _r.Register<ShopManager>("ShopManager")
      .Field("CENTER_LENGTH", &ShopManager::CENTER_LENGTH)
      .Field("TOUCH_MOVE_VEC_MAG", &ShopManager::TOUCH_MOVE_VEC_MAG)
      .Field("TOUCH_MOVE_VEC_RESET_MAG", &ShopManager::TOUCH_MOVE_VEC_RESET_MAG)
      .Field("NEXT_ITEM_MOVE_LENGTH", &ShopManager::NEXT_ITEM_MOVE_LENGTH)
      .Field("NEXT_ITEM_VEC_MOVE_MAG", &ShopManager::NEXT_ITEM_VEC_MOVE_MAG)
      .Field("BUILD_AFTER_WAIT_TIME", &ShopManager::BUILD_AFTER_WAIT_TIME)
      .Field("ANIMA_POSE_ROTATE_VEC", &ShopManager::ANIMA_POSE_ROTATE_VEC)
      .Field("ANIMA_POSE_SCALE_VEC", &ShopManager::ANIMA_POSE_SCALE_VEC)
      .Field("RING_VIEW_PITCH", &ShopManager::RING_VIEW_PITCH);
  _r.Register<ShopInputController>("ShopInputController")
      .Field("m_RootShopItem", &ShopInputController::m_RootShopItem)
      .Field("NEXT_ITEM_ONE_FRAME_LENGTH", &ShopInputController::NEXT_ITEM_ONE_FRAME_LENGTH)
      .Method("OnPointerDown", &ShopInputController::OnPointerDown);
  _r.Register<ShopGroupTab>("ShopGroupTab")
      .Field("m_AnimaIconImage", &ShopGroupTab::m_AnimaIconImage)
      .Field("m_AnimaIconSelectImage", &ShopGroupTab::m_AnimaIconSelectImage)
      .Field("m_StarIconImage", &ShopGroupTab::m_StarIconImage)
      .Field("m_StarIconSelectImage", &ShopGroupTab::m_StarIconSelectImage);
  _r.Register<ShopGroupTabButton>("ShopGroupTabButton").Field("m_group", &ShopGroupTabButton::m_group).Method("OnClick", &ShopGroupTabButton::OnClick);
  _r.Register<EggShop>("EggShop").Method("OnBuyButton", &EggShop::OnBuyButton);

  // ---- evolution scene
  _r.Register<Evolution>("Evolution");

  // The box scene: its controller, the list manager, the scrolling grid and the two labels.
  _r.Register<BoxMenu>("BoxMenu");
  _r.Register<BoxManager>("BoxManager")
      .Field("m_modelPosition", &BoxManager::m_modelPosition)
      .Field("m_modelScale", &BoxManager::m_modelScale)
      .Method("SetSortTypeUserAnimaId", &BoxManager::SetSortTypeUserAnimaId)
      .Method("SetSortTypeAnimaId", &BoxManager::SetSortTypeAnimaId)
      .Method("SetSortTypeName", &BoxManager::SetSortTypeName)
      .Method("SetSortTypeFavorite", &BoxManager::SetSortTypeFavorite)
      .Method("SetSortTypeLevel", &BoxManager::SetSortTypeLevel)
      .Method("SetSortTypeRare", &BoxManager::SetSortTypeRare)
      .Method("OnSortButtonUserAnimaId", &BoxManager::OnSortButtonUserAnimaId)
      .Method("OnSortButtonAnimaId", &BoxManager::OnSortButtonAnimaId)
      .Method("OnSortButtonName", &BoxManager::OnSortButtonName)
      .Method("OnSortButtonFavorite", &BoxManager::OnSortButtonFavorite)
      .Method("OnSortButtonLevel", &BoxManager::OnSortButtonLevel)
      .Method("OnSortButtonRare", &BoxManager::OnSortButtonRare)
      .Method("OnSortContentsObject", &BoxManager::OnSortContentsObject)
      .Method("OnFavoriteToggleChanged", &BoxManager::OnFavoriteToggleChanged)
      .Method("OnSellCurrentContent", &BoxManager::OnSellCurrentContent);
  _r.Register<BoxScrollView>("BoxScrollView")
      .Field("m_content", &BoxScrollView::m_content)
      .Field("m_columns", &BoxScrollView::m_columns)
      .Field("m_cellSize", &BoxScrollView::m_cellSize)
      .Field("m_spacing", &BoxScrollView::m_spacing)
      .Field("m_padding", &BoxScrollView::m_padding)
      .Field("m_marginRows", &BoxScrollView::m_marginRows)
      .Field("m_decelerationRate", &BoxScrollView::m_decelerationRate);
  _r.Register<BoxAnimaName>("BoxAnimaName");
  _r.Register<BoxAnimaLevel>("BoxAnimaLevel");
  _r.Register<BoxAnimaRare>("BoxAnimaRare");

  // ---- presentation effects
  _r.Register<PostEffect>("PostEffect")
      .FieldReader("material_outline",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     _p.material_outline = engine::ReadMaterial(_v, _ctx, _where);
                   })
      .FieldReader("prevTexture",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     _p.prevTexture = engine::ReadRenderTexture(_v, _ctx, _where);
                   })
      .FieldReader("renderTexture",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     if (!_v.is_array()) {
                       _ctx.AddError(_where + ": expected a list of render textures, found " + engine::field::Describe(_v));
                       return;
                     }
                     _p.renderTexture.clear();
                     for (size_t i = 0; i < _v.size(); ++i) {
                       _p.renderTexture.push_back(engine::ReadRenderTexture(_v[i], _ctx, _where + " item " + std::to_string(i)));
                     }
                   })
      .FieldReader("resultTexture",
                   [](PostEffect& _p, const nlohmann::json& _v, engine::LayoutContext& _ctx, const std::string& _where) {
                     _p.resultTexture = engine::ReadRenderTexture(_v, _ctx, _where);
                   });
  _r.Register<CustomCamera>("CustomCamera").Field("baseAspectRatio", &CustomCamera::baseAspectRatio);
  _r.Register<MaterialAdaptiveScaler>("MaterialAdaptiveScaler").Field("baseAspectRatio", &MaterialAdaptiveScaler::baseAspectRatio);
  _r.Register<DeactiveAnimaPostProcess>("DeactiveAnimaPostProcess");
  _r.Register<ActiveChangePlatform>("ActiveChangePlatform").Field("Types", &ActiveChangePlatform::Types);
  _r.Register<CameraController>("CameraController")
      .Field("m_move_speed", &CameraController::m_move_speed)
      .Field("m_rotY_max", &CameraController::m_rotY_max)
      .Field("m_rotY_min", &CameraController::m_rotY_min);
}

void RegisterGame(engine::Engine& _engine) {
  ResetGameStatics();
  RegisterGameComponents(_engine.registry());
  engine::World* world = &_engine.world();
  _engine.AddStateProvider("boot", [world]() -> nlohmann::json {
    engine::GameObject* obj = world->Find("GameWorld");
    GameWorld* gw = obj ? obj->GetComponent<GameWorld>() : nullptr;
    return gw ? GameWorld::StateName(gw->state()) : "";
  });
  _engine.AddStateProvider("user", []() -> nlohmann::json {
    UserData* user = GameDataUtility::GetUserData();
    return user ? nlohmann::json(ToJson(user->Data)) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("box", []() -> nlohmann::json {
    nlohmann::json list = nlohmann::json::array();
    if (const UserAnimaBoxData* box = GameDataUtility::GetUserAnimaBoxData()) {
      for (const auto& info : box->GetUserAnimaBoxDataInfo()) list.push_back(nlohmann::json(ToJson(info)));
    }
    return list;
  });
  _engine.AddStateProvider("record", []() -> nlohmann::json {
    nlohmann::json list = nlohmann::json::array();
    if (const UserAnimaRecordData* record = GameDataUtility::GetUserAnimaRecordData()) {
      for (const auto& info : record->GetDataList()) list.push_back(nlohmann::json(ToJson(info)));
    }
    return list;
  });
  _engine.AddStateProvider("settings", []() -> nlohmann::json {
    const UserSettingData* settings = GameDataUtility::GetUserSettingData();
    return settings ? nlohmann::json(ToJson(settings->Data)) : nlohmann::json(nullptr);
  });
  _engine.AddStateProvider("flags", []() -> nlohmann::json {
    // Every flag the game knows, by name; one never set reads false without the error line.
    nlohmann::json flags = nlohmann::json::object();
    const auto& table = EventFlag::Instance().globalBitFlags;
    for (const EventFlags flag : {EventFlags::FirstTutorial_Box, EventFlags::FirstTutorial_Shop}) {
      const Hash32 key = Hash32::ComputeCrc32(EventFlagName(flag), kStringEncode::UTF8);
      flags[EventFlagName(flag)] = table.IsExist(key) && table.Get(key);
    }
    return flags;
  });
  _engine.AddStateProvider("sound", []() -> nlohmann::json {
    const SoundManager& sound = SoundManager::GetInstance();
    return {{"bgm", sound.CurrentMusicName()},
            {"bgmVolume", SoundManager::GetVolumeBGM()},
            {"seVolume", SoundManager::GetVolumeSE()},
            {"se", sound.FramePlayedSE()}};
  });
  _engine.AddStateProvider("windows", [world]() -> nlohmann::json {
    nlohmann::json open = nlohmann::json::array();
    for (const auto& scene : world->scenes()) {
      for (const auto& root : scene->roots()) CollectOpenWindows(*root, open);
    }
    return open;
  });
  // The displayed anima: species, growth and what its model shows (null while none).
  _engine.AddStateProvider("anima", []() -> nlohmann::json {
    BaseAnima* anima = GameUtility::SearchDisplayAnimaInfo();
    if (!anima) return nullptr;
    engine::GameObject* root = anima->GetAnimaRootObj();
    engine::Animator* animator = root ? root->GetComponentInChildren<engine::Animator>(false) : nullptr;
    return {{"userAnimaID", anima->userAnimaID}, {"animaID", anima->GetAnimaID()}, {"level", anima->m_level},
            {"exp", anima->m_exp},          {"built", anima->IsBuild()},   {"motion", MotionName(animator)}};
  });
  // The title the game gives the desktop window ("" before it gave one).
  _engine.AddStateProvider("windowTitle", [&_engine]() -> nlohmann::json { return _engine.windowTitle(); });
  // The home scene's sleep, while the home scene is loaded (null otherwise). Times in whole
  // seconds, as the player sees them.
  _engine.AddStateProvider("sleep", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("MainGame");
    const MainGame* mainGame = root ? root->GetComponent<MainGame>() : nullptr;
    if (!mainGame) return nullptr;
    const SleepManager* sleep = root->GetComponent<SleepManager>();
    engine::GameObject* timer = world->Find("Timer");
    const TimeCounter* counter = timer ? timer->GetComponent<TimeCounter>() : nullptr;
    return {{"sceneState", MainGame::SceneStateName(mainGame->m_sceneState)},
            {"sleepState", MainGame::SleepStateName(mainGame->m_sleepState)},
            {"isSleep", sleep && sleep->IsSleeping()},
            {"isSuccess", sleep && sleep->IsSleepSuccess()},
            {"sleepEnd", SleepManager::SleepEndName(sleep ? sleep->GetSleepEnd() : SleepManager::SleepEnd::NONE)},
            {"timeLimit", counter ? counter->GetUnixTimeLimit() : 0},
            {"settingTime", counter ? counter->GetUnixSettingTime() : 0}};
  });
  // The first active camera with an outline effect or an aspect adaptation (null without one):
  // its command lists by name, in the order added, and the aspect scale it applies.
  _engine.AddStateProvider("camera", [world]() -> nlohmann::json {
    std::vector<engine::Camera*> cameras;
    engine::FindCameras(*world, cameras);
    for (const engine::Camera* camera : cameras) {
      const auto* effect = camera->gameObject().GetComponent<PostEffect>();
      const auto* custom = camera->gameObject().GetComponent<CustomCamera>();
      if (!effect && !custom) continue;
      nlohmann::json names = nlohmann::json::array();
      if (effect) {
        for (const auto& [event, buffer] : effect->commandBuffers()) names.push_back(buffer->name);
      }
      nlohmann::json state = {{"name", camera->gameObject().name()}, {"commandBuffers", names}, {"targets", camera->colorBuffers().size()}};
      if (custom) {
        const engine::Vec4& s = custom->m_adaptiveScale;
        state["adaptiveScale"] = {s.x, s.y, s.z, s.w};
        state["screenAspectRatio"] = custom->screenAspectRatio;
      }
      return state;
    }
    return nullptr;
  });
  // The story and menus, while their scenes or panels are loaded (null otherwise).
  _engine.AddStateProvider("prologue", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("Prologue");
    const Prologue* prologue = root ? root->GetComponent<Prologue>() : nullptr;
    if (!prologue) return nullptr;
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
    if (!menu) return nullptr;
    auto shown = [](const engine::Weak<engine::Text>& _text) { return _text ? _text->text() : std::string(); };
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
    return {{"sceneState", Credit::SceneStateName(credit->m_sceneState)},
            {"scrollY", credit->m_fScrollY},
            {"hold", credit->m_isScreenTouchHold}};
  });
  // The egg shop while it is loaded (null otherwise): its states, the group shown and the ring,
  // item by item in ring order, with the texts the player reads.
  _engine.AddStateProvider("eggShop", [world]() -> nlohmann::json { return EggShopStateJson(*world); });
  // The evolution scene, while it is loaded (null otherwise): its states by name, the species
  // before and after, the player's answer and what the change did.
  _engine.AddStateProvider("evolution", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("Evolution");
    const Evolution* evo = root ? root->GetComponent<Evolution>() : nullptr;
    if (!evo) return nullptr;
    const auto isActive = [world](const char* _name) { return world->Find(_name) != nullptr; };
    static constexpr const char* ANSWERS[] = {"NONE", "OK", "YES", "NO"};
    const auto answer = static_cast<size_t>(evo->answer());
    return {{"sceneState", Evolution::SceneStateName(evo->m_sceneState)},
            {"sceneSubState", Evolution::SceneSubStateName(evo->m_sceneSubState)},
            {"userAnimaID", evo->m_userAnimaID},
            {"srcAnimaID", evo->m_srcAnimaID},
            {"dstAnimaID", evo->m_dstAnimaID},
            {"answer", answer < std::size(ANSWERS) ? ANSWERS[answer] : ""},
            {"isConfirmed", evo->isConfirmed()},
            {"isEvolved", evo->isEvolved()},
            {"isFirstTutorial", evo->isFirstTutorial()},
            {"isCancelled", evo->isCancelled()},
            {"srcActive", isActive(Evolution::SRC_ANIMA_NAME)},
            {"dstActive", isActive(Evolution::DST_ANIMA_NAME)},
            {"effectActive", isActive(Evolution::EVOLVE_EFFECT_NAME)}};
  });
  // The box scene, while it is loaded (null otherwise): its state, the order, the cells as user
  // anima ids in grid order, the cursor, the favourites, the chosen anima and the scroll.
  _engine.AddStateProvider("boxMenu", [world]() -> nlohmann::json {
    engine::GameObject* root = world->Find("BoxMenu");
    const BoxMenu* menu = root ? root->GetComponent<BoxMenu>() : nullptr;
    if (!menu) return nullptr;
    engine::GameObject* canvas = world->Find("BoxCanvas");
    const BoxManager* manager = canvas ? canvas->GetComponent<BoxManager>() : nullptr;
    nlohmann::json state = {{"sceneState", BoxMenu::SceneStateName(menu->m_sceneState)}};
    if (!manager) return state;
    nlohmann::json cells = nlohmann::json::array();
    nlohmann::json favorites = nlohmann::json::array();
    for (const BoxContent* c : manager->m_boxContentsList) {
      cells.push_back(c->userAnimaID());
      if (c->IsFavorite()) favorites.push_back(c->userAnimaID());
    }
    const BoxContent* selected = manager->selectContent();
    const engine::GameObject* cursor = manager->m_selectCuesorImage.Get();
    const BoxScrollView* scroll = manager->scrollView();
    const engine::GameObject* model = manager->m_boxAnimaModel.Get();
    const BaseAnima* modelAnima = model ? model->GetComponent<BaseAnima>() : nullptr;
    state["isBuild"] = manager->m_isBuild;
    state["sortType"] = BoxContentSorter::SortTypeName(manager->m_sortType);
    state["cells"] = std::move(cells);
    state["favorites"] = std::move(favorites);
    state["selected"] = selected ? nlohmann::json(selected->userAnimaID()) : nlohmann::json(nullptr);
    state["cursor"] = {{"visible", cursor && cursor->activeInHierarchy()},
                       {"index", selected ? manager->IndexOf(selected) : -1}};
    state["model"] = modelAnima ? nlohmann::json(modelAnima->userAnimaID) : nlohmann::json(nullptr);
    state["scroll"] = {{"offset", scroll ? scroll->scroll() : 0.0f},
                       {"max", scroll ? scroll->maxScroll() : 0.0f},
                       {"velocity", scroll ? scroll->velocity() : 0.0f},
                       {"dragging", scroll && scroll->isDragging()}};
    return state;
  });
  _engine.AddScriptCommand("debug-flag", {.minArgs = 2, .maxArgs = 2, .run = DebugFlag});
  _engine.AddScriptCommand("debug-scene", {.minArgs = 1, .maxArgs = 1, .run = DebugScene});
  _engine.AddScriptCommand("debug-user", {.minArgs = 2, .maxArgs = 2, .run = DebugUser});
  _engine.AddScriptCommand("debug-box-add", {.minArgs = 2, .maxArgs = 3, .run = DebugBoxAdd});
  _engine.AddScriptCommand("debug-anima", {.minArgs = 1, .maxArgs = 3, .run = DebugAnima});
}

void ResetGameStatics() {
  GameUtility::ResetForNewWorld();
  GameDataUtility::ResetForNewWorld();
  SoundManager::ResetForNewWorld();
  SaveStore::Reset();
  EventFlag::ResetForNewWorld();
  BoxMenuResources::Dispose();
}

}  // namespace game
