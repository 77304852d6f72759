#include "platform/ipc/shared_session_bus.h"

#include <mutex>

#include "base/log/log.h"

namespace platform::ipc {

std::shared_ptr<Bus> sharedSessionBus() {
  // Never destroyed: the connection's thread may still deliver while other statics are torn down at exit.
  static auto* mutex = new std::mutex;
  static auto* bus = new std::shared_ptr<Bus>;
  static bool reported = false;
  std::lock_guard lock(*mutex);
  if (*bus && (*bus)->connected())
    return *bus;
  auto opened = openSessionBus();
  if (opened) {
    *bus = *std::move(opened);
  } else {
    bus->reset();
    if (!reported) {
      log(LogLevel::warning, "D-Bus", "No session bus: " + opened.error().message);
      reported = true;
    }
  }
  return *bus;
}

}  // namespace platform::ipc
