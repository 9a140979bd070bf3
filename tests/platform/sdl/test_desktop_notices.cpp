// The desktop notices: a notification through the freedesktop notification service (against a
// stand-in service on the test's private session bus), quiet without one, and the window's
// urgency hint (under a virtual display, read back with xprop).
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <dbus/dbus.h>

#include <cstdlib>
#include <string>

#include "engine/log.h"
#include "platform/sdl/desktop_notices.h"
#include "support/fake_notification_service.h"
#include "support/xprop.h"

namespace {

bool OnPrivateBus() {
  const char* address = std::getenv("NAPPET_TEST_EMPTY_BUS");
  return address && *address;
}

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
  testing_support::FakeNotificationService service;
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
  EXPECT_EQ(testing_support::Xprop(xwindow, "WM_HINTS").find("urgency"), std::string::npos) << testing_support::Xprop(xwindow, "WM_HINTS");

  SDL_SetWindowInputFocus(other);
  ASSERT_TRUE(PumpUntil([&] { return !HasFocus(window); }));
  EXPECT_FALSE(notices->InFront());
  notices->RequestAttention();
  SDL_PumpEvents();
  const std::string hints = testing_support::Xprop(xwindow, "WM_HINTS");
  EXPECT_NE(hints.find("urgency"), std::string::npos) << hints;

  SDL_SetWindowInputFocus(window);
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(window); }));
  EXPECT_TRUE(PumpUntil([&] { return testing_support::Xprop(xwindow, "WM_HINTS").find("urgency") == std::string::npos; })) << testing_support::Xprop(xwindow, "WM_HINTS");

  SDL_HideWindow(window);
  PumpUntil([&] { return (SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0; });
  EXPECT_FALSE(notices->InFront());

  SDL_DestroyWindow(other);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
