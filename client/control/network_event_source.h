#pragma once

#include <memory>
#include <mutex>

#include "client/framework/observe/cancellable.h"
#include "client/framework/services/event_source.h"

namespace orvanta {

class NetworkMonitor;

// Tells the client loop whether the network is connected (`ClientExternalEvent::NetworkChanged`, only on a
// change and never for the unknown state) and the transport loop about every new network path
// (`TransportExternalEvent::NetworkChanged`).
//
// Thread: `start` may run on any thread; the values it receives at once are handled there, later ones on the
// monitor's thread. Handlers only post with `sendAsync`, so they never wait for a loop.
class NetworkEventSource final : public EventSource {
 public:
  // On the process-wide monitor.
  NetworkEventSource();
  explicit NetworkEventSource(NetworkMonitor& monitor);
  // Not used by `EventSources`, which sets the dispatcher itself.
  NetworkEventSource(NetworkMonitor& monitor, std::weak_ptr<EventDispatchService> dispatcher);
  NetworkEventSource(const NetworkEventSource&) = delete;
  NetworkEventSource& operator=(const NetworkEventSource&) = delete;

  std::shared_ptr<EventDispatchService> eventDispatcher() const override;
  void setEventDispatcher(std::weak_ptr<EventDispatchService> dispatcher) override;
  NetworkMonitor& monitor() const { return monitor_; }

  // Subscribes to the monitor's state (repeated values removed) and path, then starts the monitor. The
  // subscriptions live as long as the source.
  void start() override;

 private:
  struct Dispatcher {
    std::mutex lock;
    std::weak_ptr<EventDispatchService> target;
    std::shared_ptr<EventDispatchService> get() {
      std::lock_guard<std::mutex> guard(lock);
      return target.lock();
    }
  };

  NetworkMonitor& monitor_;
  std::shared_ptr<Dispatcher> dispatcher_ = std::make_shared<Dispatcher>();
  CancellableSet observers_;
};

}  // namespace orvanta
