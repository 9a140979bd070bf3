// The desktop's file dialog through the XDG desktop portal (org.freedesktop.portal.FileChooser
// on the session bus), so the player gets the dialog of their own desktop, sandboxed or not.
// Without a session bus or a portal every request is unavailable with a line saying which.
#pragma once

#include <memory>

#include "engine/file_dialog.h"

namespace platform::sdl {

[[nodiscard]] std::unique_ptr<engine::FileDialogs> MakePortalFileDialogs();

// "file:///a%20b" as "/a b"; "" for a URI that is not a local file.
[[nodiscard]] std::string LocalPathOfUri(const std::string& _uri);

}  // namespace platform::sdl
