#pragma once

#include <sys/types.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "client/collaboration/recorder_connection.h"
#include "platform/ipc/bus.h"

namespace orvanta {

// Connections to the activity recorder on the session bus. The recorder is started by bus activation on the
// first call; before any call its name's owner must run as this user and from the recorder's executable
// (else the link is refused and logged). Calls go to that owner only; the owner leaving the bus is the
// interruption. Each connection exports its own chunk receiver.
class DbusRecorderConnector final : public RecorderConnector {
 public:
  static constexpr const char* kLogComponent = "Enhanced Logging Service";

  struct Options {
    std::shared_ptr<platform::ipc::Bus> bus;
    // The recorder's executable, as the client's configuration names it.
    std::string recorderExecutable;
    // The executable of a process (readlink of /proc/<pid>/exe by default).
    std::function<std::optional<std::string>(pid_t)> executableOf;
    uid_t uid = 0;  // this user
  };

  explicit DbusRecorderConnector(Options options);

  std::shared_ptr<RecorderConnection> connect(std::function<void()> onInterrupted) override;

 private:
  Options options_;
  int nextReceiver_ = 0;
};

}  // namespace orvanta
