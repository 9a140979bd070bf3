// The score window of a successful sleep, on "ResultWin" under "MainUICanvas": four lines (the
// base score, the rarity bonus, the frame bonus, the total), each showing its score while the
// window is open, and below them the experience gained and the level reached. The reward computation fills the scores; the
// success show clears the window, opens it and waits for its OK.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/ui.h"
#include "game/scenes/msg_win.h"

namespace game {

// Index into the score lines.
enum class ResultWinTextKind : int32_t {
  BASE_SCORE = 0,
  RARE_BONUS_SCORE = 1,
  PANEL_BONUS_SCORE = 2,
  TOTAL_SCORE = 3,
  MAX_NUM = 4,
};

struct ResultWinInfo {
  int32_t score = 0;
  int32_t scoreWorkCount = 0;
};

class ResultWin : public MsgWin {
 public:
  static constexpr size_t LINE_NUM = static_cast<size_t>(ResultWinTextKind::MAX_NUM);
  // Kept for a count-up of the lines; nothing shows it.
  static constexpr float RESULT_COUNTUP_TIME = 0.5f;

  // Set in the scene: one text per line, in the order of ResultWinTextKind.
  std::vector<engine::Weak<engine::Text>> m_ScoreTexts;
  std::array<ResultWinInfo, LINE_NUM> m_ResultWinInfos{};
  // Reset by Clear; nothing shows them.
  ResultWinTextKind m_nowCountKind = ResultWinTextKind::BASE_SCORE;
  float m_fCountupTime = 0.0f;

  // Every line "0", the count-up back to its start, the answer NONE. Hides MsgWin::Clear, which
  // only resets the answer.
  void Clear();
  // A layout without its four lines is reported once, naming the field to set.
  void Start() override;
  void Update(float _deltaTime) override;

  // Set in the scene: the lines of what the anima gained, beside the scores.
  engine::Weak<engine::Text> m_ExpGainedText;
  engine::Weak<engine::Text> m_LevelReachedText;
  uint32_t m_expGained = 0;
  uint32_t m_levelBefore = 0;
  uint32_t m_levelReached = 0;
  // The experience the rest gave and the level it took the anima from and to.
  void SetGrowth(uint32_t _expGained, uint32_t _levelBefore, uint32_t _levelReached) noexcept;
  // "+1200", and "Lv 9 → 12" (or "Lv 12" when unchanged).
  [[nodiscard]] static std::string ExpGainedText(uint32_t _exp);
  [[nodiscard]] static std::string LevelReachedText(uint32_t _before, uint32_t _reached);

  [[nodiscard]] ResultWinInfo& GetInfo(ResultWinTextKind _kind) { return m_ResultWinInfos.at(static_cast<size_t>(_kind)); }
  void SetScore(ResultWinTextKind _kind, int32_t _score) { GetInfo(_kind).score = _score; }

 private:
  void SetLineText(size_t _line, const std::string& _text);
};

}  // namespace game
