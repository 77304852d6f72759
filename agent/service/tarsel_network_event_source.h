#pragma once

#include <memory>
#include <mutex>

#include "client/framework/observe/cancellable.h"
#include "client/framework/services/event_source.h"

namespace orvanta {
class NetworkMonitor;
}

namespace tarsel {

// Tells the agent loop whether the network is reachable: `networkChanged` on every change of the monitor's
// connection state, equal values in a row dropped, the unknown state never sent. A value that finds no
// dispatcher is logged ("Failed to get event dispatcher", "Network Event Router") and dropped.
//
// Thread: values arrive on the monitor's thread (the first one on the thread that starts); the handler only
// posts with `sendAsync`.
class TarselNetworkEventSource final : public orvanta::EventSource {
 public:
  // On the process-wide monitor.
  TarselNetworkEventSource();
  explicit TarselNetworkEventSource(orvanta::NetworkMonitor& monitor);
  TarselNetworkEventSource(const TarselNetworkEventSource&) = delete;
  TarselNetworkEventSource& operator=(const TarselNetworkEventSource&) = delete;

  std::shared_ptr<orvanta::EventDispatchService> eventDispatcher() const override;
  void setEventDispatcher(std::weak_ptr<orvanta::EventDispatchService> dispatcher) override;
  // Subscribes to the monitor's state and starts the monitor (a running monitor is left as it is).
  void start() override;

 private:
  struct Dispatcher {
    std::mutex lock;
    std::weak_ptr<orvanta::EventDispatchService> target;
    std::shared_ptr<orvanta::EventDispatchService> get() {
      std::lock_guard<std::mutex> guard(lock);
      return target.lock();
    }
  };

  orvanta::NetworkMonitor& monitor_;
  std::shared_ptr<Dispatcher> dispatcher_ = std::make_shared<Dispatcher>();
  orvanta::CancellableSet observers_;
};

}  // namespace tarsel
