#include "platform/x11/screen_saver_query.h"

#include "platform/ipc/bus.h"
#include "base/log/log.h"

namespace platform {

namespace {

constexpr std::string_view kScreenSaverQueryComponent = "X11 Lock State";
constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";

}  // namespace

std::optional<bool> queryScreenSaverActive(ipc::Bus& bus,
                                           uid_t expectedUser,
                                           std::chrono::milliseconds timeout) {
  auto owner = bus.nameOwner(kService);
  if (!owner)
    return std::nullopt;
  auto credentials = bus.credentials(*owner);
  if (!credentials)
    return std::nullopt;
  if (credentials->uid != expectedUser) {
    log(LogLevel::warning, kScreenSaverQueryComponent,
        "Ignoring org.freedesktop.ScreenSaver owned by another user");
    return std::nullopt;
  }
  auto answer = bus.call({*owner, kPath, kService, "GetActive", {}}, timeout);
  if (!answer.ok()) {
    log(LogLevel::warning, kScreenSaverQueryComponent,
        "ScreenSaver.GetActive failed: " + answer.errorName + " " + answer.errorMessage);
    return std::nullopt;
  }
  if (answer.arguments.size() != 1 || answer.arguments.front().type() != 'b') {
    log(LogLevel::warning, kScreenSaverQueryComponent, "ScreenSaver.GetActive answered without a Boolean");
    return std::nullopt;
  }
  return answer.arguments.front().asBoolean();
}

}  // namespace platform
