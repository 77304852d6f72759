#pragma once

#include <memory>

#include "client/framework/loop/any_event_handler.h"

// What a controller offers to the controller service for routing: its user-event and external-event entry
// points, type-erased. Each call builds new handler objects; an empty pointer means the controller takes no
// events of that kind. Reach it from a ControllerBase with
//
//   if (auto* handlers = dynamic_cast<ControllerEventHandlers*>(controller.get())) { ... }
namespace orvanta {

class ControllerEventHandlers {
 public:
  virtual ~ControllerEventHandlers() = default;
  virtual std::shared_ptr<AnyUserEventHandler> userEventHandler() = 0;
  virtual std::shared_ptr<AnyExternalEventHandler> externalEventHandler() = 0;
};

}  // namespace orvanta
