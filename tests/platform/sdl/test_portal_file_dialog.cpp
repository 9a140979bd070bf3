// The portal's file dialog where no portal answers, and the file addresses it hands back.
#include <gtest/gtest.h>

#include <dbus/dbus.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>
#include <thread>

#include "platform/sdl/portal_file_dialog.h"

namespace {

TEST(PortalFileDialog, LocalPathOfUri) {
  // Escapes are decoded byte by byte, so %C3%A4 becomes the two UTF-8 bytes of one letter. An
  // address that names no local file gives an empty path. The expected text is split into two
  // literals because a hex escape takes in every hex digit after it, and the "c" of "ck" is one.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"file:///home/ana/nappet-progress.zip", "/home/ana/nappet-progress.zip"},
      {"file:///home/ana/My%20Saves/p%C3%A4ck.zip",
       "/home/ana/My Saves/p\xC3\xA4"
       "ck.zip"},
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
  // The value is copied before the variable changes, because setenv may invalidate the pointer
  // that getenv returned.
  const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nappet-test-bus", 1);
  auto dialogs = platform::sdl::MakePortalFileDialogs();
  EXPECT_EQ(dialogs->Poll().state, engine::FileDialogState::PENDING);  // nothing begun yet
  for (auto kind : {engine::FileDialogKind::SAVE, engine::FileDialogKind::OPEN}) {
    dialogs->Begin({.kind = kind, .title = "Export", .suggestedName = "p.zip", .acceptLabel = "Export"});
    // Polled once, without waiting: the failure must already be known when Begin returns. The
    // second round shows that the same object accepts a new request after a failed one.
    const engine::FileDialogAnswer a = dialogs->Poll();
    EXPECT_EQ(a.state, engine::FileDialogState::UNAVAILABLE);
    EXPECT_NE(a.message.find("no desktop session bus"), std::string::npos) << a.message;
    EXPECT_EQ(a.message.find('\n'), std::string::npos);
  }
  // The environment belongs to the whole process, so later tests need the old state back,
  // including the case where the variable was not set at all.
  if (saved)
    setenv("DBUS_SESSION_BUS_ADDRESS", saved->c_str(), 1);
  else
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// A session bus on which no portal runs (a private bus of the test, when the system has one).
TEST(PortalFileDialog, ABusWithoutAPortalSaysSo) {
  const char* address = std::getenv("NAPPET_TEST_EMPTY_BUS");
  if (!address || !*address) GTEST_SKIP() << "runs under dbus-run-session (see CMakeLists.txt)";
  auto dialogs = platform::sdl::MakePortalFileDialogs();
  dialogs->Begin({.kind = engine::FileDialogKind::OPEN, .title = "Import", .suggestedName = {}, .acceptLabel = {}});
  // A single Poll again, so a missing portal has to be noticed at once and not after a timeout.
  const engine::FileDialogAnswer a = dialogs->Poll();
  EXPECT_EQ(a.state, engine::FileDialogState::UNAVAILABLE);
  EXPECT_EQ(a.message, "no desktop portal runs");
}

// A stand-in portal on the test's private bus: it owns the portal's name, answers SaveFile and
// OpenFile with the request path the caller's token gives, and then sends the Response signal
// with `response` and, for 0, one file address.
class FakePortal {
 public:
  // Starts the thread and then blocks until Run reports whether it got the bus name. A test that
  // begins a request after this cannot be too early for the portal.
  FakePortal(uint32_t _response, std::string _uri) : m_response(_response), m_uri(std::move(_uri)) {
    std::promise<bool> ready;
    auto owned = ready.get_future();
    m_thread = std::thread([this, &ready] { Run(ready); });
    m_owned = owned.get();
  }
  // Run sees the flag after at most one wait of about 20 ms plus the messages in hand. Its closing
  // of the connection gives up the bus name, so another portal can take it once the join is done.
  ~FakePortal() {
    m_stop = true;
    m_thread.join();
  }
  [[nodiscard]] bool owned() const noexcept { return m_owned; }
  // Written by the portal's thread before it sends the Response signal, so a test should read them
  // after the dialog's final answer has arrived.
  std::string method, title, currentName, token;

 private:
  void Run(std::promise<bool>& _ready) {
    // A private connection is separate from the one libdbus shares within the process, and its
    // owner must close it before dropping the last reference, as the end of Run does.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, nullptr);
    const bool ok = bus && dbus_bus_request_name(bus, "org.freedesktop.portal.Desktop", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
                               DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    // Reported on failure too, with false; otherwise the constructor would wait forever.
    _ready.set_value(ok);
    while (ok && !m_stop) {
      // Waits at most 20 ms for traffic, so the stop flag is looked at regularly even on a silent
      // bus. The inner loop then empties the queue before the next wait.
      dbus_connection_read_write(bus, 20);
      while (DBusMessage* m = dbus_connection_pop_message(bus)) {
        if (dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "SaveFile") ||
            dbus_message_is_method_call(m, "org.freedesktop.portal.FileChooser", "OpenFile")) {
          Answer(bus, m);
        }
        // A popped message belongs to the caller, so it is released whether or not it was a call
        // to answer.
        dbus_message_unref(m);
      }
    }
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
  }

  void Answer(DBusConnection* _bus, DBusMessage* _call) {
    method = dbus_message_get_member(_call);
    DBusMessageIter args, dict;
    dbus_message_iter_init(_call, &args);
    dbus_message_iter_next(&args);  // the parent window
    const char* text = nullptr;
    dbus_message_iter_get_basic(&args, &text);
    // The text is owned by the message, so it is copied here, before Run releases the message.
    title = text;
    dbus_message_iter_next(&args);
    dbus_message_iter_recurse(&args, &dict);
    for (; dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY; dbus_message_iter_next(&dict)) {
      DBusMessageIter entry, variant;
      dbus_message_iter_recurse(&dict, &entry);
      const char* key = nullptr;
      dbus_message_iter_get_basic(&entry, &key);
      dbus_message_iter_next(&entry);
      dbus_message_iter_recurse(&entry, &variant);
      // Options may hold other types, such as booleans, and reading one of those as a string
      // pointer would be wrong. The loop's own step still moves on to the next entry.
      if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_STRING) continue;
      const char* value = nullptr;
      dbus_message_iter_get_basic(&variant, &value);
      if (std::string(key) == "handle_token") token = value;
      if (std::string(key) == "current_name") currentName = value;
    }
    // The request path is made from the caller's unique bus name without its colon and with dots
    // turned into underscores: ":1.42" with token "t" ends in "/1_42/t". The caller can work out
    // the same path before it calls.
    std::string sender = dbus_message_get_sender(_call);
    sender.erase(0, 1);
    for (char& c : sender)
      if (c == '.') c = '_';
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
    DBusMessage* reply = dbus_message_new_method_return(_call);
    const char* handle = path.c_str();
    dbus_message_append_args(reply, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID);
    dbus_connection_send(_bus, reply, nullptr);
    dbus_message_unref(reply);

    // Sent after the reply and on the same connection, so the caller receives the handle first and
    // the result second. The signal's path must equal that handle, as it is what ties the two
    // together.
    DBusMessage* signal = dbus_message_new_signal(path.c_str(), "org.freedesktop.portal.Request", "Response");
    DBusMessageIter out, results, entry, variant, uris;
    dbus_message_iter_init_append(signal, &out);
    dbus_message_iter_append_basic(&out, DBUS_TYPE_UINT32, &m_response);
    // The results array is opened and closed even when nothing was chosen, because the signal
    // always carries a number and a dictionary. Containers are closed in the reverse of the order
    // in which they were opened.
    dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &results);
    if (m_response == 0) {
      const char* key = "uris";
      const char* uri = m_uri.c_str();
      dbus_message_iter_open_container(&results, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key);
      dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "as", &variant);
      dbus_message_iter_open_container(&variant, DBUS_TYPE_ARRAY, "s", &uris);
      dbus_message_iter_append_basic(&uris, DBUS_TYPE_STRING, &uri);
      dbus_message_iter_close_container(&variant, &uris);
      dbus_message_iter_close_container(&entry, &variant);
      dbus_message_iter_close_container(&results, &entry);
    }
    dbus_message_iter_close_container(&out, &results);
    dbus_connection_send(_bus, signal, nullptr);
    dbus_message_unref(signal);
    // Sending only queues a message; the flush writes both out now.
    dbus_connection_flush(_bus);
  }

  uint32_t m_response;
  std::string m_uri;
  // Set by the test's thread and read by the portal's, so it has to be atomic.
  std::atomic<bool> m_stop{false};
  bool m_owned = false;
  std::thread m_thread;
};

// Polls every 10 ms, up to 500 times, so it gives up after roughly five seconds. It then returns
// the last answer, still PENDING, and the caller's check of the state fails instead of the test
// hanging.
engine::FileDialogAnswer PollUntilAnswered(engine::FileDialogs& _dialogs) {
  engine::FileDialogAnswer a = _dialogs.Poll();
  for (int i = 0; i < 500 && a.state == engine::FileDialogState::PENDING; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    a = _dialogs.Poll();
  }
  return a;
}

// The whole conversation with a portal: the call with its options, the answer on the request
// object, the chosen file or the cancel.
TEST(PortalFileDialog, AFakePortalsAnswersArriveThroughPoll) {
  // Here the variable is just a switch: its value is not used, and the fake portal connects to the
  // session bus.
  const char* address = std::getenv("NAPPET_TEST_EMPTY_BUS");
  if (!address || !*address) GTEST_SKIP() << "runs under dbus-run-session (see CMakeLists.txt)";
  {
    FakePortal portal(0, "file:///tmp/My%20Saves/nappet-progress.zip");
    ASSERT_TRUE(portal.owned());
    auto dialogs = platform::sdl::MakePortalFileDialogs();
    dialogs->Begin({.kind = engine::FileDialogKind::SAVE,
                    .title = "Export your progress",
                    .suggestedName = "nappet-progress.zip",
                    .acceptLabel = "Export"});
    const engine::FileDialogAnswer a = PollUntilAnswered(*dialogs);
    EXPECT_EQ(a.state, engine::FileDialogState::CHOSEN) << a.message;
    EXPECT_EQ(a.path, "/tmp/My Saves/nappet-progress.zip");
    EXPECT_EQ(portal.method, "SaveFile");
    EXPECT_EQ(portal.title, "Export your progress");
    EXPECT_EQ(portal.currentName, "nappet-progress.zip");
    EXPECT_FALSE(portal.token.empty());
  }
  {
    // The first portal ended with its block and gave the name back, which this one needs because
    // it does not queue for it. A response of 1 carries no file and must arrive as a cancel.
    FakePortal portal(1, "");
    ASSERT_TRUE(portal.owned());
    auto dialogs = platform::sdl::MakePortalFileDialogs();
    dialogs->Begin({.kind = engine::FileDialogKind::OPEN, .title = "Import progress", .suggestedName = {}, .acceptLabel = {}});
    EXPECT_EQ(PollUntilAnswered(*dialogs).state, engine::FileDialogState::CANCELLED);
    EXPECT_EQ(portal.method, "OpenFile");
  }
}

}  // namespace
