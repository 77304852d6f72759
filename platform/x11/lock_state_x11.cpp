#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <dbus/dbus.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/log/log.h"
#include "platform/x11/lock_state.h"
#include "platform/x11/x11_support.h"

namespace platform {

namespace {

constexpr std::string_view kComponent = "X11 Lock State";
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr int kTimeoutMs = 1000;

class DBusErrorHolder final {
 public:
  DBusErrorHolder() { dbus_error_init(&error_); }
  ~DBusErrorHolder() { dbus_error_free(&error_); }
  DBusErrorHolder(const DBusErrorHolder&) = delete;
  DBusErrorHolder& operator=(const DBusErrorHolder&) = delete;
  DBusError* get() { return &error_; }
  bool set() const { return dbus_error_is_set(&error_); }
  std::string message() const { return error_.message != nullptr ? error_.message : ""; }

 private:
  DBusError error_;
};

std::optional<bool> askScreenSaverService() {
  if (getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
    return std::nullopt;
  static std::once_flag threadsOnce;
  std::call_once(threadsOnce, [] { dbus_threads_init_default(); });

  DBusErrorHolder error;
  // A private connection per question: nothing is shared with other D-Bus users of the process, and a bus
  // that went away does not leave a dead connection behind.
  DBusConnection* connection = dbus_bus_get_private(DBUS_BUS_SESSION, error.get());
  if (connection == nullptr)
    return std::nullopt;
  dbus_connection_set_exit_on_disconnect(connection, FALSE);

  std::optional<bool> result;
  if (dbus_bus_name_has_owner(connection, kService, nullptr)) {
    DBusErrorHolder userError;
    unsigned long owner = dbus_bus_get_unix_user(connection, kService, userError.get());
    if (userError.set() || owner != static_cast<unsigned long>(getuid())) {
      log(LogLevel::warning, kComponent, "Ignoring org.freedesktop.ScreenSaver owned by another user");
    } else if (DBusMessage* call = dbus_message_new_method_call(kService, kPath, kService, "GetActive")) {
      DBusErrorHolder callError;
      DBusMessage* reply =
          dbus_connection_send_with_reply_and_block(connection, call, kTimeoutMs, callError.get());
      dbus_message_unref(call);
      if (reply != nullptr) {
        DBusMessageIter iterator;
        if (dbus_message_iter_init(reply, &iterator) &&
            dbus_message_iter_get_arg_type(&iterator) == DBUS_TYPE_BOOLEAN) {
          dbus_bool_t active = FALSE;
          dbus_message_iter_get_basic(&iterator, &active);
          result = active != FALSE;
        } else {
          log(LogLevel::warning, kComponent, "ScreenSaver.GetActive answered without a Boolean");
        }
        dbus_message_unref(reply);
      } else {
        log(LogLevel::warning, kComponent, "ScreenSaver.GetActive failed: " + callError.message());
      }
    }
  }
  dbus_connection_close(connection);
  dbus_connection_unref(connection);
  return result;
}

std::optional<bool> askXScreenSaver() {
  Display* display = x11::openDisplay();
  if (display == nullptr)
    return std::nullopt;
  std::optional<bool> result;
  int eventBase = 0;
  int errorBase = 0;
  if (XScreenSaverQueryExtension(display, &eventBase, &errorBase)) {
    if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
      if (XScreenSaverQueryInfo(display, DefaultRootWindow(display), info))
        result = info->state == ScreenSaverOn;
      XFree(info);
    }
  }
  XCloseDisplay(display);
  return result;
}

class X11LockState final : public LockState {
 public:
  std::optional<bool> screenLocked() override {
    if (auto answer = askScreenSaverService())
      return answer;
    return askXScreenSaver();
  }
};

}  // namespace

std::unique_ptr<LockState> makeX11LockState() {
  return std::make_unique<X11LockState>();
}

}  // namespace platform
