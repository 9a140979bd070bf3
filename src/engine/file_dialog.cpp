/*
 * Stands in where no file dialog exists, keeping only the reason it was made with and whether a
 * request was begun.
 */
#include "engine/file_dialog.h"

namespace engine {
namespace {

class UnavailableFileDialogs final : public FileDialogs {
 public:
  explicit UnavailableFileDialogs(std::string _why) : m_why(std::move(_why)) {}
  void Begin(const FileDialogRequest& /*_request*/) override { m_begun = true; }
  FileDialogAnswer Poll() override {
    // No call resets m_begun, so after the first request each Poll repeats the same answer.
    if (!m_begun) return {};
    return {.state = FileDialogState::UNAVAILABLE, .path = {}, .message = m_why};
  }

 private:
  std::string m_why;
  bool m_begun = false;
};

}  // namespace

std::unique_ptr<FileDialogs> MakeUnavailableFileDialogs(std::string _why) {
  return std::make_unique<UnavailableFileDialogs>(std::move(_why));
}

}  // namespace engine
