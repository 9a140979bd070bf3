// How the desktop game reaches a player who looks elsewhere: a notification through the
// freedesktop notification service (libnotify on the session bus) and the window's urgency
// hint, which the window manager shows until the window has the focus again.
//
// Where no notification service runs (no session bus, or no one owns the service's name) the
// notice is not shown and the log says so once; the urgency hint is independent of it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/notices.h"

namespace platform::sdl {

struct DesktopNoticeSettings {
  // The sender's name the service shows (and groups notices by).
  std::string appName = "Nappet";
  // The notice's icon: a file path or a theme icon name; "" for none.
  std::string icon;
};

// `_windowId` gives SDL's id of the game's window (0 while none is open).
[[nodiscard]] std::unique_ptr<engine::Notices> MakeDesktopNotices(std::function<uint32_t()> _windowId,
                                                                   DesktopNoticeSettings _settings = {});

}  // namespace platform::sdl
