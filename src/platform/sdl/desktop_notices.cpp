#include "platform/sdl/desktop_notices.h"

#include <SDL.h>
#include <libnotify/notify.h>

#include "engine/log.h"

namespace platform::sdl {
namespace {

class DesktopNotices final : public engine::Notices {
 public:
  DesktopNotices(std::function<uint32_t()> _windowId, DesktopNoticeSettings _settings)
      : m_windowId(std::move(_windowId)), m_settings(std::move(_settings)) {}
  ~DesktopNotices() override {
    if (m_isInit) notify_uninit();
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
    if (!m_isInit) m_isInit = notify_init(m_settings.appName.c_str());
    if (!m_isInit) return Quiet("the notification library could not start");
    // Asking the service who it is finds out, without a notice, whether one runs at all.
    char* name = nullptr;
    if (!notify_get_server_info(&name, nullptr, nullptr, nullptr)) return Quiet("no notification service runs");
    g_free(name);
    NotifyNotification* notice =
        notify_notification_new(_title.c_str(), _body.c_str(), m_settings.icon.empty() ? nullptr : m_settings.icon.c_str());
    GError* error = nullptr;
    const bool shown = notify_notification_show(notice, &error);
    g_object_unref(notice);
    if (!shown) {
      const std::string why = error && error->message ? error->message : "the service refused it";
      if (error) g_error_free(error);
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
