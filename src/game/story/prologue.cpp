/*
 * Plays a scripted story scene as a small state machine that hands over to one coroutine. Update
 * polls until the setup component and the guide image exist, then starts PrologueSequence and has
 * nothing more to do. The sequence awaits FadeDovrin and TypeLine line by line, and TypeLine runs
 * UpdateTypingFrame once a frame. They pass the clock, the shown count and the next-line flag
 * through members, so two lines must not be typed at once. Window parts are held weakly and
 * checked at each use, so a missing one loses its display while the sequence goes on.
 */
#include "game/story/prologue.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "game/core/debug_utility.h"
#include "game/core/game_def.h"
#include "game/save/game_data_utility.h"
#include "game/save/user_data.h"
#include "game/scenes/fade_ctrl.h"
#include "game/scenes/game_utility.h"
#include "game/scenes/scene_manager.h"
#include "game/sound/sound_manager.h"

namespace game {

// ---- UTF-8 lines: typing goes by characters, never splitting a multi-byte one

int32_t Prologue::Utf8Length(const std::string& _text) noexcept {
  const auto* s = reinterpret_cast<const uint8_t*>(_text.data());
  const size_t n = _text.size();
  int32_t count = 0;
  // U8_FWD_1 moves i past one whole character, so the loop body has nothing else to do. "aé" is
  // three bytes and counts as 2. Malformed bytes still move i forward, so the loop ends.
  for (size_t i = 0; i < n; ++count) U8_FWD_1(s, i, n);
  return count;
}

std::string Prologue::Utf8Prefix(const std::string& _text, int32_t _count) {
  if (_count <= 0) return {};
  const auto* s = reinterpret_cast<const uint8_t*>(_text.data());
  const size_t n = _text.size();
  size_t end = 0;
  // Steps with the same macro as Utf8Length, so a prefix of that length is the whole line. For
  // "aéb" and a count of 2, end stops at byte 3. A count past the end returns the full text.
  for (int32_t seen = 0; seen < _count && end < n; ++seen) U8_FWD_1(s, end, n);
  return _text.substr(0, end);
}

// ---- the controller

void Prologue::Awake() {
  DebugUtility::Print("[Prologue] Start");
  m_sceneState = SceneState::PRE_BUILD;
}

void Prologue::Update(float /*_deltaTime*/) {
  switch (m_sceneState) {
    case SceneState::PRE_BUILD:
      StatePreBuild();
      break;
    case SceneState::PRE_BUILD_WAIT:
      StatePreBuildWait();
      break;
    case SceneState::RUN:
    case SceneState::NONE:
      break;
  }
}

bool Prologue::IsAnyTouchBegan() const noexcept {
  const auto& touches = world().engine().input().touches();
  return std::any_of(touches.begin(), touches.end(),
                     [](const engine::Touch& _t) { return _t.phase == engine::TouchPhase::BEGAN; });
}

float Prologue::dovrinAlpha() const noexcept {
  const engine::Image* sprite = m_DovrinSprite.Get();
  return sprite ? sprite->m_color.a : 0.0f;
}

void Prologue::StatePreBuild() {
  if (gameObject().GetComponent<SceneSetup>()) m_sceneState = SceneState::PRE_BUILD_WAIT;
}

void Prologue::StatePreBuildWait() {
  engine::GameObject* dovrin = world().Find("Dovrin");
  engine::Image* sprite = dovrin ? dovrin->GetComponent<engine::Image>() : nullptr;
  // Until the guide image exists the state stays as it is and the next Update tries again, so
  // neither SetupEnd nor the story can run before it.
  if (!sprite) return;
  m_DovrinSprite = sprite;
  // Fully transparent from the start, because FadeDovrin(true) counts up from 0 and a visible
  // guide would jump.
  sprite->m_color = engine::Color{1.0f, 1.0f, 1.0f, 0.0f};
  if (SceneSetup* setup = gameObject().GetComponent<SceneSetup>()) setup->SetupEnd();
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) {
    fade->m_fBeginFadeValue = 1.0f;
    fade->m_fEndFadeValue = 0.0f;
    fade->m_type = FadeType::FADE_IN;
    fade->m_fFadeTime = 0.0f;
    fade->m_fNowFadeTime = 0.0f;
  }
  GameUtility::SetInputEnable(true);
  StartCoroutine(PrologueSequence());
  // Leaving the waiting state keeps the next Update from starting a second PrologueSequence over
  // the same members.
  m_sceneState = SceneState::RUN;
}

engine::Task Prologue::FadeDovrin(bool _isShow) {
  m_fDovrinTime = 0.0f;
  while (true) {
    m_fDovrinTime += world().deltaTime();
    // A duration of zero or less shows (or hides) the guide at once.
    const float t = SHOW_DOVRIN_TIME_SPEED > 0.0f ? m_fDovrinTime / SHOW_DOVRIN_TIME_SPEED : 1.0f;
    // SHOW_DOVRIN_TIME_SPEED acts as a duration in seconds: at 2.0, after 0.5 s, t is 0.25, so the
    // opacity is 0.25 when showing and 0.75 when hiding. The clamps hold the overshoot of the last
    // frame.
    if (engine::Image* sprite = m_DovrinSprite.Get()) sprite->m_color.a = _isShow ? std::min(1.0f, t) : std::max(0.0f, 1.0f - t);
    // Tested after the opacity is set, so the loop leaves with the fade at its full end value.
    if (m_fDovrinTime > SHOW_DOVRIN_TIME_SPEED) break;
    co_await engine::NextFrame();
  }
  co_await engine::WaitSeconds(DOVRIN_FADE_PAUSE);
}

void Prologue::UpdateTypingFrame(float _deltaTime) {
  m_fTypingTime += _deltaTime;
  // A time per character of zero or less types the whole line at once.
  if (SHOW_TEXT_TIME_SPACE > 0.0f) {
    // At 0.05 s per character, 0.22 s gives 4.4, so 4 characters. The clock keeps running while a
    // finished line waits for a touch, so the limit to the line length comes before the cast to an
    // integer.
    const double typed = std::floor(static_cast<double>(m_fTypingTime) / static_cast<double>(SHOW_TEXT_TIME_SPACE));
    m_showNum = static_cast<int32_t>(std::min(static_cast<double>(m_lineLength), typed));
  } else {
    m_showNum = m_lineLength;
  }
  // Compares counts rather than characters, so a frame that adds several characters clicks once.
  // The -1 set by TypeLine differs from any count, so the first frame of a line in this range
  // clicks too.
  if (m_lineIndex >= TYPE_SOUND_FIRST_LINE && m_lineIndex <= TYPE_SOUND_LAST_LINE && m_showNum != m_lastSoundShowNum) {
    m_lastSoundShowNum = m_showNum;
    SoundManager::PlaySE("win_word");
  }
  if (IsAnyTouchBegan()) {
    if (m_showNum < m_lineLength) {
      m_showNum = m_lineLength;
      // The clock has to jump along with the count. Otherwise the next frame would work out the
      // count from the old time and take the added characters away again.
      m_fTypingTime = SHOW_TEXT_TIME_SPACE * static_cast<float>(m_lineLength);
    } else {
      m_isNextLine = true;
    }
  }
  if (engine::Text* text = m_MsgWinPrologueText.Get()) text->SetText(Utf8Prefix(m_sNowText, m_showNum));
  if (m_showNum >= m_lineLength) {
    m_fPeriodTime += _deltaTime;
    const float period = 2.0f * SHOW_TEXT_PERIOD_TIME_SPACE;
    // A period of zero would make the loop below endless, as subtracting it changes nothing.
    if (period > 0.0f) {
      while (m_fPeriodTime > period) m_fPeriodTime -= period;
    }
    // On for the first half of the period, off for the second. With 0.4 the period is 0.8: at 0.5
    // the mark is hidden, and at 1.0 the time wraps to 0.2 and it shows again.
    if (engine::GameObject* mark = m_MsgWinPrologueTextPeriod.Get()) mark->SetActive(m_fPeriodTime < SHOW_TEXT_PERIOD_TIME_SPACE);
  }
}

engine::Task Prologue::TypeLine() {
  if (engine::Text* text = m_MsgWinPrologueText.Get()) text->SetText("");
  m_fTypingTime = 0.0f;
  m_fPeriodTime = 0.0f;
  m_isNextLine = false;
  m_lineLength = Utf8Length(m_sNowText);
  m_showNum = 0;
  m_lastSoundShowNum = -1;
  m_isTyping = true;
  while (true) {
    UpdateTypingFrame(world().deltaTime());
    // The wait comes before the flag is tested, so the next line starts in a later frame. Without
    // it, the touch that ended this line would still count as begun and complete the next one as
    // well.
    co_await engine::NextFrame();
    if (m_isNextLine) break;
  }
  m_isTyping = false;
  if (engine::GameObject* mark = m_MsgWinPrologueTextPeriod.Get()) mark->SetActive(false);
}

engine::Task Prologue::PrologueSequence() {
  engine::GameObject* canvas = nullptr;
  co_await engine::WaitUntil([&] {
    canvas = world().Find("MainUICanvas");
    return canvas != nullptr;
  });
  m_MainUICanvas = canvas;
  co_await engine::WaitSeconds(0.5f);

  if (engine::GameObject* c = m_MainUICanvas.Get()) {
    m_MsgWinPrologue = c->FindChild("MsgWinPrologue");
    if (engine::GameObject* win = m_MsgWinPrologue.Get()) win->SetActive(true);
  }
  // The sequence carries on without the window: touches still step through the lines, and the
  // ending still runs.
  if (!m_MsgWinPrologue) engine::Log::Error("Prologue: no \"MsgWinPrologue\" under \"MainUICanvas\"; the story is not shown");
  co_await engine::WaitSeconds(0.5f);

  if (engine::GameObject* win = m_MsgWinPrologue.Get()) {
    engine::GameObject* textObj = win->FindChild("MsgWinPrologueText");
    m_MsgWinPrologueText = textObj ? textObj->GetComponent<engine::Text>() : nullptr;
    m_MsgWinPrologueTextPeriod = win->FindChild("MsgWinPrologueTextPeriod");
  }
  if (engine::Text* text = m_MsgWinPrologueText.Get()) text->SetText("");
  if (engine::GameObject* mark = m_MsgWinPrologueTextPeriod.Get()) mark->SetActive(false);
  m_fTypingTime = 0.0f;
  m_fPeriodTime = 0.0f;
  m_lineIndex = 0;

  while (m_lineIndex < static_cast<int32_t>(m_sPrologueText.size())) {
    m_sNowText = m_sPrologueText[static_cast<size_t>(m_lineIndex)];
    // Both checks come before the line is typed, so typing waits for the fade and its pause. If
    // the two indices are equal, the guide fades in and then out before that line. An index
    // outside the list matches no line, and for this one the music is not started either.
    if (m_lineIndex == SHOW_DOVRIN_TEXT_IDX) {
      SoundManager::PlayBGM("prologue", 0.0f, 0.0f);
      co_await FadeDovrin(true);
    }
    if (m_lineIndex == HIDDEN_DOVRIN_TEXT_IDX) co_await FadeDovrin(false);
    co_await TypeLine();
    ++m_lineIndex;
  }

  if (engine::GameObject* win = m_MsgWinPrologue.Get()) win->SetActive(false);
  if (FadeCtrl* fade = GameUtility::GetFadeCtrl()) {
    fade->m_type = FadeType::FADE_OUT;
    fade->m_fNowFadeTime = 0.0f;
    fade->m_fFadeTime = END_FADE_TIME;
    fade->m_fBeginFadeValue = 0.0f;
    fade->m_fEndFadeValue = 1.0f;
    // Looked up again each frame, since the controller may be gone after a wait; the loop then
    // ends instead of using an old pointer.
    while (FadeCtrl* running = GameUtility::GetFadeCtrl()) {
      if (!running->IsFadeDoing()) break;
      co_await engine::NextFrame();
    }
  }

  // The story can be opened again by the debug scene jump; a player already past it keeps
  // their progress and is not paid twice.
  if (GameDataUtility::GetTutorialState() == TutorialState::NONE) {
    GameDataUtility::SetTutorialState(TutorialState::PROLOGUE_END);
    GameDataUtility::AddUserCoinNum(GameDef::FIRST_GIVE_STAR_NUM);
    if (UserData* user = GameDataUtility::GetUserData(); user && !user->Save()) {
      engine::Log::Error("Prologue: the player record could not be saved; the story shows again at the next start");
    }
  }
  co_await engine::WaitSeconds(END_PAUSE);

  engine::GameObject* worldObj = GameUtility::GetGameWorldObj();
  SceneManager* mgr = worldObj ? worldObj->GetComponent<SceneManager>() : nullptr;
  // Leaving here keeps m_isEnd false, so isEnd() does not report a change of scene that was not
  // reserved.
  if (!mgr) {
    engine::Log::Error("Prologue: no SceneManager on \"GameWorld\"; the home scene cannot open");
    co_return;
  }
  SceneCreateInfo info;
  info.sceneID = SceneID::MainGame;
  mgr->ReserveAddScene(info);
  mgr->ReserveRemoveScene(SceneID::Prologue);
  m_isEnd = true;
}

}  // namespace game
