/*
 * Keeps the page's state as signals change it, pauses the engine when the page hides, and decides
 * whether an absence was the player's choice. That judgement rests on two flags set at the hide
 * and updated until the return, and it also decides whether a rest's end may be announced.
 */
#include "platform/web/page_lifecycle.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/log.h"

namespace platform::web {

bool PageLifecycle::isChosenLeave() const noexcept { return m_watchedThroughout && !m_lockedDuring; }

void PageLifecycle::ExpectRestEnd(double _endMs) noexcept {
  m_restEndExpected = true;
  m_restEndShown = false;
  m_restEndMs = _endMs;
}

void PageLifecycle::CancelRestEnd() noexcept {
  m_restEndExpected = false;
  m_restEndShown = false;
}

double PageLifecycle::RestEndCheckIn(double _nowMs) const noexcept {
  // With the end 40 seconds away, looks made on time come after 15, 15 and 10 seconds.
  if (!m_restEndExpected || m_restEndShown || m_visible || !(_nowMs < m_restEndMs)) return -1.0;
  return std::min(m_restEndMs - _nowMs, REST_END_CHECK_MS);
}

bool PageLifecycle::TakeRestEndNotice(double _nowMs, bool _noticesAllowed) noexcept {
  if (!m_restEndExpected || m_restEndShown || m_visible || _nowMs < m_restEndMs) return false;
  // Refusing here leaves `m_restEndShown` false, so a later call can still give the notice, for
  // instance once the screen is reported locked.
  if (isChosenLeave() || !_noticesAllowed) return false;
  m_restEndShown = true;
  return true;
}

bool PageLifecycle::OnSignal(int _signal) {
  // The signals' numbers run without gaps from first to last, so two comparisons suffice before
  // the cast.
  if (_signal < static_cast<int>(PageSignal::HIDDEN) || _signal > static_cast<int>(PageSignal::SCREEN_WATCH_STOPPED)) {
    engine::Log::Warning("the page sent an unknown lifecycle signal {}; it is ignored", _signal);
    return false;
  }
  OnSignal(static_cast<PageSignal>(_signal));
  return true;
}

void PageLifecycle::OnSignal(PageSignal _signal) {
  switch (_signal) {
    case PageSignal::HIDDEN:
      // A repeated hide must not restart the record: it would forget a lock already seen in this
      // absence.
      if (!m_visible) return;
      m_visible = false;
      m_watchedThroughout = m_screenWatched;
      m_lockedDuring = m_screenLocked;
      // Paused at the moment the page went, so the absence is measured from here.
      m_engine.Pause(false);
      return;
    case PageSignal::VISIBLE:
      if (m_visible) return;
      m_visible = true;
      // The resume itself comes with the platform's next read of its events; the leave it
      // judges is set before.
      if (isChosenLeave()) m_engine.Pause(true);
      return;
    case PageSignal::BLUR:
      m_focused = false;
      return;
    case PageSignal::FOCUS:
      m_focused = true;
      return;
    case PageSignal::SCREEN_LOCKED:
      m_screenLocked = true;
      // Unlocking does not clear this, so one lock makes the whole absence count as rest.
      if (!m_visible) m_lockedDuring = true;
      return;
    case PageSignal::SCREEN_UNLOCKED:
      m_screenLocked = false;
      return;
    case PageSignal::SCREEN_WATCH_STARTED:
      // A watch that starts while the page is hidden leaves `m_watchedThroughout` false, since the
      // time before it is unknown.
      m_screenWatched = true;
      return;
    case PageSignal::SCREEN_WATCH_STOPPED:
      m_screenWatched = false;
      m_screenLocked = false;
      // A gap in the watch leaves the absence unknown.
      m_watchedThroughout = false;
      return;
  }
}

}  // namespace platform::web
