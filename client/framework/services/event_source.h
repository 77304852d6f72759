#pragma once

#include <memory>

#include "client/framework/services/event_dispatch_service.h"

namespace orvanta {

// A watcher of some machine state that no loop watches itself; it posts what it sees as external events
// through the event-dispatch handle it is given.
class EventSource {
 public:
  virtual ~EventSource() = default;

  // The dispatcher, or null when none was set or it is gone. Sources keep it weakly.
  virtual std::shared_ptr<EventDispatchService> eventDispatcher() const = 0;
  virtual void setEventDispatcher(std::weak_ptr<EventDispatchService> dispatcher) = 0;

  // Begins observing and posting.
  virtual void start() = 0;
};

}  // namespace orvanta
