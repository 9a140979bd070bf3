#include "platform/web/web_page.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/notices.h"
#include "platform/web/page_lifecycle.h"
#include "platform/web/web_file_dialogs.h"

// The page's side (web/nappet_page.js defines Module.nappetPage). JavaScript, which the
// formatter would take apart.
// clang-format off
EM_JS(void, nappet_js_page_attach, (), {
  if (Module.nappetPage) Module.nappetPage.attach();
});
EM_JS(void, nappet_js_prepare_notices, (), {
  if (Module.nappetPage) Module.nappetPage.prepareNotices();
});
EM_JS(int, nappet_js_show_notice, (const char* title, const char* body), {
  return Module.nappetPage ? (Module.nappetPage.showNotice(UTF8ToString(title), UTF8ToString(body)) ? 1 : 0) : 0;
});
EM_JS(void, nappet_js_keep_screen_on, (int on), {
  if (Module.nappetPage) Module.nappetPage.keepScreenOn(on !== 0);
});
// clang-format on

namespace platform::web {
namespace {

std::unique_ptr<PageLifecycle> s_page;

class WebNotices final : public engine::Notices {
 public:
  explicit WebNotices(const PageLifecycle& _page) noexcept : m_page(_page) {}
  [[nodiscard]] bool InFront() const override { return m_page.InFront(); }
  void PrepareNotices() override { nappet_js_prepare_notices(); }
  bool ShowNotice(const std::string& _title, const std::string& _body) override {
    return nappet_js_show_notice(_title.c_str(), _body.c_str()) != 0;
  }
  // The notice itself is the browser's only call for attention; the title says "Rested!".
  void RequestAttention() override {}
  void KeepScreenOn(bool _on) override { nappet_js_keep_screen_on(_on ? 1 : 0); }

 private:
  const PageLifecycle& m_page;
};

}  // namespace

void ConnectPage(engine::Engine& _engine) {
  s_page = std::make_unique<PageLifecycle>(_engine);
  _engine.SetNotices(std::make_unique<WebNotices>(*s_page));
  _engine.SetFileDialogs(MakeWebFileDialogs());
  // The page tells what it is now (visible, focused, the screen's watch), then every change.
  nappet_js_page_attach();
}

}  // namespace platform::web

// The page's script reports each lifecycle signal (PageSignal's numbers) as it happens.
extern "C" __attribute__((used)) void nappet_page_signal(int _signal) {
  if (platform::web::s_page) platform::web::s_page->OnSignal(_signal);
}
