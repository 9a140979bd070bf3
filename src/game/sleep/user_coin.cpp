#include "game/sleep/user_coin.h"

#include <algorithm>
#include <string>

#include "engine/ui.h"
#include "game/save/game_data_utility.h"
#include "game/sleep/truncate.h"

namespace game {

void UserCoin::SyncUserCoinNum() {
  const uint32_t coins = GameDataUtility::GetUserCoinNum();
  m_coinNum = coins;
  m_prevCoinNum = coins;
  m_targetCoinNum = coins;
  m_fCountUpAnimeFrame = ANIME_DELTA_TIME;
}

bool UserCoin::IsInFullView() const noexcept {
  const engine::Text* text = m_CoinText.Get();
  const engine::GameObject& shown = text ? text->gameObject() : gameObject();
  return shown.activeInHierarchy() && engine::GroupAlpha(shown) >= 1.0f;
}

void UserCoin::Update(float _deltaTime) {
  const uint32_t coins = m_holdCoinNum.value_or(GameDataUtility::GetUserCoinNum());
  if (coins != m_targetCoinNum) {
    if (coins > m_targetCoinNum) {
      m_prevCoinNum = m_coinNum;
      m_fCountUpAnimeFrame = 0.0f;
    } else {
      m_prevCoinNum = coins;
      m_fCountUpAnimeFrame = ANIME_DELTA_TIME;
    }
    m_targetCoinNum = coins;
  }
  // The count waits while the counter is out of sight (faded out with the header during a
  // sleep), so that the player sees the stars of a rest counted up once the header is back.
  if (IsInFullView()) m_fCountUpAnimeFrame = std::min(m_fCountUpAnimeFrame + _deltaTime, ANIME_DELTA_TIME);

  // A count-up of no length (a scene setting of 0) is already at its end.
  const float rate = ANIME_DELTA_TIME > 0.0f ? m_fCountUpAnimeFrame / ANIME_DELTA_TIME : 1.0f;
  const uint32_t span = m_targetCoinNum - m_prevCoinNum;
  // Single precision rounds large spans up; the count never passes its target.
  m_coinNum = m_prevCoinNum + std::min(TruncateToUInt32(rate * static_cast<float>(span)), span);
  if (engine::Text* text = m_CoinText.Get()) m_shown.Show(*text, m_coinNum, [](uint32_t _n) { return std::to_string(_n); });
}

}  // namespace game
