/*
 * Opens the desktop's file dialog through the XDG portal over D-Bus and turns its reply into a
 * local path. Begin connects, subscribes to the Response signal of the expected request object,
 * and only then sends the call; Poll later drains the bus without waiting and passes the matching
 * signal to Take, which settles the answer. Begin, Poll and Take share the bus connection, the
 * request path and the answer, and each failure ends in Unavailable with a reason. LocalPathOfUri
 * decodes the file URI that the portal returns.
 */
#include "platform/sdl/portal_file_dialog.h"

#include <dbus/dbus.h>

#include <string>

namespace platform::sdl {
namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
// Calls go to this interface; the user's choice comes back later as a signal of the REQUEST
// interface.
constexpr const char* CHOOSER = "org.freedesktop.portal.FileChooser";
constexpr const char* REQUEST = "org.freedesktop.portal.Request";
// The call only opens the dialog and returns at once; a portal that is started on demand may
// take a moment.
constexpr int CALL_TIMEOUT_MS = 10000;

// Appends one entry of an a{sv} dictionary: a string key and a variant holding a string. libdbus
// takes the address of the value, here of a `const char*`, and containers must be closed in the
// reverse order of opening.
void AddDictString(DBusMessageIter& _dict, const char* _key, const std::string& _value) {
  DBusMessageIter entry, variant;
  const char* value = _value.c_str();
  dbus_message_iter_open_container(&_dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &_key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "s", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&_dict, &entry);
}

void AddDictBool(DBusMessageIter& _dict, const char* _key, bool _value) {
  DBusMessageIter entry, variant;
  // D-Bus booleans are 32 bits wide, so the address of a C++ bool would not do.
  dbus_bool_t value = _value ? TRUE : FALSE;
  dbus_message_iter_open_container(&_dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
  dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &_key);
  dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
  dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
  dbus_message_iter_close_container(&entry, &variant);
  dbus_message_iter_close_container(&_dict, &entry);
}

// The first of the "uris" in a Response's results (a{sv}).
std::string FirstUri(DBusMessageIter& _results) {
  if (dbus_message_iter_get_arg_type(&_results) != DBUS_TYPE_ARRAY) return {};
  DBusMessageIter dict;
  dbus_message_iter_recurse(&_results, &dict);
  while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
    DBusMessageIter entry;
    dbus_message_iter_recurse(&dict, &entry);
    const char* key = nullptr;
    if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING) dbus_message_iter_get_basic(&entry, &key);
    // Stepping `entry` from key to value happens only once the key matches; other entries are
    // passed over whole by the step of `dict` below.
    if (key && std::string(key) == "uris" && dbus_message_iter_next(&entry) &&
        dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_VARIANT) {
      DBusMessageIter variant, uris;
      dbus_message_iter_recurse(&entry, &variant);
      if (dbus_message_iter_get_arg_type(&variant) != DBUS_TYPE_ARRAY) return {};
      dbus_message_iter_recurse(&variant, &uris);
      // An empty array has no string at its start and so gives an empty result, like a missing
      // "uris".
      if (dbus_message_iter_get_arg_type(&uris) != DBUS_TYPE_STRING) return {};
      const char* uri = nullptr;
      dbus_message_iter_get_basic(&uris, &uri);
      // Copied into a string here, as the pointer belongs to the message, which Poll releases
      // after Take.
      return uri ? uri : "";
    }
    dbus_message_iter_next(&dict);
  }
  return {};
}

class PortalFileDialogs final : public engine::FileDialogs {
 public:
  ~PortalFileDialogs() override {
    if (m_bus) {
      // libdbus wants a private connection closed before its last reference is dropped.
      dbus_connection_close(m_bus);
      dbus_connection_unref(m_bus);
    }
  }

  // Starts a new request and forgets the last answer. It can block for up to CALL_TIMEOUT_MS while
  // the portal accepts the call, but not while the user chooses; that result comes through Poll.
  void Begin(const engine::FileDialogRequest& _request) override {
    m_answer = {};
    m_requestPath.clear();
    std::string why;
    if (!Connect(why)) return Unavailable("no desktop session bus (" + why + ")");

    // The portal answers on a request object whose path follows from our name and a token;
    // listening before the call means no answer can be missed.
    const std::string token = "nappet" + std::to_string(++m_serial);
    // The portal's rule for the path: the unique name without its colon, dots as underscores. With
    // ":1.42" and the first token this listens on
    // /org/freedesktop/portal/desktop/request/1_42/nappet1.
    std::string sender = dbus_bus_get_unique_name(m_bus);
    if (!sender.empty() && sender[0] == ':') sender.erase(0, 1);
    for (char& c : sender)
      if (c == '.') c = '_';
    Listen(std::string(PORTAL_PATH) + "/request/" + sender + "/" + token);

    DBusMessage* call = dbus_message_new_method_call(PORTAL_NAME, PORTAL_PATH, CHOOSER,
                                                     _request.kind == engine::FileDialogKind::SAVE ? "SaveFile" : "OpenFile");
    if (!call) return Unavailable("out of memory");
    DBusMessageIter args, dict;
    dbus_message_iter_init_append(call, &args);
    const char* parent = "";
    const char* title = _request.title.c_str();
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &parent);
    dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &title);
    dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &dict);
    // This token makes the portal use the path already listened on; without it the portal would
    // pick a name of its own.
    AddDictString(dict, "handle_token", token);
    AddDictBool(dict, "modal", true);
    if (!_request.acceptLabel.empty()) AddDictString(dict, "accept_label", _request.acceptLabel);
    if (_request.kind == engine::FileDialogKind::SAVE && !_request.suggestedName.empty()) {
      AddDictString(dict, "current_name", _request.suggestedName);
    }
    dbus_message_iter_close_container(&args, &dict);

    DBusError error;
    dbus_error_init(&error);
    // Signals that arrive during this wait stay queued on the connection, so even an early
    // Response is still there for Poll.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(m_bus, call, CALL_TIMEOUT_MS, &error);
    dbus_message_unref(call);
    if (!reply) {
      // Both texts are copied out before dbus_error_free releases them.
      const std::string name = error.name ? error.name : "";
      const std::string message = error.message ? error.message : "no answer";
      dbus_error_free(&error);
      if (name == DBUS_ERROR_SERVICE_UNKNOWN || name == DBUS_ERROR_NAME_HAS_NO_OWNER)
        return Unavailable("no desktop portal runs");
      return Unavailable("the desktop portal failed: " + message);
    }
    // Older portals choose the request's path themselves.
    const char* handle = nullptr;
    // `handle` points into the reply, so Listen must copy it before the reply is released. If it
    // cannot be read, the expected path stays in force.
    if (dbus_message_get_args(reply, nullptr, DBUS_TYPE_OBJECT_PATH, &handle, DBUS_TYPE_INVALID) && handle &&
        m_requestPath != handle) {
      Listen(handle);
    }
    dbus_message_unref(reply);
  }

  // Returns the current answer, first looking for news while it is still pending. Once settled, or
  // with no request path set, the bus is not touched.
  engine::FileDialogAnswer Poll() override {
    if (m_answer.state != engine::FileDialogState::PENDING || !m_bus || m_requestPath.empty()) return m_answer;
    // A timeout of 0 reads and writes what is ready without waiting.
    dbus_connection_read_write(m_bus, 0);
    while (DBusMessage* message = dbus_connection_pop_message(m_bus)) {
      const char* path = dbus_message_get_path(message);
      // Everything queued is popped and released, but only a Response on the current path counts:
      // a late one from an earlier dialog carries another serial in its path and is dropped.
      if (dbus_message_is_signal(message, REQUEST, "Response") && path && m_requestPath == path) Take(message);
      dbus_message_unref(message);
    }
    // Tested after the queue is drained, so a Response received just before the connection broke
    // still wins.
    if (m_answer.state == engine::FileDialogState::PENDING && !dbus_connection_get_is_connected(m_bus)) {
      Unavailable("the desktop session bus went away");
    }
    return m_answer;
  }

 private:
  // Reuses a live connection and replaces one that has dropped; on failure `m_bus` is null and
  // `_why` holds the reason.
  bool Connect(std::string& _why) {
    if (m_bus && dbus_connection_get_is_connected(m_bus)) return true;
    if (m_bus) {
      dbus_connection_unref(m_bus);
      m_bus = nullptr;
    }
    DBusError error;
    dbus_error_init(&error);
    // A private connection, so that closing it never disturbs another user of the bus in-process.
    m_bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (!m_bus) {
      _why = error.message ? error.message : "cannot connect";
      dbus_error_free(&error);
      return false;
    }
    // By default libdbus ends the process when a bus connection is lost; Poll reports the loss
    // instead.
    dbus_connection_set_exit_on_disconnect(m_bus, FALSE);
    return true;
  }

  void Listen(const std::string& _path) {
    m_requestPath = _path;
    const std::string rule = "type='signal',interface='" + std::string(REQUEST) + "',member='Response',path='" + _path + "'";
    // With no error argument libdbus does not wait for the bus to confirm. The rule still takes
    // effect before the portal call, as messages on one connection keep their order.
    dbus_bus_add_match(m_bus, rule.c_str(), nullptr);
  }

  void Take(DBusMessage* _response) {
    DBusMessageIter args;
    // Starts as non-zero, so a Response without a leading number counts as cancelled.
    dbus_uint32_t code = 2;
    if (dbus_message_iter_init(_response, &args) && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_UINT32) {
      dbus_message_iter_get_basic(&args, &code);
      // Moves on to the results dictionary, which FirstUri reads below.
      dbus_message_iter_next(&args);
    }
    if (code != 0) {
      m_answer = {.state = engine::FileDialogState::CANCELLED, .path = {}, .message = {}};
      return;
    }
    const std::string path = LocalPathOfUri(FirstUri(args));
    if (path.empty()) return Unavailable("the desktop portal gave no local file");
    m_answer = {.state = engine::FileDialogState::CHOSEN, .path = path, .message = {}};
  }

  void Unavailable(std::string _why) {
    m_answer = {.state = engine::FileDialogState::UNAVAILABLE, .path = {}, .message = std::move(_why)};
  }

  DBusConnection* m_bus = nullptr;
  // The object whose Response is awaited; set by Listen and cleared at the start of Begin.
  std::string m_requestPath;
  engine::FileDialogAnswer m_answer;
  // Never reset, so successive requests get different tokens and paths.
  unsigned m_serial = 0;
};

int HexValue(char _c) {
  if (_c >= '0' && _c <= '9') return _c - '0';
  if (_c >= 'a' && _c <= 'f') return _c - 'a' + 10;
  if (_c >= 'A' && _c <= 'F') return _c - 'A' + 10;
  return -1;
}

}  // namespace

std::string LocalPathOfUri(const std::string& _uri) {
  constexpr std::string_view SCHEME = "file://";
  if (_uri.compare(0, SCHEME.size(), SCHEME) != 0) return {};
  std::string rest = _uri.substr(SCHEME.size());
  // "file://localhost/x" names the same file as "file:///x"; other hosts are not local.
  if (rest.compare(0, 9, "localhost") == 0) rest.erase(0, 9);
  if (rest.empty() || rest[0] != '/') return {};
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    // A percent sign without two hex digits after it is kept as it stands. For "%41" the digits
    // give 4 * 16 + 1 = 65, 'A', and the index skips both.
    if (rest[i] == '%' && i + 2 < rest.size() + 0 && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      i += 2;
    } else {
      out.push_back(rest[i]);
    }
  }
  // A decoded "%00" would cut the path short wherever it is used as a C string, naming a different
  // file.
  if (out.find('\0') != std::string::npos) return {};
  return out;
}

std::unique_ptr<engine::FileDialogs> MakePortalFileDialogs() { return std::make_unique<PortalFileDialogs>(); }

}  // namespace platform::sdl
