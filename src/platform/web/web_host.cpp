#include "platform/web/web_host.h"

#include <emscripten.h>
#include <unicode/putil.h>

#include <memory>
#include <utility>

#include "engine/files.h"

// The page's side (web/nappet_pre.js defines Module.nappetPersist).
EM_JS(void, nappet_persist_saves, (), {
  if (Module.nappetPersist) Module.nappetPersist();
});
EM_JS(void, nappet_report_end, (int status, const char* message), {
  window.nappetScript = {done: true, status: status, message: UTF8ToString(message)};
  if (Module.nappetPersist) Module.nappetPersist();
});

namespace platform::web {
namespace {

struct FrameLoop {
  std::function<bool()> frame;
  std::function<void()> end;
};

void RunOne(void* _loop) {
  auto* loop = static_cast<FrameLoop*>(_loop);
  if (loop->frame()) return;
  emscripten_cancel_main_loop();
  loop->end();
  // The last change of the run (the preferences' flush) reaches IndexedDB too.
  nappet_persist_saves();
}

void OnFileChanged(const std::string& _path) {
  // Only the save folder lives in IndexedDB; a screenshot of a script stays in memory.
  if (_path.rfind(SAVE_DIR, 0) != 0) return;
  nappet_persist_saves();
}

}  // namespace

void UseIcuData(const std::string& _folder) { u_setDataDirectory(_folder.c_str()); }

void PersistFileChanges() { engine::SetFileChangedHook(&OnFileChanged); }

void RunFrames(std::function<bool()> _frame, std::function<void()> _end) {
  // Lives as long as the page: the browser calls it until the run ends.
  auto* loop = new FrameLoop{std::move(_frame), std::move(_end)};
  // 0: the browser's own frame rate (requestAnimationFrame); true: main does not return.
  emscripten_set_main_loop_arg(&RunOne, loop, 0, true);
  __builtin_unreachable();
}

void ReportScriptEnd(int _status, const std::string& _message) { nappet_report_end(_status, _message.c_str()); }

}  // namespace platform::web
