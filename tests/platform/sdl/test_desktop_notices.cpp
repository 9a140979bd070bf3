// The desktop notices: a notification through the freedesktop notification service (against a
// stand-in service on the test's private session bus), quiet without one, and the window's
// urgency hint (under a virtual display, read back with xprop).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <dbus/dbus.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "engine/log.h"
#include "platform/sdl/desktop_notices.h"

namespace {

bool OnPrivateBus() {
  const char* address = std::getenv("NAPPET_TEST_EMPTY_BUS");
  return address && *address;
}

// A notification service on the test's bus: owns "org.freedesktop.Notifications", tells who it
// is, and keeps what each Notify call asked to show.
class FakeNotificationService {
 public:
  FakeNotificationService() {
    std::promise<bool> ready;
    auto owned = ready.get_future();
    m_thread = std::thread([this, &ready] { Run(ready); });
    m_owned = owned.get();
  }
  ~FakeNotificationService() {
    m_stop = true;
    m_thread.join();
  }
  [[nodiscard]] bool owned() const noexcept { return m_owned; }
  struct Notice {
    std::string appName, icon, summary, body;
  };
  std::vector<Notice> Notices() {
    std::lock_guard lock(m_mutex);
    return m_notices;
  }

 private:
  void Run(std::promise<bool>& _ready) {
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
    const bool ok = bus && dbus_bus_request_name(bus, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
                               DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    _ready.set_value(ok);
    while (ok && !m_stop) {
      dbus_connection_read_write(bus, 20);
      while (DBusMessage* m = dbus_connection_pop_message(bus)) {
        if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) Answer(bus, m);
        dbus_message_unref(m);
      }
    }
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
  }

  void Answer(DBusConnection* _bus, DBusMessage* _call) {
    const char* iface = "org.freedesktop.Notifications";
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(_call, iface, "GetServerInformation")) {
      const char *name = "fake", *vendor = "tests", *version = "1", *spec = "1.2";
      reply = dbus_message_new_method_return(_call);
      dbus_message_append_args(reply, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &vendor, DBUS_TYPE_STRING, &version, DBUS_TYPE_STRING,
                               &spec, DBUS_TYPE_INVALID);
    } else if (dbus_message_is_method_call(_call, iface, "GetCapabilities")) {
      reply = dbus_message_new_method_return(_call);
      DBusMessageIter out, caps;
      dbus_message_iter_init_append(reply, &out);
      dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "s", &caps);
      const char* body = "body";
      dbus_message_iter_append_basic(&caps, DBUS_TYPE_STRING, &body);
      dbus_message_iter_close_container(&out, &caps);
    } else if (dbus_message_is_method_call(_call, iface, "Notify")) {
      Notice n;
      DBusMessageIter args;
      dbus_message_iter_init(_call, &args);
      auto next = [&args](std::string* _into) {
        if (dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_STRING) {
          const char* text = nullptr;
          dbus_message_iter_get_basic(&args, &text);
          if (_into) *_into = text;
        }
        dbus_message_iter_next(&args);
      };
      next(&n.appName);
      next(nullptr);  // the id it replaces
      next(&n.icon);
      next(&n.summary);
      next(&n.body);
      {
        std::lock_guard lock(m_mutex);
        m_notices.push_back(n);
      }
      const dbus_uint32_t id = static_cast<dbus_uint32_t>(m_notices.size());
      reply = dbus_message_new_method_return(_call);
      dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
    } else {
      reply = dbus_message_new_error(_call, DBUS_ERROR_UNKNOWN_METHOD, "not a method of this service");
    }
    dbus_connection_send(_bus, reply, nullptr);
    dbus_message_unref(reply);
    dbus_connection_flush(_bus);
  }

  std::mutex m_mutex;
  std::vector<Notice> m_notices;
  std::atomic<bool> m_stop{false};
  bool m_owned = false;
  std::thread m_thread;
};

// No one owns the service's name: nothing is shown, and the log says so once for many tries.
TEST(DesktopNotices, ABusWithoutAServiceIsQuietAndSaysSoOnce) {
  if (!OnPrivateBus()) GTEST_SKIP() << "runs under dbus-run-session (see CMakeLists.txt)";
  auto notices = platform::sdl::MakeDesktopNotices([] { return 0u; });
  engine::ScopedLogCapture log;
  EXPECT_FALSE(notices->ShowNotice("Rested!", "first"));
  EXPECT_FALSE(notices->ShowNotice("Rested!", "second"));
  EXPECT_FALSE(notices->ShowNotice("Rested!", "third"));
  EXPECT_TRUE(log.Contains("no notification service runs")) << log.text();
  const std::string text = log.text();
  EXPECT_EQ(text.find("no notice shown"), text.rfind("no notice shown")) << text;
  // Without a window the game is never in front, and asking for attention does nothing.
  EXPECT_FALSE(notices->InFront());
  notices->RequestAttention();
}

// The notice reaches the service with the game's name, its icon, the title and the text; a
// service that comes up after a quiet start is used from then on.
TEST(DesktopNotices, TheNoticeReachesTheNotificationService) {
  if (!OnPrivateBus()) GTEST_SKIP() << "runs under dbus-run-session (see CMakeLists.txt)";
  auto notices = platform::sdl::MakeDesktopNotices([] { return 0u; }, {.appName = "Nappet", .icon = "/tmp/nappet_icon.png"});
  {
    engine::ScopedLogCapture log;
    EXPECT_FALSE(notices->ShowNotice("Rested!", "before the service"));
  }
  FakeNotificationService service;
  ASSERT_TRUE(service.owned());
  EXPECT_TRUE(notices->ShowNotice("Rested!", "Your anima slept well.\nCome and see."));
  const auto shown = service.Notices();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].appName, "Nappet");
  EXPECT_EQ(shown[0].icon, "/tmp/nappet_icon.png");
  EXPECT_EQ(shown[0].summary, "Rested!");
  EXPECT_EQ(shown[0].body, "Your anima slept well.\nCome and see.");
}

bool WindowTestsWanted() {
  const char* wanted = std::getenv("NAPPET_WINDOW_TESTS");
  return wanted && std::string(wanted) == "1";
}

std::string Xprop(unsigned long _xwindow, const char* _property) {
  const std::string command = "xprop -id " + std::to_string(_xwindow) + " " + _property + " 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

// Pumps SDL's events until `_done` holds (at most about a second).
template <class Done>
bool PumpUntil(Done _done) {
  for (int i = 0; i < 100; ++i) {
    SDL_PumpEvents();
    if (_done()) return true;
    SDL_Delay(10);
  }
  return false;
}

bool HasFocus(SDL_Window* _window) { return (SDL_GetWindowFlags(_window) & SDL_WINDOW_INPUT_FOCUS) != 0; }

// A real window under a virtual display: with the focus on another window the game is not in
// front; the call for attention then sets the urgency hint in its WM_HINTS, and the focus coming
// back takes the hint away. A hidden window is not in front either.
TEST(DesktopNoticesWindow, UrgencyHintUntilFocused) {
  if (!WindowTestsWanted()) GTEST_SKIP() << "window cases run with NAPPET_WINDOW_TESTS=1 (see the CTest entries)";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("Nappet", 0, 0, 200, 300, SDL_WINDOW_SHOWN);
  SDL_Window* other = SDL_CreateWindow("Other", 300, 0, 200, 300, SDL_WINDOW_SHOWN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  ASSERT_NE(other, nullptr) << SDL_GetError();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
  ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
  const unsigned long xwindow = info.info.x11.window;
  const uint32_t id = SDL_GetWindowID(window);
  auto notices = platform::sdl::MakeDesktopNotices([id] { return id; });

  SDL_SetWindowInputFocus(window);
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(window); }));
  EXPECT_TRUE(notices->InFront());
  EXPECT_EQ(Xprop(xwindow, "WM_HINTS").find("urgency"), std::string::npos) << Xprop(xwindow, "WM_HINTS");

  SDL_SetWindowInputFocus(other);
  ASSERT_TRUE(PumpUntil([&] { return !HasFocus(window); }));
  EXPECT_FALSE(notices->InFront());
  notices->RequestAttention();
  SDL_PumpEvents();
  const std::string hints = Xprop(xwindow, "WM_HINTS");
  EXPECT_NE(hints.find("urgency"), std::string::npos) << hints;

  SDL_SetWindowInputFocus(window);
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(window); }));
  EXPECT_TRUE(PumpUntil([&] { return Xprop(xwindow, "WM_HINTS").find("urgency") == std::string::npos; })) << Xprop(xwindow, "WM_HINTS");

  SDL_HideWindow(window);
  PumpUntil([&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0; });
  EXPECT_FALSE(notices->InFront());

  SDL_DestroyWindow(other);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
