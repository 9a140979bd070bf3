// The desktop's file dialog, for choosing where a file goes or which file to open. The platform
// provides it (the desktop portal on the desktop, scripted answers headless); a platform that
// has none answers every request as unavailable, with a line that says why.
//
// One dialog at a time: `Begin` opens it, `Poll` gives its answer once it has one (call it once a
// frame; it stays PENDING while the dialog is open).
#pragma once

#include <memory>
#include <string>

namespace engine {

enum class FileDialogKind { SAVE, OPEN };

struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::OPEN;
  std::string title;
  std::string suggestedName;  // SAVE: the file name offered
  std::string acceptLabel;    // the confirming button's label ("" for the desktop's own)
};

enum class FileDialogState { PENDING, CHOSEN, CANCELLED, UNAVAILABLE };

struct FileDialogAnswer {
  FileDialogState state = FileDialogState::PENDING;
  std::string path;     // CHOSEN: the local file
  std::string message;  // UNAVAILABLE: why, in one line
};

class FileDialogs {
 public:
  virtual ~FileDialogs() = default;
  // Opens a dialog; a dialog still open is forgotten.
  virtual void Begin(const FileDialogRequest& _request) = 0;
  // The answer of the last dialog begun (PENDING while it is open or when none was begun).
  [[nodiscard]] virtual FileDialogAnswer Poll() = 0;
};

// The stand-in of a platform without dialogs: every request is unavailable with `_why`.
[[nodiscard]] std::unique_ptr<FileDialogs> MakeUnavailableFileDialogs(std::string _why);

}  // namespace engine
