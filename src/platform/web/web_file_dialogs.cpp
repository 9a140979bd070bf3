/*
 * Answers the engine's file dialog requests through the page's script. A request is begun once and
 * then polled: a save has its answer fixed at the beginning, while an open is asked of the page at
 * each poll until the player has chosen or cancelled.
 */
#include "platform/web/web_file_dialogs.h"

#include <emscripten.h>

#include <string>

#include "engine/files.h"

// The page's side (web/nappet_page.js defines Module.nappetPage). JavaScript, which the
// formatter would take apart.
// clang-format off
EM_JS(void, nappet_js_download_later, (const char* path, const char* name), {
  if (Module.nappetPage) Module.nappetPage.downloadLater(UTF8ToString(path), UTF8ToString(name));
});
EM_JS(void, nappet_js_open_file, (), {
  if (Module.nappetPage) Module.nappetPage.openFile();
});
// 0 pending, 1 chosen (its path copied into the buffer), 2 cancelled, 3 unavailable.
EM_JS(int, nappet_js_open_answer, (char* buffer, int size), {
  var answer = Module.nappetPage ? Module.nappetPage.openAnswer : {state: 3, path: ""};
  if (answer.state === 1) stringToUTF8(answer.path, buffer, size);
  return answer.state;
});
// clang-format on

namespace platform::web {
namespace {

constexpr const char* DOWNLOAD_DIR = "/Downloads";

class WebFileDialogs final : public engine::FileDialogs {
 public:
  // The kind is kept because the poll takes no request and must know which of the two answers to
  // look for.
  void Begin(const engine::FileDialogRequest& _request) override {
    m_kind = _request.kind;
    m_begun = true;
    if (m_kind == engine::FileDialogKind::OPEN) {
      nappet_js_open_file();
      return;
    }
    const std::string name = _request.suggestedName.empty() ? std::string("nappet-file") : _request.suggestedName;
    std::string error;
    // The caller writes to the answered path itself, so the folder has to be there before the
    // answer says CHOSEN.
    if (!engine::MakeFolders(DOWNLOAD_DIR, &error)) {
      m_saveAnswer = {.state = engine::FileDialogState::UNAVAILABLE, .message = "no room for the download: " + error};
      return;
    }
    const std::string path = std::string(DOWNLOAD_DIR) + "/" + name;
    m_saveAnswer = {.state = engine::FileDialogState::CHOSEN, .path = path};
    // Both strings are copied into JavaScript during this call, so the locals may end with the
    // function.
    nappet_js_download_later(path.c_str(), name.c_str());
  }

  [[nodiscard]] engine::FileDialogAnswer Poll() override {
    if (!m_begun) return {};
    // The stored answer is not used up: each further poll returns the same one until the next
    // request.
    if (m_kind == engine::FileDialogKind::SAVE) return m_saveAnswer;
    // The page writes here only for state 1, and at most 1024 bytes with the closing zero; for the
    // other states the buffer stays empty and unused.
    char path[1024] = {};
    switch (nappet_js_open_answer(path, static_cast<int>(sizeof path))) {
      case 1:
        return {.state = engine::FileDialogState::CHOSEN, .path = path};
      case 2:
        return {.state = engine::FileDialogState::CANCELLED};
      case 3:
        return {.state = engine::FileDialogState::UNAVAILABLE, .message = "this browser has no file picker"};
      // State 0, still pending, gives the same default answer as a poll before any request.
      default:
        return {};
    }
  }

 private:
  engine::FileDialogKind m_kind = engine::FileDialogKind::OPEN;
  bool m_begun = false;
  engine::FileDialogAnswer m_saveAnswer;
};

}  // namespace

std::unique_ptr<engine::FileDialogs> MakeWebFileDialogs() { return std::make_unique<WebFileDialogs>(); }

}  // namespace platform::web
