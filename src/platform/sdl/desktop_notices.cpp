#include "platform/sdl/desktop_notices.h"

#include <SDL.h>
#include <libnotify/notify.h>

#include "engine/log.h"
#include "engine/shared_library.h"

namespace platform::sdl {
namespace {

// libnotify and the GLib calls its answers need, taken from the library on the first notice
// (engine/shared_library.h): a run that shows none never loads it, nor GIO below it.
struct NotifyLibrary {
  decltype(&::notify_init) init = nullptr;
  decltype(&::notify_uninit) uninit = nullptr;
  decltype(&::notify_get_server_info) getServerInfo = nullptr;
  decltype(&::notify_notification_new) notificationNew = nullptr;
  decltype(&::notify_notification_show) notificationShow = nullptr;
  decltype(&::g_free) free = nullptr;
  decltype(&::g_error_free) errorFree = nullptr;
  decltype(&::g_object_unref) objectUnref = nullptr;
  std::string error;  // empty when every function was found
};

const NotifyLibrary& Notify() {
  static const NotifyLibrary s_library = [] {
    NotifyLibrary n;
    // Kept open for the process, as GLib's types cannot be unloaded.
    engine::SharedLibrary library("libnotify.so.4");
    library.KeepOpen();
    library.Bind(n.init, "notify_init");
    library.Bind(n.uninit, "notify_uninit");
    library.Bind(n.getServerInfo, "notify_get_server_info");
    library.Bind(n.notificationNew, "notify_notification_new");
    library.Bind(n.notificationShow, "notify_notification_show");
    // GLib's own, found through libnotify's dependencies.
    library.Bind(n.free, "g_free");
    library.Bind(n.errorFree, "g_error_free");
    library.Bind(n.objectUnref, "g_object_unref");
    if (!library.ok()) n.error = "the notification library cannot be used: " + library.error();
    return n;
  }();
  return s_library;
}

class DesktopNotices final : public engine::Notices {
 public:
  DesktopNotices(std::function<uint32_t()> _windowId, DesktopNoticeSettings _settings)
      : m_windowId(std::move(_windowId)), m_settings(std::move(_settings)) {}
  ~DesktopNotices() override {
    if (m_isInit) Notify().uninit();
  }
  DesktopNotices(const DesktopNotices&) = delete;
  DesktopNotices& operator=(const DesktopNotices&) = delete;

  bool InFront() const override {
    SDL_Window* window = Window();
    if (!window) return false;
    const Uint32 flags = SDL_GetWindowFlags(window);
    return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) && (flags & SDL_WINDOW_INPUT_FOCUS);
  }

  bool ShowNotice(const std::string& _title, const std::string& _body) override {
    const NotifyLibrary& notify = Notify();
    if (!notify.error.empty()) return Quiet(notify.error);
    if (!m_isInit) m_isInit = notify.init(m_settings.appName.c_str());
    if (!m_isInit) return Quiet("the notification library could not start");
    // Asking the service who it is finds out, without a notice, whether one runs at all.
    char* name = nullptr;
    if (!notify.getServerInfo(&name, nullptr, nullptr, nullptr)) return Quiet("no notification service runs");
    notify.free(name);
    NotifyNotification* notice =
        notify.notificationNew(_title.c_str(), _body.c_str(), m_settings.icon.empty() ? nullptr : m_settings.icon.c_str());
    GError* error = nullptr;
    const bool shown = notify.notificationShow(notice, &error);
    notify.objectUnref(notice);
    if (!shown) {
      const std::string why = error && error->message ? error->message : "the service refused it";
      if (error) notify.errorFree(error);
      return Quiet("the notification service did not show it: " + why);
    }
    m_toldQuiet = false;
    return true;
  }

  void RequestAttention() override {
    if (SDL_Window* window = Window()) {
      // On X11 this is the urgency hint of WM_HINTS; SDL takes it back once the window has the focus.
      if (SDL_FlashWindow(window, SDL_FLASH_UNTIL_FOCUSED) != 0) {
        engine::Log::Info("[Notices] the window cannot ask for attention: {}", SDL_GetError());
      }
    }
  }

 private:
  SDL_Window* Window() const { return m_windowId ? SDL_GetWindowFromID(m_windowId()) : nullptr; }

  // Logged once per run of failures, so that a service that comes back and goes again is told.
  bool Quiet(const std::string& _why) {
    if (!m_toldQuiet) engine::Log::Info("[Notices] no notice shown: {}", _why);
    m_toldQuiet = true;
    return false;
  }

  std::function<uint32_t()> m_windowId;
  DesktopNoticeSettings m_settings;
  bool m_isInit = false;
  bool m_toldQuiet = false;
};

}  // namespace

std::unique_ptr<engine::Notices> MakeDesktopNotices(std::function<uint32_t()> _windowId, DesktopNoticeSettings _settings) {
  return std::make_unique<DesktopNotices>(std::move(_windowId), std::move(_settings));
}

}  // namespace platform::sdl
