/*
 * Lets the player change the volumes, move progress to or from a file and open the credits. A
 * change of volume goes through LevelToVolume straight to `SoundManager`, while the settings
 * record is written only by OnSaveButton. Cancel and the credits button run Reset and then
 * ApplyVolumes, which bring panel and sound back to the record. File transfers and the change of
 * scene run as coroutines over several frames, and `m_isTransferring` and `m_isChangingScene` keep
 * a second one of the same kind from starting meanwhile.
 */
#include "game/story/option_menu.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"
#include "engine/file_dialog.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "game/core/game_def.h"
#include "game/data/text_format.h"
#include "game/save/game_data_utility.h"
#include "game/save/save_transfer.h"
#include "game/save/user_setting_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/msg_win.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

float OptionMenu::LevelToVolume(bool _isEnable, int32_t _level) noexcept {
  if (!_isEnable) return 0.0f;
  // Level 0 gives 0 and VOLUME_LEVEL_MAX gives 1; a level outside is first brought to the nearer
  // end, so the result stays within the 0 to 1 that `SoundManager` takes.
  return static_cast<float>(std::clamp(_level, 0, VOLUME_LEVEL_MAX)) / static_cast<float>(VOLUME_LEVEL_MAX);
}

int32_t OptionMenu::ClampLevel(int32_t _level, int32_t _change) noexcept {
  // Widened, so that no change can overflow on its way to the limit.
  const int64_t level = static_cast<int64_t>(_level) + static_cast<int64_t>(_change);
  // Level 0 with a change of -1 gives 0 again. The handlers take an unchanged level as a press
  // past the limit.
  return static_cast<int32_t>(std::clamp<int64_t>(level, 0, VOLUME_LEVEL_MAX));
}

void OptionMenu::Start() { Reset(); }

// A missing switch reads as off, which makes the volume 0.
bool OptionMenu::IsBGMEnable() const noexcept {
  const engine::Toggle* toggle = m_BGMToggle.Get();
  return toggle && toggle->isOn();
}

bool OptionMenu::IsSEEnable() const noexcept {
  const engine::Toggle* toggle = m_SEToggle.Get();
  return toggle && toggle->isOn();
}

// Copies the record into the panel only. Nothing reaches the sound from here, so a caller that has
// to undo audible changes calls ApplyVolumes afterwards.
void OptionMenu::Reset() {
  if (const UserSettingData* settings = GameDataUtility::GetUserSettingData()) {
    // A hand-edited file may hold any number; the panel only ever shows a step it can reach.
    m_bgmVolumeLevel = std::clamp(settings->GetBgmVolumeLevel(), 0, VOLUME_LEVEL_MAX);
    m_seVolumeLevel = std::clamp(settings->GetSeVolumeLevel(), 0, VOLUME_LEVEL_MAX);
    // Without notice: putting the switches back is not a change the player made, and must
    // neither click nor set a volume of its own.
    if (engine::Toggle* toggle = m_BGMToggle.Get()) toggle->SetIsOnWithoutNotify(settings->IsBGMEnable());
    if (engine::Toggle* toggle = m_SEToggle.Get()) toggle->SetIsOnWithoutNotify(settings->IsSEEnable());
  } else {
    engine::Log::Error("OptionMenu: no settings record; the panel shows its working values");
  }
  Refresh();
}

void OptionMenu::Refresh() {
  if (engine::Text* text = m_BGMVolumeLevelText.Get()) text->SetText(std::to_string(m_bgmVolumeLevel));
  if (engine::Text* text = m_SEVolumeLevelText.Get()) text->SetText(std::to_string(m_seVolumeLevel));
  FindStepButtons();
  // The indices follow the order of `names` in FindStepButtons: music down, music up, effects
  // down, effects up.
  ShowStepPossible(m_stepButtons[0], m_bgmVolumeLevel > 0);
  ShowStepPossible(m_stepButtons[1], m_bgmVolumeLevel < VOLUME_LEVEL_MAX);
  ShowStepPossible(m_stepButtons[2], m_seVolumeLevel > 0);
  ShowStepPossible(m_stepButtons[3], m_seVolumeLevel < VOLUME_LEVEL_MAX);
}

void OptionMenu::FindStepButtons() {
  // The look-up must run only once, and before ShowStepPossible first changes a colour: it stores
  // the colours it finds as the normal look, and a later run could store the disabled ones
  // instead.
  if (m_isStepButtonsFound) return;
  m_isStepButtonsFound = true;
  const char* names[] = {"BGMVolumeDown", "BGMVolumeUp", "SEVolumeDown", "SEVolumeUp"};
  for (size_t i = 0; i < m_stepButtons.size(); ++i) {
    engine::GameObject* obj = gameObject().FindDescendant(names[i], true);
    // A button that is not found leaves its entry empty, and ShowStepPossible passes over empty
    // parts.
    if (!obj) continue;
    StepButton& step = m_stepButtons[i];
    step.button = obj->GetComponent<engine::Button>();
    step.plate = obj->GetComponent<engine::Image>();
    step.label = obj->GetComponentInChildren<engine::Text>(true);
    if (step.plate) step.plateColor = step.plate->m_color;
    if (step.label) step.labelColor = step.label->m_color;
    if (step.button) step.pressedTint = step.button->m_pressedTint;
  }
}

// Picks between the stored normal look and the disabled one, never working from the present
// colour, so it can be called repeatedly and in either direction.
void OptionMenu::ShowStepPossible(StepButton& _step, bool _isPossible) {
  // The press still reaches the handler, which does nothing past a limit; only the look changes.
  if (engine::Button* button = _step.button.Get())
    button->m_pressedTint = _isPossible ? _step.pressedTint : engine::Color{1, 1, 1, 1};
  if (engine::Image* plate = _step.plate.Get()) plate->m_color = _isPossible ? _step.plateColor : STEP_DISABLED_COLOR;
  if (engine::Text* label = _step.label.Get()) label->m_color = _isPossible ? _step.labelColor : STEP_DISABLED_LABEL_COLOR;
}

void OptionMenu::OnChangeBGMEnable() {
  // Switching off sets the volume to 0 without stopping the piece; switching on again brings back
  // the level, which the panel kept.
  SoundManager::SetVolumeBGM(LevelToVolume(IsBGMEnable(), m_bgmVolumeLevel));
  SoundManager::PlaySE("subenter");
}

void OptionMenu::OnChangeSEEnable() {
  // Set before the click is played, so the click is already heard at the new volume, and not at
  // all when the effects have just been switched off.
  SoundManager::SetVolumeSE(LevelToVolume(IsSEEnable(), m_seVolumeLevel));
  SoundManager::PlaySE("subenter");
}

void OptionMenu::OnChangeBGMVolumeLevel(int32_t _change) {
  const int32_t level = ClampLevel(m_bgmVolumeLevel, _change);
  // At a limit the press ends here, with neither click nor redraw.
  if (level == m_bgmVolumeLevel) return;
  m_bgmVolumeLevel = level;
  // While the switch is off only the number changes; OnChangeBGMEnable applies the level once the
  // music is switched on.
  if (IsBGMEnable()) SoundManager::SetVolumeBGM(LevelToVolume(true, level));
  Refresh();
  SoundManager::PlaySE("subenter");
}

void OptionMenu::OnChangeSEVolumeLevel(int32_t _change) {
  const int32_t level = ClampLevel(m_seVolumeLevel, _change);
  if (level == m_seVolumeLevel) return;
  m_seVolumeLevel = level;
  if (IsSEEnable()) SoundManager::SetVolumeSE(LevelToVolume(true, level));
  Refresh();
  SoundManager::PlaySE("subenter");
}

void OptionMenu::ApplyVolumes() const {
  SoundManager::SetVolumeBGM(LevelToVolume(IsBGMEnable(), m_bgmVolumeLevel));
  SoundManager::SetVolumeSE(LevelToVolume(IsSEEnable(), m_seVolumeLevel));
}

void OptionMenu::OnSaveButton() {
  if (m_isChangingScene) return;
  // Only the record is written here, as each change of switch or level has already reached
  // `SoundManager`.
  if (UserSettingData* settings = GameDataUtility::GetUserSettingData()) {
    settings->SetBgmVolumeLevel(m_bgmVolumeLevel);
    settings->SetSeVolumeLevel(m_seVolumeLevel);
    settings->SetBgmEnable(IsBGMEnable());
    settings->SetSeEnable(IsSEEnable());
    if (!settings->Save()) engine::Log::Error("OptionMenu: the settings could not be saved; they last until the game is closed");
  } else {
    engine::Log::Error("OptionMenu: no settings record; nothing was saved");
  }
  Close();
}

void OptionMenu::OnCancelButton() {
  if (m_isChangingScene) return;
  // Reset comes first because ApplyVolumes reads the panel, not the record. Both are needed: Reset
  // moves the switches without notice, so by itself it would leave the abandoned volumes sounding.
  Reset();
  ApplyVolumes();
  Close();
}

void OptionMenu::Close() {
  gameObject().SetActive(false);
  // The click plays on the output of `SoundManager`, not on this panel, which is inactive by now.
  SoundManager::PlaySE("enter");
}

void OptionMenu::OnCreditButton() {
  if (m_isChangingScene) return;
  // Going to the credits drops unsaved changes, just as Cancel does.
  Reset();
  ApplyVolumes();
  SoundManager::PlaySE("enter");
  // From here on Save, Cancel, Credits, export and import all return at once.
  m_isChangingScene = true;
  StartCoroutine(Col_ChangeCreditScene());
  if (engine::GameObject* mask = m_InputMaskObj.Get()) mask->SetActive(true);
}

void OptionMenu::OnExportButton() {
  if (m_isChangingScene || m_isTransferring) return;
  SoundManager::PlaySE("enter");
  // Set before the coroutine starts, so a second press is turned away at once. Col_Transfer clears
  // it on each of its ways out.
  m_isTransferring = true;
  StartCoroutine(Col_Transfer(true));
}

void OptionMenu::OnImportButton() {
  if (m_isChangingScene || m_isTransferring) return;
  SoundManager::PlaySE("enter");
  m_isTransferring = true;
  StartCoroutine(Col_Transfer(false));
}

// Asks for a path, waits for the answer frame by frame, runs the export or import and reports the
// outcome in a message window. A cancelled dialog ends it without a message; a desktop without a
// dialog gets a message but no transfer.
engine::Task OptionMenu::Col_Transfer(bool _isExport) {
  engine::World& w = world();
  if (!w.hasEngine()) {
    m_isTransferring = false;
    co_return;
  }
  engine::Engine& eng = w.engine();
  engine::FileDialogs& dialogs = eng.fileDialogs();
  dialogs.Begin({.kind = _isExport ? engine::FileDialogKind::SAVE : engine::FileDialogKind::OPEN,
                 .title = GameDataUtility::SearchText(_isExport ? "option_export_title" : "option_import_title"),
                 .suggestedName = "nappet-progress.zip",
                 .acceptLabel = GameDataUtility::SearchText(_isExport ? "option_export_accept" : "option_import_accept")});
  // The panel takes no touch while the desktop's dialog is open.
  if (engine::GameObject* mask = m_InputMaskObj.Get()) mask->SetActive(true);
  // Asked once before the loop, so an answer that is ready at once costs no frame.
  engine::FileDialogAnswer answer = dialogs.Poll();
  while (answer.state == engine::FileDialogState::PENDING) {
    co_await engine::NextFrame();
    answer = dialogs.Poll();
  }
  // Lifted before the answer is looked at; otherwise the cancelled case, which returns early,
  // would leave the panel masked.
  if (engine::GameObject* mask = m_InputMaskObj.Get()) mask->SetActive(false);
  std::string text;
  bool quitAfter = false;
  switch (answer.state) {
    case engine::FileDialogState::CANCELLED:
      m_isTransferring = false;
      co_return;
    case engine::FileDialogState::UNAVAILABLE:
      m_lastTransferMessage = answer.message;
      text = FormatText(GameDataUtility::SearchText("option_transfer_no_dialog"), answer.message);
      break;
    default: {
      const SaveTransfer transfer(eng.folders().readOnly, eng.folders().writable, GameDef::GetNowVersion());
      const SaveTransferResult r = _isExport ? transfer.Export(answer.path) : transfer.Import(answer.path);
      m_lastTransferMessage = r.message;
      (r.ok ? engine::Log::Info("OptionMenu: {}", r.message) : engine::Log::Warning("OptionMenu: {}", r.message));
      if (r.ok && _isExport)
        text = FormatText(GameDataUtility::SearchText("option_export_done"), answer.path);
      else if (r.ok)
        text = GameDataUtility::SearchText("option_import_done");
      else
        text = FormatText(GameDataUtility::SearchText(_isExport ? "option_export_failed" : "option_import_failed"), r.message);
      // Only a successful import ends the game; after an export or a failed import the player is
      // back at the panel.
      quitAfter = r.ok && !_isExport;
      break;
    }
  }
  // `m_isTransferring` stays set while the window is open, so the next transfer can start only
  // after the player has answered.
  co_await WaitMsgWinResult(GameUtility::ShowMsgWinOK(text, false));
  GameUtility::CloseMsgWinOK();
  m_isTransferring = false;
  // The imported records are read at the next start; the ones in memory must not be saved over them.
  if (quitAfter) eng.RequestQuit(0);
}

engine::Task OptionMenu::Col_ChangeCreditScene() {
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) {
    // Writes the fade's fields directly: from value 0 at time 0 to value 1 after
    // FADE_CHANGE_SCENE_SPD. The loop below then waits for it, or goes on if the fade object has
    // gone.
    fade->m_type = FadeType::FADE_OUT;
    fade->m_fNowFadeTime = 0.0f;
    fade->m_fBeginFadeValue = 0.0f;
    fade->m_fEndFadeValue = 1.0f;
    fade->m_fFadeTime = GameDef::FADE_CHANGE_SCENE_SPD;
  }
  while (FadeCtrl* fade = GameUtility::GetFadeCtrl()) {
    if (!fade->IsFadeDoing()) break;
    co_await engine::NextFrame();
  }
  if (engine::GameObject* animaObj = GameUtility::SearchDisplayAnimaObj()) world().Destroy(animaObj);
  co_await engine::NextFrame();
  // The half second is an upper limit: when the credits call PlayBGM, a piece still fading out is
  // disposed of at once.
  SoundManager::StopBGM(0.5f);
  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  if (!mgr) {
    engine::Log::Error("OptionMenu: no SceneManager on \"GameWorld\"; the credits cannot open");
    co_return;
  }
  SceneCreateInfo info;
  info.sceneID = SceneID::Credit;
  // Both requests are made in the same frame, unlike on the way back, where the credits wait for
  // the home scene's setup before they are removed.
  mgr->ReserveAddScene(info);
  mgr->ReserveRemoveScene(SceneID::MainGame);
}

}  // namespace game
