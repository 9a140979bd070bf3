/*
 * Moves an element and fades its canvas group along two independent clocks. Begin rewinds both
 * clocks and raises the running flag, Update advances them and writes position and alpha, and the
 * flag drops once both have reached their durations.
 */
#include "game/presentation/simple_anime.h"

namespace game {
namespace {

// Steps an elapsed time and gives the fraction done; a duration of 0 or less is done at once.
float Advance(float& _elapsed, float _duration, float _deltaTime, bool& _finished) {
  _elapsed += _deltaTime;
  _finished = false;
  // Capping keeps the fraction from passing 1: with 0.4 s elapsed, a 0.5 s duration and a 0.2 s
  // step, 0.6 is cut to 0.5, giving fraction 1 and finished. A track that is already done reports
  // done again on each later step.
  if (_duration <= _elapsed) {
    _elapsed = _duration;
    _finished = true;
  }
  // The test also avoids a division by zero.
  return _duration <= 0.0f ? 1.0f : _elapsed / _duration;
}

}  // namespace

void SimpleAnime::Start() { m_refCGroupComp = gameObject().GetComponent<engine::CanvasGroup>(); }

// Only arms the animation; the first pose is written by the next Update, already advanced by that
// step's time.
void SimpleAnime::Begin() noexcept {
  m_isDoingAnime = true;
  m_fPosAnimeTime = 0.0f;
  m_fAlphaAnimeTime = 0.0f;
}

// Leaves the running flag alone: a running animation starts over from its beginning, an idle one
// stays idle.
void SimpleAnime::Clear() noexcept {
  m_fPosAnimeTime = 0.0f;
  m_fAlphaAnimeTime = 0.0f;
}

void SimpleAnime::Update(float _deltaTime) {
  if (!m_isDoingAnime) return;
  bool moveDone = false;
  const float moveF = Advance(m_fPosAnimeTime, m_fMovePosAnimeTime, _deltaTime, moveDone);
  const engine::Vec2 pos = m_fMovePosAnimeTime <= 0.0f ? m_vEndPos
                                                       : engine::Vec2{m_vStartPos.x + (m_vEndPos.x - m_vStartPos.x) * moveF,
                                                                      m_vStartPos.y + (m_vEndPos.y - m_vStartPos.y) * moveF};
  // Depth is written as 0 on every step, so a z value set elsewhere does not survive a running
  // animation.
  gameObject().transform().position = engine::Vec3{pos.x, pos.y, 0.0f};

  bool fadeDone = false;
  const float fadeF = Advance(m_fAlphaAnimeTime, m_fMoveAlphaAnimeTime, _deltaTime, fadeDone);
  const float alpha = m_fMoveAlphaAnimeTime <= 0.0f ? m_fEndAlpha : m_fStartAlpha + (m_fEndAlpha - m_fStartAlpha) * fadeF;
  // Without a canvas group the fade is skipped, but its clock still runs and still delays the end.
  if (engine::CanvasGroup* group = m_refCGroupComp.Get()) group->m_alpha = alpha;

  // The shorter track holds its end value until the longer one finishes.
  if (moveDone && fadeDone) m_isDoingAnime = false;
}

}  // namespace game
