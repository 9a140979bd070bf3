// How the game reaches a player who is not looking at it: a system notification and the window's
// call for attention, and the screen held on while a rest runs. The platform
// provides it (the freedesktop notification service on the desktop, the browser's
// notifications and wake lock on the web); the stand-in of a platform without any says so in
// the log once and does nothing else.
#pragma once

#include <memory>
#include <string>

namespace engine {

class Notices {
 public:
  virtual ~Notices() = default;
  // True while the player can see the game: its window is shown, not minimised and has the
  // focus (the page is visible and focused in a browser).
  [[nodiscard]] virtual bool InFront() const { return true; }
  // Called when a rest begins: a platform that must ask the player for leave to show
  // notifications asks here, once; a refusal is remembered and never asked again.
  virtual void PrepareNotices() {}
  // Shows a system notification. False when none can be shown (no service, no leave).
  virtual bool ShowNotice(const std::string& _title, const std::string& _body) = 0;
  // Asks the desktop to draw the player's eye to the window (the urgency hint) until it comes
  // to the front.
  virtual void RequestAttention() {}
  // Holds the screen on (true, while a rest runs) or lets it go (false).
  virtual void KeepScreenOn(bool /*_on*/) {}
  // Called when a rest begins, with the seconds until it ends by itself and the notice that
  // says so. Nothing moves that end once the rest runs: an absence either counts as slept or
  // ends the rest. A platform on which the game runs no frames while out of sight (a hidden
  // browser page) shows this notice itself when the time comes with the game still out of
  // sight and the absence counting as rest, since the game cannot see its rest end until the
  // player returns; the others do nothing. At most one notice for one rest.
  virtual void ExpectRestEnd(double /*_secondsFromNow*/, const std::string& /*_title*/, const std::string& /*_body*/) {}
  // Called at every end of the rest (done, woken, left), after the game's own notice if it
  // showed one: nothing is expected any more.
  virtual void CancelRestEnd() {}
};

// The stand-in of a platform without notifications: ShowNotice is false, and logs `_why` the
// first time.
[[nodiscard]] std::unique_ptr<Notices> MakeQuietNotices(std::string _why);

}  // namespace engine
