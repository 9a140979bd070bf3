// The browser's stand-in for the desktop's file dialog: a file to save becomes a download, a
// file to open comes from the browser's file picker. The page's side is web/nappet_page.js.
//
// - SAVE answers at once with a path in the page's memory ("/Downloads/<suggested name>"); once
//   the caller has written the file there (in the same frame), the page hands it to the browser
//   as a download and removes it.
// - OPEN shows the picker (the tap that asked for it is the gesture it needs); the chosen file is
//   copied into the page's memory ("/Uploads/<name>") and its path is the answer; closing the
//   picker without a file cancels.
#pragma once

#include <memory>

#include "engine/file_dialog.h"

namespace platform::web {

[[nodiscard]] std::unique_ptr<engine::FileDialogs> MakeWebFileDialogs();

}  // namespace platform::web
