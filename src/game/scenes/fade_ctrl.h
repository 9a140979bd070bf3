// The screen fade: on the world scene's "FadeCanvas" / "Fade", blends the opacity of a
// full-screen image between two values over a time. Scene changes fade out (the image comes to
// cover the screen) and fade back in once the new scene is ready.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/transform.h"

namespace game {

enum class FadeType : uint32_t { NONE = 0, FADE_IN = 1, FADE_OUT = 2 };

class FadeCtrl : public engine::Component {
 public:
  // Set in the scene: the object whose image is blended, and the colour (its opacity unused).
  engine::Weak<engine::GameObject> m_RefObject;
  engine::Color m_FadeColor{0.0f, 0.0f, 0.0f, 1.0f};

  // Some callers set these directly instead of calling Begin..., with the same effect.
  FadeType m_type = FadeType::NONE;
  float m_fNowFadeTime = 0.0f;
  float m_fFadeTime = 0.0f;
  float m_fBeginFadeValue = 0.0f;  // opacity: 1 covers the screen, 0 leaves it clear
  float m_fEndFadeValue = 0.0f;

  void Start() override { Clear(); }
  void Update(float _deltaTime) override;

  // Both replace a running fade. By convention fade-ins go from 1 to 0 and fade-outs from 0 to 1.
  void BeginFadeIn(float _fFadeTime, float _fBeginFadeValue, float _fEndFadeValue);
  void BeginFadeOut(float _fFadeTime, float _fBeginFadeValue, float _fEndFadeValue);
  [[nodiscard]] bool IsFadeDoing() const noexcept { return m_type != FadeType::NONE; }
  // Back to idle; the image keeps what it shows.
  void Clear() noexcept;

 private:
  void Begin(FadeType _type, float _fFadeTime, float _fBeginFadeValue, float _fEndFadeValue) noexcept;
};

}  // namespace game
