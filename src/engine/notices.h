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
};

// The stand-in of a platform without notifications: ShowNotice is false, and logs `_why` the
// first time.
[[nodiscard]] std::unique_ptr<Notices> MakeQuietNotices(std::string _why);

}  // namespace engine
