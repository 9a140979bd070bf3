/*
 * Fades an image by moving its opacity from a begin to an end value over a set time. BeginFadeIn
 * or BeginFadeOut stores the values, each Update advances the clock and writes the color, and the
 * type returns to NONE at the end.
 */
#include "game/scenes/fade_ctrl.h"

#include "engine/ui.h"

namespace game {

void FadeCtrl::Begin(FadeType _type, float _fFadeTime, float _fBeginFadeValue, float _fEndFadeValue) noexcept {
  m_fNowFadeTime = 0.0f;
  m_fFadeTime = _fFadeTime;
  m_fBeginFadeValue = _fBeginFadeValue;
  m_fEndFadeValue = _fEndFadeValue;
  // The type is just a marker of a running fade here; the direction comes from the two values. The
  // image first changes at the next Update.
  m_type = _type;
}

void FadeCtrl::BeginFadeIn(float _fFadeTime, float _fBeginFadeValue, float _fEndFadeValue) {
  Begin(FadeType::FADE_IN, _fFadeTime, _fBeginFadeValue, _fEndFadeValue);
}

void FadeCtrl::BeginFadeOut(float _fFadeTime, float _fBeginFadeValue, float _fEndFadeValue) {
  Begin(FadeType::FADE_OUT, _fFadeTime, _fBeginFadeValue, _fEndFadeValue);
}

void FadeCtrl::Clear() noexcept {
  m_type = FadeType::NONE;
  m_fNowFadeTime = 0.0f;
  m_fFadeTime = 0.0f;
  m_fBeginFadeValue = 0.0f;
  m_fEndFadeValue = 0.0f;
}

void FadeCtrl::Update(float _deltaTime) {
  engine::GameObject* target = m_RefObject.Get();
  // Without a target the clock stands still, so the fade waits rather than running out.
  if (!target || m_type == FadeType::NONE) return;
  m_fNowFadeTime += _deltaTime;
  const bool finished = m_fNowFadeTime >= m_fFadeTime;
  if (finished) m_fNowFadeTime = m_fFadeTime;
  // A finished fade shows exactly its end value, also when its time is 0.
  const float opacity =
      finished ? m_fEndFadeValue : m_fBeginFadeValue + (m_fEndFadeValue - m_fBeginFadeValue) * (m_fNowFadeTime / m_fFadeTime);
  if (auto* image = target->GetComponent<engine::Image>()) {
    image->m_color = engine::Color{m_FadeColor.r, m_FadeColor.g, m_FadeColor.b, opacity};
  }
  if (finished) m_type = FadeType::NONE;
}

}  // namespace game
