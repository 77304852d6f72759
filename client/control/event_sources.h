#pragma once

#include <memory>
#include <vector>

#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/event_source.h"

namespace orvanta {

// The support client's event sources, connected to the controller service's event-dispatch handle. Created
// once by the application delegate and kept, never stopped, for the life of the process.
class EventSources final {
 public:
  // The network source on the process-wide network monitor (then the display-change source), each given the
  // dispatcher (kept weakly by the source) and started, in that order.
  explicit EventSources(std::shared_ptr<EventDispatchService> eventDispatcher);
  // The same with the given sources, in their order.
  EventSources(std::shared_ptr<EventDispatchService> eventDispatcher,
               std::vector<std::shared_ptr<EventSource>> sources);
  EventSources(const EventSources&) = delete;
  EventSources& operator=(const EventSources&) = delete;

  const std::vector<std::shared_ptr<EventSource>>& sources() const { return sources_; }
  const std::shared_ptr<EventDispatchService>& eventDispatcher() const { return eventDispatcher_; }

  // The sources the client uses: a new network source on the shared monitor, then the process-wide
  // display-change source (left out when it was never configured).
  static std::vector<std::shared_ptr<EventSource>> defaultSources();

 private:
  std::vector<std::shared_ptr<EventSource>> sources_;
  std::shared_ptr<EventDispatchService> eventDispatcher_;
};

}  // namespace orvanta
