#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "client/framework/observe/published.h"
#include "platform/netpath/network_path.h"

namespace platform {
class NetworkPathMonitor;
}

namespace orvanta {

enum class NetworkConnectionState { unknown, connected, disconnected };

// The client's one watcher of network reachability: publishes a three-valued connection state and the last
// network path of the platform monitor.
//
// Thread: path updates, the one-shot callback and the changes of the published values all happen on the
// platform monitor's serial thread ("NetworkMonitor"); subscribers receive values there unless they move them
// elsewhere. Every member may be called from any thread.
class NetworkMonitor final {
 public:
  // The process-wide monitor on rtnetlink, created on first use; it lives until the process ends.
  static NetworkMonitor& shared();

  explicit NetworkMonitor(std::unique_ptr<platform::NetworkPathMonitor> monitor);
  ~NetworkMonitor();
  NetworkMonitor(const NetworkMonitor&) = delete;
  NetworkMonitor& operator=(const NetworkMonitor&) = delete;

  // `unknown` until the first path, then `connected` for a satisfied path and `disconnected` otherwise. Set
  // on every path, also when it does not change (subscribers wanting changes remove duplicates).
  NetworkConnectionState networkState() const;
  Publisher<NetworkConnectionState> networkStatePublisher() const;
  // The last path reported; none before the first.
  std::optional<platform::NetworkPath> currentPath() const;
  Publisher<std::optional<platform::NetworkPath>> currentPathPublisher() const;
  // Status of the last path (`requiresConnection` before the first).
  platform::NetworkPathStatus status() const;
  // Whether the last path was an expensive (cellular-like) one; true before the first.
  bool isReachableOnCellular() const;

  // Runs `callback` once, on the next satisfied path, then forgets it; replaces a callback that has not run
  // yet. A path that is already satisfied does not run it: check `networkState` first.
  void setNetworkConnectedCallback(std::function<void()> callback);

  // Starts the platform monitor; while it already runs (or after `cancel`) nothing happens.
  void startMonitoring();
  // Stops the platform monitor: no further paths arrive and the published values keep their last values.
  void cancel();

 private:
  struct State;
  static void handlePath(const std::shared_ptr<State>& state, const platform::NetworkPath& path);

  std::shared_ptr<State> state_;
  std::unique_ptr<platform::NetworkPathMonitor> monitor_;
};

}  // namespace orvanta
