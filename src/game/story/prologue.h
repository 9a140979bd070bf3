// The first-start story, the controller on the root "Prologue" of the scene "Prologue".
//
// It types the story lines into "MsgWinPrologue" one character at a time; a touch while a line
// is typing completes it, a touch on a completed line goes on. Before given lines the guide
// "Dovrin" fades in or out. After the last line the screen fades out, the player is given the
// starting stars and the home scene takes over. Nothing is written before that, so a player who
// leaves during the story sees it again at the next start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui.h"

namespace game {

class Prologue : public engine::Component {
 public:
  enum class SceneState : int32_t { NONE = 0, PRE_BUILD = 1, PRE_BUILD_WAIT = 2, RUN = 3 };

  // Lines 4 to 19 click as they type; the opening lines and those after them type silently.
  static constexpr int32_t TYPE_SOUND_FIRST_LINE = 4;
  static constexpr int32_t TYPE_SOUND_LAST_LINE = 19;
  // The pause after each fade of the guide, and around the end of the story.
  static constexpr float DOVRIN_FADE_PAUSE = 1.0f;
  static constexpr float END_FADE_TIME = 2.0f;
  static constexpr float END_PAUSE = 2.0f;

  // Set in the scene.
  float SHOW_TEXT_TIME_SPACE = 0.05f;
  float SHOW_TEXT_PERIOD_TIME_SPACE = 0.4f;
  int32_t SHOW_DOVRIN_TEXT_IDX = 0;
  int32_t HIDDEN_DOVRIN_TEXT_IDX = 0;
  float SHOW_DOVRIN_TIME_SPEED = 1.0f;
  std::vector<std::string> m_sPrologueText;

  SceneState m_sceneState = SceneState::NONE;

  void Awake() override;
  void Update(float _deltaTime) override;

  // True when a touch of the screen is in its first frame.
  [[nodiscard]] bool IsAnyTouchBegan() const noexcept;

  // ---- what the sequence shows, for the state dump and tests
  [[nodiscard]] int32_t lineIndex() const noexcept { return m_lineIndex; }
  // The whole current line is shown.
  [[nodiscard]] bool isLineTyped() const noexcept { return m_isTyping && m_showNum >= m_lineLength; }
  [[nodiscard]] bool isTyping() const noexcept { return m_isTyping; }
  [[nodiscard]] int32_t shownCharNum() const noexcept { return m_showNum; }
  // The guide's opacity, 0 hidden to 1 shown.
  [[nodiscard]] float dovrinAlpha() const noexcept;
  // The story has ended and the home scene is reserved.
  [[nodiscard]] bool isEnd() const noexcept { return m_isEnd; }

  // The first `_count` characters (code points) of a UTF-8 line, and a line's length in them.
  [[nodiscard]] static std::string Utf8Prefix(const std::string& _text, int32_t _count);
  [[nodiscard]] static int32_t Utf8Length(const std::string& _text) noexcept;

 private:
  void StatePreBuild();
  void StatePreBuildWait();

  engine::Task PrologueSequence();
  engine::Task FadeDovrin(bool _isShow);
  engine::Task TypeLine();
  void UpdateTypingFrame(float _deltaTime);

  engine::Weak<engine::GameObject> m_MainUICanvas;
  engine::Weak<engine::GameObject> m_MsgWinPrologue;
  engine::Weak<engine::Text> m_MsgWinPrologueText;
  engine::Weak<engine::GameObject> m_MsgWinPrologueTextPeriod;
  float m_fTypingTime = 0.0f;
  float m_fPeriodTime = 0.0f;
  int32_t m_lineIndex = 0;
  std::string m_sNowText;
  int32_t m_lineLength = 0;
  int32_t m_showNum = 0;
  int32_t m_lastSoundShowNum = -1;
  bool m_isNextLine = false;
  bool m_isTyping = false;
  bool m_isEnd = false;
  engine::Weak<engine::Image> m_DovrinSprite;
  float m_fDovrinTime = 0.0f;
};

}  // namespace game
