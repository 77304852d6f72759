#include "client/control/network_event_source.h"

#include "client/control/events/client_events.h"
#include "client/network/network_monitor.h"
#include "client/logging/logging.h"
#include "client/transport/events/transport_events.h"

namespace orvanta {

namespace {

void logMissingDispatcher() {
  Logging::shared().logger().error("Network Event Router", "Failed to get event dispatcher");
}

}  // namespace

NetworkEventSource::NetworkEventSource() : NetworkEventSource(NetworkMonitor::shared()) {}

NetworkEventSource::NetworkEventSource(NetworkMonitor& monitor) : monitor_(monitor) {}

NetworkEventSource::NetworkEventSource(NetworkMonitor& monitor,
                                       std::weak_ptr<EventDispatchService> dispatcher)
    : monitor_(monitor) {
  setEventDispatcher(std::move(dispatcher));
}

std::shared_ptr<EventDispatchService> NetworkEventSource::eventDispatcher() const {
  return dispatcher_->get();
}

void NetworkEventSource::setEventDispatcher(std::weak_ptr<EventDispatchService> dispatcher) {
  std::lock_guard<std::mutex> guard(dispatcher_->lock);
  dispatcher_->target = std::move(dispatcher);
}

void NetworkEventSource::start() {
  // The handlers hold the dispatcher slot, not the source, so a value arriving while the source is being
  // destroyed touches nothing that is gone.
  monitor_.networkStatePublisher()
      .removeDuplicates()
      .sink([dispatcher = dispatcher_](NetworkConnectionState state) {
        if (state == NetworkConnectionState::unknown)
          return;
        auto target = dispatcher->get();
        if (!target) {
          logMissingDispatcher();
          return;
        }
        target->sendAsync(ClientExternalEvent{
            ClientExternalEvent::NetworkChanged{state == NetworkConnectionState::connected}});
      })
      .store(observers_);
  monitor_.currentPathPublisher()
      .sink([dispatcher = dispatcher_](const std::optional<platform::NetworkPath>&) {
        auto target = dispatcher->get();
        if (!target) {
          logMissingDispatcher();
          return;
        }
        target->sendAsync(TransportExternalEvent{TransportExternalEvent::NetworkChanged{}});
      })
      .store(observers_);
  monitor_.startMonitoring();
}

}  // namespace orvanta
