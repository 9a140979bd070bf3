// The star count of the home screen's header. A gain counts up over ANIME_DELTA_TIME seconds
// from the number shown; a loss (spending) shows at once.
#pragma once

#include <optional>

#include <cstdint>

#include "engine/object.h"
#include "engine/ui.h"

namespace game {

class UserCoin : public engine::Component {
 public:
  // Set in the scene.
  float ANIME_DELTA_TIME = 1.0f;  // length of the count-up, seconds
  engine::Weak<engine::Text> m_CoinText;
  engine::ShownValue<uint32_t> m_shown;  // the number the text shows

  uint32_t m_coinNum = 0;             // shown now
  uint32_t m_prevCoinNum = 0;         // where the count-up started
  uint32_t m_targetCoinNum = 0;       // what it counts toward
  float m_fCountUpAnimeFrame = 0.0f;  // seconds into the count-up

  void Start() override { SyncUserCoinNum(); }
  void Update(float _deltaTime) override;

  // Shows the star count as it is, without counting.
  void SyncUserCoinNum();
  // The counter is shown and no fade at or above it makes it fainter: a count-up goes on only then.
  [[nodiscard]] bool IsInFullView() const noexcept;
  // Keeps showing `_coinNum` while the stored count moves on (a reward stored before its show);
  // nothing lets the counter count up to the stored count from there.
  void HoldAt(std::optional<uint32_t> _coinNum) noexcept { m_holdCoinNum = _coinNum; }

 private:
  std::optional<uint32_t> m_holdCoinNum;
};

}  // namespace game
