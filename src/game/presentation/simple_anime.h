// A one-shot slide-and-fade of an interface element: from a start position and alpha to an end
// one, each over its own time, once `Begin` is called.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui.h"

namespace game {

enum class SimpleAnimeID : uint32_t { IN = 0, LOOP = 1, OUT = 2 };

class SimpleAnime : public engine::Component {
 public:
  engine::Vec2 m_vStartPos{};
  engine::Vec2 m_vEndPos{};
  float m_fMovePosAnimeTime = 0.0f;
  SimpleAnimeID m_animeID = SimpleAnimeID::IN;
  float m_fStartAlpha = 1.0f;
  float m_fEndAlpha = 1.0f;
  float m_fMoveAlphaAnimeTime = 0.0f;
  float m_fPosAnimeTime = 0.0f;
  float m_fAlphaAnimeTime = 0.0f;
  bool m_isDoingAnime = false;
  engine::Weak<engine::CanvasGroup> m_refCGroupComp;

  void Start() override;
  void Update(float _deltaTime) override;

  void Begin() noexcept;
  void Clear() noexcept;
  [[nodiscard]] bool IsDoingAnime() const noexcept { return m_isDoingAnime; }
  [[nodiscard]] bool IsEndAnime() const noexcept { return !m_isDoingAnime; }
  [[nodiscard]] SimpleAnimeID GetAnimeID() const noexcept { return m_animeID; }
};

}  // namespace game
