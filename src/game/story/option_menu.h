// The option panel of the home scene ("RootOption" under "MainUICanvas"): music and sound
// effects on or off and their volume in steps of a tenth. Every change is heard at once; only
// the save button writes the settings record. Cancel and the credits button bring the saved
// values back, so what the player hears always matches the record once the panel is left.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class OptionMenu : public engine::Component {
 public:
  static constexpr int32_t VOLUME_LEVEL_MAX = 10;

  // Set in the scene.
  engine::Weak<engine::GameObject> m_InputMaskObj;
  engine::Weak<engine::Text> m_BGMVolumeLevelText;
  engine::Weak<engine::Text> m_SEVolumeLevelText;
  engine::Weak<engine::Toggle> m_BGMToggle;
  engine::Weak<engine::Toggle> m_SEToggle;

  int32_t m_bgmVolumeLevel = 0;
  int32_t m_seVolumeLevel = 0;

  void Start() override;

  // The working steps and the switches from the settings record.
  void Reset();
  void Refresh();

  void OnChangeBGMEnable();
  void OnChangeSEEnable();
  // The switches' change handlers (the new value is read from the switch itself).
  void OnChangeBGMEnable(bool /*_isOn*/) { OnChangeBGMEnable(); }
  void OnChangeSEEnable(bool /*_isOn*/) { OnChangeSEEnable(); }

  // A step button: the working step moves by `_change`, never past 0 or VOLUME_LEVEL_MAX.
  // A change that would pass a limit stops at it; at the limit already, nothing happens (no
  // click, no change).
  void OnChangeBGMVolumeLevel(int32_t _change);
  void OnChangeSEVolumeLevel(int32_t _change);
  // The four step buttons of the panel, one step each way.
  void OnBGMVolumeUp() { OnChangeBGMVolumeLevel(1); }
  void OnBGMVolumeDown() { OnChangeBGMVolumeLevel(-1); }
  void OnSEVolumeUp() { OnChangeSEVolumeLevel(1); }
  void OnSEVolumeDown() { OnChangeSEVolumeLevel(-1); }

  void OnSaveButton();
  void OnCancelButton();
  void Close();
  void OnCreditButton();
  // Progress to and from a file the player picks in the desktop's file dialog. An export
  // tells where it went; an import replaces the saves (the current ones kept in a backup
  // folder) and closes the game, so that nothing in memory writes over what came in. Each
  // failure is told in one line, and then nothing has changed.
  void OnExportButton();
  void OnImportButton();
  // A transfer is under way (its dialog or its message window is open).
  [[nodiscard]] bool isTransferring() const noexcept { return m_isTransferring; }
  // The one-line result of the last transfer ("" before the first).
  [[nodiscard]] const std::string& lastTransferMessage() const noexcept { return m_lastTransferMessage; }

  [[nodiscard]] bool IsBGMEnable() const noexcept;
  [[nodiscard]] bool IsSEEnable() const noexcept;
  // The change to the credits has begun.
  [[nodiscard]] bool isChangingScene() const noexcept { return m_isChangingScene; }

  // `_level` moved by `_change` and held within 0 to VOLUME_LEVEL_MAX.
  [[nodiscard]] static int32_t ClampLevel(int32_t _level, int32_t _change) noexcept;
  // A step as a volume: step / VOLUME_LEVEL_MAX while on, else 0.
  [[nodiscard]] static float LevelToVolume(bool _isEnable, int32_t _level) noexcept;

  // A step button at its limit looks disabled (and takes no press look): the plate and the label
  // in these colours instead of the ones the layout gives.
  static constexpr engine::Color STEP_DISABLED_COLOR{217.0f / 255.0f, 212.0f / 255.0f, 238.0f / 255.0f, 1.0f};
  static constexpr engine::Color STEP_DISABLED_LABEL_COLOR{78.0f / 255.0f, 72.0f / 255.0f, 106.0f / 255.0f, 1.0f};

 private:
  struct StepButton {
    engine::Weak<engine::Button> button;
    engine::Weak<engine::Image> plate;
    engine::Weak<engine::Text> label;
    engine::Color plateColor{};  // the layout's own, for when the step is possible again
    engine::Color labelColor{};
    engine::Color pressedTint{};
  };
  // "BGMVolumeDown", "BGMVolumeUp", "SEVolumeDown", "SEVolumeUp" in that order, found once.
  void FindStepButtons();
  void ShowStepPossible(StepButton& _step, bool _isPossible);
  std::array<StepButton, 4> m_stepButtons{};
  bool m_isStepButtonsFound = false;

  // The working values, as the sound manager's volumes.
  void ApplyVolumes() const;
  engine::Task Col_ChangeCreditScene();
  engine::Task Col_Transfer(bool _isExport);

  bool m_isChangingScene = false;
  bool m_isTransferring = false;
  std::string m_lastTransferMessage;
};

}  // namespace game
