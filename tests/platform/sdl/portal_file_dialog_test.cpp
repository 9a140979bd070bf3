// The portal's file dialog where no portal answers, and the file addresses it hands back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/sdl/portal_file_dialog.h"

namespace {

TEST(PortalFileDialog, LocalPathOfUri) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///home/ana/nappet-progress.zip", "/home/ana/nappet-progress.zip"},
      {"file:///home/ana/My%20Saves/p%C3%A4ck.zip", "/home/ana/My Saves/p\xC3\xA4" "ck.zip"},
      {"file://localhost/tmp/a.zip", "/tmp/a.zip"},
      {"file:///tmp/100%.zip", "/tmp/100%.zip"},  // a lone % is kept as written
      {"file:///tmp/a%00b", ""},                  // no NUL in a path
      {"file://otherhost/tmp/a.zip", ""},
      {"https://example.org/a.zip", ""},
      {"", ""},
  };
  for (const auto& [uri, path] : cases) EXPECT_EQ(platform::sdl::LocalPathOfUri(uri), path) << uri;
}

// Without a session bus every request is unavailable at once, with a line that says why.
TEST(PortalFileDialog, WithoutASessionBusEveryRequestIsUnavailable) {
  const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nappet-test-bus", 1);
  auto dialogs = platform::sdl::MakePortalFileDialogs();
  EXPECT_EQ(dialogs->Poll().state, engine::FileDialogState::PENDING);  // nothing begun yet
  for (auto kind : {engine::FileDialogKind::SAVE, engine::FileDialogKind::OPEN}) {
    dialogs->Begin({.kind = kind, .title = "Export", .suggestedName = "p.zip", .acceptLabel = "Export"});
    const engine::FileDialogAnswer a = dialogs->Poll();
    EXPECT_EQ(a.state, engine::FileDialogState::UNAVAILABLE);
    EXPECT_NE(a.message.find("no desktop session bus"), std::string::npos) << a.message;
    EXPECT_EQ(a.message.find('\n'), std::string::npos);
  }
  if (saved) setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  else unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// A session bus on which no portal runs (a private bus of the test, when the system has one).
TEST(PortalFileDialog, ABusWithoutAPortalSaysSo) {
  const char* address = std::getenv("NAPPET_TEST_EMPTY_BUS");
  if (!address || !*address) GTEST_SKIP() << "runs under dbus-run-session (see CMakeLists.txt)";
  auto dialogs = platform::sdl::MakePortalFileDialogs();
  dialogs->Begin({.kind = engine::FileDialogKind::OPEN, .title = "Import", .suggestedName = {}, .acceptLabel = {}});
  const engine::FileDialogAnswer a = dialogs->Poll();
  EXPECT_EQ(a.state, engine::FileDialogState::UNAVAILABLE);
  EXPECT_EQ(a.message, "no desktop portal runs");
}

}  // namespace
