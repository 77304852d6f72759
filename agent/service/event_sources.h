#pragma once

#include <memory>
#include <vector>

#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/event_source.h"

namespace tarsel {

// The agent's event sources: exactly one, the network source, given the dispatcher (kept weakly by the source)
// and started. Created once at start-up and kept for the life of the process.
class EventSources final {
 public:
  explicit EventSources(std::shared_ptr<orvanta::EventDispatchService> eventDispatcher);
  EventSources(std::shared_ptr<orvanta::EventDispatchService> eventDispatcher,
               std::vector<std::shared_ptr<orvanta::EventSource>> sources);

  const std::vector<std::shared_ptr<orvanta::EventSource>>& sources() const { return sources_; }

 private:
  std::vector<std::shared_ptr<orvanta::EventSource>> sources_;
  std::shared_ptr<orvanta::EventDispatchService> eventDispatcher_;
};

}  // namespace tarsel
