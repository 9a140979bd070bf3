#include "platform/web/web_page.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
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
// The page's wall clock in milliseconds, as the game's clock reads it.
EM_JS(double, nappet_js_date_now, (), {
  return Date.now();
});
EM_JS(int, nappet_js_notices_allowed, (), {
  return Module.nappetPage && Module.nappetPage.noticesAllowed() ? 1 : 0;
});
// A look at the rest's end in `ms` milliseconds; negative: none.
EM_JS(void, nappet_js_look_at_rest_end, (double ms), {
  if (Module.nappetPage) Module.nappetPage.lookAtRestEnd(ms);
});
// clang-format on

namespace platform::web {
namespace {

std::unique_ptr<PageLifecycle> s_page;
// The notice of the rest now expected.
std::string s_restEndTitle;
std::string s_restEndBody;

// Shows the rest's notice when it is due now, else has the page look again when it should
// (or not at all). Run after every signal and at every look the page was asked for.
void ReviewRestEnd() {
  if (!s_page) return;
  const double now = nappet_js_date_now();
  if (s_page->TakeRestEndNotice(now, nappet_js_notices_allowed() != 0)) {
    const bool shown = nappet_js_show_notice(s_restEndTitle.c_str(), s_restEndBody.c_str()) != 0;
    engine::Log::Info("[page] the rest ended while the page was hidden: {}", shown ? "notice shown" : "no notice could be shown");
  }
  nappet_js_look_at_rest_end(s_page->RestEndCheckIn(now));
}

class WebNotices final : public engine::Notices {
 public:
  explicit WebNotices(const PageLifecycle& _page) noexcept : m_page(_page) {}
  [[nodiscard]] bool InFront() const override { return m_page.InFront(); }
  void PrepareNotices() override { nappet_js_prepare_notices(); }
  bool ShowNotice(const std::string& _title, const std::string& _body) override {
    // The page already said this while it was hidden: not twice for one rest.
    if (m_page.isRestEndNoticeShown() && _title == s_restEndTitle && _body == s_restEndBody) return true;
    return nappet_js_show_notice(_title.c_str(), _body.c_str()) != 0;
  }
  // The notice itself is the browser's only call for attention; the title says "Rested!".
  void RequestAttention() override {}
  void KeepScreenOn(bool _on) override { nappet_js_keep_screen_on(_on ? 1 : 0); }
  // Kept in the page's wall clock, which goes on while the page is hidden.
  void ExpectRestEnd(double _secondsFromNow, const std::string& _title, const std::string& _body) override {
    s_restEndTitle = _title;
    s_restEndBody = _body;
    s_page->ExpectRestEnd(nappet_js_date_now() + _secondsFromNow * 1000.0);
    ReviewRestEnd();
  }
  void CancelRestEnd() override {
    s_page->CancelRestEnd();
    ReviewRestEnd();
  }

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
  if (!platform::web::s_page) return;
  platform::web::s_page->OnSignal(_signal);
  platform::web::ReviewRestEnd();
}

// The page's look at the rest's end, when it was asked for (a hidden page's timer, late or not).
extern "C" __attribute__((used)) void nappet_page_rest_end_due() { platform::web::ReviewRestEnd(); }
