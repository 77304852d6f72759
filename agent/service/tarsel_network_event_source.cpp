#include "agent/service/tarsel_network_event_source.h"

#include "agent/service/tarsel_client_model.h"
#include "client/network/network_monitor.h"
#include "client/logging/logging.h"

namespace tarsel {

TarselNetworkEventSource::TarselNetworkEventSource()
    : TarselNetworkEventSource(orvanta::NetworkMonitor::shared()) {}

TarselNetworkEventSource::TarselNetworkEventSource(orvanta::NetworkMonitor& monitor) : monitor_(monitor) {}

std::shared_ptr<orvanta::EventDispatchService> TarselNetworkEventSource::eventDispatcher() const {
  return dispatcher_->get();
}

void TarselNetworkEventSource::setEventDispatcher(std::weak_ptr<orvanta::EventDispatchService> dispatcher) {
  std::lock_guard<std::mutex> guard(dispatcher_->lock);
  dispatcher_->target = std::move(dispatcher);
}

void TarselNetworkEventSource::start() {
  // The handler holds the dispatcher slot, not the source.
  monitor_.networkStatePublisher()
      .removeDuplicates()
      .sink([dispatcher = dispatcher_](orvanta::NetworkConnectionState state) {
        if (state == orvanta::NetworkConnectionState::unknown)
          return;
        auto target = dispatcher->get();
        if (!target) {
          orvanta::Logging::shared().logger().error("Network Event Router", "Failed to get event dispatcher");
          return;
        }
        target->sendAsync(TarselClientExternalEvent{
            TarselClientExternalEvent::NetworkChanged{state == orvanta::NetworkConnectionState::connected}});
      })
      .store(observers_);
  monitor_.startMonitoring();
}

}  // namespace tarsel
