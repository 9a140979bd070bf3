// How the browser page's signals stand in for an app's lifecycle (see the README's table of
// what each signal reports on the phones' browsers).
//
// - The page hidden (another app or tab in front, the power button, a screen that went off, a
//   call that took the whole screen): the game pauses; a hidden page gets no frames.
// - The page visible again: the game resumes (the platform's window event does that), and the
//   absence is judged once. It counts as the player's choice to leave only when the browser
//   said that the screen stayed unlocked the whole time: the screen's lock state was watched
//   (the Idle Detection interface, with the player's leave) from the hide to the return and never
//   reported "locked". Anything else (a locked screen, a timeout, no way to watch the lock) is
//   an absence that cannot be told from a locked screen, and counts as rest.
// - Focus lost while visible (a system dialog, the notification shade, a call's banner, another
//   window beside the page): no pause at all.
//
// - A rest that ends while the page is hidden: the game cannot see it end (no frames), but the
//   end is known when the rest begins. While the page is visible nothing is scheduled; while
//   it is hidden the page looks again at the end (and every REST_END_CHECK_MS before it, as the
//   wall clock can move and a hidden page's timers run late), and shows the notice once when
//   the end has passed, the page is still hidden, the absence so far counts as rest by the rule
//   above (a chosen leave would either lose the rest or bring the player back to see it end)
//   and notifications are allowed.
//
// Plain C++ on the engine, so the rule runs and is tested without a browser; the page's script
// feeds it the signals (web_page.cpp).
#pragma once

namespace engine {
class Engine;
}

namespace platform::web {

// The signals the page reports, in the numbers its script sends.
enum class PageSignal : int {
  HIDDEN = 0,
  VISIBLE = 1,
  BLUR = 2,
  FOCUS = 3,
  SCREEN_LOCKED = 4,
  SCREEN_UNLOCKED = 5,
  SCREEN_WATCH_STARTED = 6,  // the lock state is known from now on
  SCREEN_WATCH_STOPPED = 7,
};

class PageLifecycle {
 public:
  // A page starts visible and focused, with its screen's lock unknown, until told otherwise.
  explicit PageLifecycle(engine::Engine& _engine) noexcept : m_engine(_engine) {}

  // Takes one signal; false when the number is none of PageSignal's.
  bool OnSignal(int _signal);
  void OnSignal(PageSignal _signal);

  [[nodiscard]] bool isVisible() const noexcept { return m_visible; }
  [[nodiscard]] bool isFocused() const noexcept { return m_focused; }
  // The player can see the game: the page is visible and has the focus.
  [[nodiscard]] bool InFront() const noexcept { return m_visible && m_focused; }
  [[nodiscard]] bool isScreenWatched() const noexcept { return m_screenWatched; }
  // Whether the absence now running (or the last one) is, so far, the player's choice.
  [[nodiscard]] bool isChosenLeave() const noexcept;

  // The longest the page waits between two looks at an expected rest's end while hidden.
  static constexpr double REST_END_CHECK_MS = 15000.0;
  // A rest that will end at `_endMs` (the page's wall clock, Date.now's milliseconds).
  void ExpectRestEnd(double _endMs) noexcept;
  // The rest ended (or never began): nothing is expected.
  void CancelRestEnd() noexcept;
  // Milliseconds until the page looks at the rest's end again, or negative when it need not:
  // no rest expected, the page visible, the notice already shown, or the end passed (then only
  // a locked screen reported later can still make the notice due).
  [[nodiscard]] double RestEndCheckIn(double _nowMs) const noexcept;
  // True when the notice of the rest's end is to be shown now; true once for one rest.
  [[nodiscard]] bool TakeRestEndNotice(double _nowMs, bool _noticesAllowed) noexcept;
  // The page showed the notice for the rest now expected.
  [[nodiscard]] bool isRestEndNoticeShown() const noexcept { return m_restEndExpected && m_restEndShown; }

 private:
  engine::Engine& m_engine;
  bool m_visible = true;
  bool m_focused = true;
  bool m_screenWatched = false;
  bool m_screenLocked = false;
  // Of the absence now running (or the last one).
  bool m_watchedThroughout = false;
  bool m_lockedDuring = false;
  // The rest whose end may need the page's notice.
  bool m_restEndExpected = false;
  bool m_restEndShown = false;
  double m_restEndMs = 0.0;
};

}  // namespace platform::web
