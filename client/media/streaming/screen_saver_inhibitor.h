#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/awake/sleep_inhibitor.h"

namespace platform::ipc {
class Bus;
}

namespace orvanta {

// Keeps the desktop from going idle (screen saver, blanking, idle sleep) while the screen is shared:
// org.freedesktop.ScreenSaver.Inhibit on the session bus, ended with UnInhibit when the hold goes. The desktop
// also ends it when our bus connection closes, so a crash leaves nothing held.
class ScreenSaverInhibitor final : public platform::awake::SleepInhibitor {
 public:
  static constexpr const char* kService = "org.freedesktop.ScreenSaver";
  static constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
  static constexpr const char* kInterface = "org.freedesktop.ScreenSaver";

  // `bus` is asked for the connection at every hold (null: no session bus, nothing is held).
  ScreenSaverInhibitor(std::function<std::shared_ptr<platform::ipc::Bus>()> bus, std::string application);

  // Null when there is no bus or the desktop refused (logged).
  std::unique_ptr<platform::awake::AwakeHold> hold(const std::string& why) override;

 private:
  std::function<std::shared_ptr<platform::ipc::Bus>()> bus_;
  std::string application_;
};

// The inhibitor on the process's shared session-bus connection.
std::shared_ptr<platform::awake::SleepInhibitor> makeSessionScreenSaverInhibitor();

}  // namespace orvanta
