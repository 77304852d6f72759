#pragma once

#include <functional>
#include <memory>

#include "platform/netpath/network_path.h"

namespace platform {

// Watches the routing table and the interfaces and reports the network path whenever it changes.
class NetworkPathMonitor {
 public:
  using PathHandler = std::function<void(const NetworkPath&)>;

  virtual ~NetworkPathMonitor() = default;

  // Begins watching: reports the current path once, then every changed path, always from the monitor's own
  // serial thread ("NetworkMonitor"). A second start is ignored. Returns false when watching could not begin
  // (logged); then nothing is reported.
  virtual bool start(PathHandler handler) = 0;
  // Stops watching; no report begins after this returns. The handler is not called from within cancel. Safe
  // to call from the handler itself.
  virtual void cancel() = 0;
  virtual bool started() const = 0;
};

// The rtnetlink monitor of the network namespace of the thread that calls `start`.
std::unique_ptr<NetworkPathMonitor> makeNetlinkPathMonitor();

}  // namespace platform
