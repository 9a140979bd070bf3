// Headless file dialogs answer as the script says: the script command
// `file-dialog PATH|cancel|unavailable` sets the answer of every dialog begun after it (a
// relative PATH is taken from the working folder). Until a script says, dialogs are unavailable.
#pragma once

#include <string>

#include "engine/engine.h"
#include "engine/file_dialog.h"

namespace platform::headless {

class HeadlessFileDialogs final : public engine::FileDialogs {
 public:
  void Begin(const engine::FileDialogRequest& _request) override;
  [[nodiscard]] engine::FileDialogAnswer Poll() override { return m_answer; }

  // The answer of the dialogs to come.
  void SetNextAnswer(engine::FileDialogAnswer _answer) { m_next = std::move(_answer); }

 private:
  engine::FileDialogAnswer m_next{.state = engine::FileDialogState::UNAVAILABLE,
                                  .path = {},
                                  .message = "a headless run has no file dialog unless its script answers with file-dialog"};
  engine::FileDialogAnswer m_answer;
};

// Installs the dialogs into the engine with the `file-dialog` script command.
void InstallHeadlessFileDialogs(engine::Engine& _engine);

}  // namespace platform::headless
