// A freedesktop notification service for tests, on the session bus the test runs on (a private
// one, under dbus-run-session): it owns "org.freedesktop.Notifications", tells who it is, and
// keeps what each Notify call asked to show. Header-only; the test links libdbus.
#pragma once

#include <dbus/dbus.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// Runs a small D-Bus service on a thread of its own, so a test can send real notification calls
// and look at them afterwards. The constructor starts the thread and waits on a promise until Run
// has tried to claim the bus name, so owned() is final once the object exists. Run then hands
// method calls to Answer, which replies and, for Notify, stores a Notice. The mutex guards the
// stored list between that thread and Notices(), which returns a copy. The destructor sets the
// stop flag and joins.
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
    // Without queueing, a name that already has an owner makes the request fail at once, so
    // owned() is false and the loop below never runs.
    const bool ok = bus && dbus_bus_request_name(bus, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, nullptr) ==
                               DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    _ready.set_value(ok);
    while (ok && !m_stop) {
      // The wait is limited to 20 ms so that the loop keeps coming back to m_stop; without a limit
      // the destructor's join could hang on a quiet bus.
      dbus_connection_read_write(bus, 20);
      while (DBusMessage* m = dbus_connection_pop_message(bus)) {
        if (dbus_message_get_type(m) == DBUS_MESSAGE_TYPE_METHOD_CALL) Answer(bus, m);
        dbus_message_unref(m);
      }
    }
    if (bus) {
      // libdbus requires a private connection to be closed before its last reference is dropped.
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
  }

  void Answer(DBusConnection* _bus, DBusMessage* _call) {
    const char* iface = "org.freedesktop.Notifications";
    DBusMessage* reply = nullptr;
    if (dbus_message_is_method_call(_call, iface, "GetServerInformation")) {
      // The server's name, vendor, own version and the version of the notification protocol it speaks.
      const char *name = "fake", *vendor = "tests", *version = "1", *protocolVersion = "1.2";
      reply = dbus_message_new_method_return(_call);
      dbus_message_append_args(reply, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &vendor, DBUS_TYPE_STRING, &version, DBUS_TYPE_STRING,
                               &protocolVersion, DBUS_TYPE_INVALID);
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
      // Steps to the next argument whatever its type, so a non-string leaves the target empty and
      // later fields still line up.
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
      // The id is the count so far: the first notice gets 1, the second 2. Only this thread adds
      // notices, so the size cannot change here.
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

}  // namespace testing_support
