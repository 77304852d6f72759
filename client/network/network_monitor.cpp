#include "client/network/network_monitor.h"

#include <mutex>

#include "client/logging/logging.h"
#include "platform/netpath/network_path_monitor.h"

namespace orvanta {

struct NetworkMonitor::State {
  Published<NetworkConnectionState> networkState{NetworkConnectionState::unknown};
  Published<std::optional<platform::NetworkPath>> currentPath{std::nullopt};
  std::mutex lock;
  platform::NetworkPathStatus status = platform::NetworkPathStatus::requiresConnection;  // guarded by lock
  bool isReachableOnCellular = true;                                                     // guarded by lock
  std::function<void()> networkConnectedCallback;                                        // guarded by lock
};

NetworkMonitor& NetworkMonitor::shared() {
  static auto* monitor = new NetworkMonitor(platform::makeNetlinkPathMonitor());
  return *monitor;
}

NetworkMonitor::NetworkMonitor(std::unique_ptr<platform::NetworkPathMonitor> monitor)
    : state_(std::make_shared<State>()), monitor_(std::move(monitor)) {}

NetworkMonitor::~NetworkMonitor() {
  monitor_->cancel();
}

NetworkConnectionState NetworkMonitor::networkState() const {
  return state_->networkState.get();
}

Publisher<NetworkConnectionState> NetworkMonitor::networkStatePublisher() const {
  return state_->networkState.publisher();
}

std::optional<platform::NetworkPath> NetworkMonitor::currentPath() const {
  return state_->currentPath.get();
}

Publisher<std::optional<platform::NetworkPath>> NetworkMonitor::currentPathPublisher() const {
  return state_->currentPath.publisher();
}

platform::NetworkPathStatus NetworkMonitor::status() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->status;
}

bool NetworkMonitor::isReachableOnCellular() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->isReachableOnCellular;
}

void NetworkMonitor::setNetworkConnectedCallback(std::function<void()> callback) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->networkConnectedCallback = std::move(callback);
}

void NetworkMonitor::startMonitoring() {
  if (monitor_->started())
    return;
  std::weak_ptr<State> weakState = state_;
  monitor_->start([weakState](const platform::NetworkPath& path) {
    if (auto state = weakState.lock())
      handlePath(state, path);
  });
}

void NetworkMonitor::cancel() {
  monitor_->cancel();
}

void NetworkMonitor::handlePath(const std::shared_ptr<State>& state, const platform::NetworkPath& path) {
  bool satisfied = path.status == platform::NetworkPathStatus::satisfied;
  std::function<void()> callback;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    state->status = path.status;
    state->isReachableOnCellular = path.isExpensive;
    if (satisfied)
      callback = std::exchange(state->networkConnectedCallback, nullptr);
  }
  if (satisfied) {
    Logging::shared().logger().debug("Network Monitor", "Internet is connected!");
    if (callback)
      callback();
    state->networkState.set(NetworkConnectionState::connected);
  } else {
    state->networkState.set(NetworkConnectionState::disconnected);
  }
  state->currentPath.set(path);
}

}  // namespace orvanta
