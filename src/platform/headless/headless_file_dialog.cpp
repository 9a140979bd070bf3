/*
 * Keeps two answers apart: the script command fills the next one, and Begin copies it to where
 * Poll reads it.
 */
#include "platform/headless/headless_file_dialog.h"

#include <filesystem>
#include <memory>

namespace platform::headless {

// The copy leaves m_next in place, so one command serves every dialog until another command
// replaces it; a command run after Begin does not alter the dialog already begun.
void HeadlessFileDialogs::Begin(const engine::FileDialogRequest& /*_request*/) { m_answer = m_next; }

void InstallHeadlessFileDialogs(engine::Engine& _engine) {
  auto dialogs = std::make_unique<HeadlessFileDialogs>();
  // Taken before the move empties dialogs. The command keeps this pointer without owning it, so it
  // must not run once the dialogs are destroyed.
  HeadlessFileDialogs* raw = dialogs.get();
  _engine.SetFileDialogs(std::move(dialogs));
  _engine.AddScriptCommand(
      "file-dialog",
      {.minArgs = 1, .maxArgs = 1, .run = [raw](const std::vector<std::string>& _args, std::string& _what) {
         const std::string& a = _args[0];
         if (a == "cancel") {
           raw->SetNextAnswer({.state = engine::FileDialogState::CANCELLED, .path = {}, .message = {}});
         } else if (a == "unavailable") {
           raw->SetNextAnswer({.state = engine::FileDialogState::UNAVAILABLE, .path = {}, .message = "no desktop portal runs"});
         } else if (a.empty()) {
           _what = "file-dialog needs a file, cancel or unavailable";
           return false;
         } else {
           std::error_code ec;
           raw->SetNextAnswer(
               {.state = engine::FileDialogState::CHOSEN, .path = std::filesystem::absolute(a, ec).string(), .message = {}});
         }
         return true;
       }});
}

}  // namespace platform::headless
