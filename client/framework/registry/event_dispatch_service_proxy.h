#pragma once

#include <memory>

#include "client/framework/services/event_dispatch_service.h"

namespace orvanta {

// The event-dispatch handle given to controllers, view models and event sources. It refers to the controller
// service weakly, so holders create no ownership cycle; once the service is gone each call logs an error
// under "Controller Service" and does nothing (an async completion is then called at once on the caller's
// thread).
class EventDispatchServiceProxy final : public EventDispatchService {
 public:
  explicit EventDispatchServiceProxy(std::weak_ptr<EventDispatchService> target)
      : target_(std::move(target)) {}

  std::shared_ptr<EventDispatchService> target() const { return target_.lock(); }

  void sendUserEvent(std::type_index type, std::any event) override;
  void sendUserEventAsync(std::type_index type, std::any event, Completion completion) override;
  void sendExternalEvent(std::type_index type, std::any event) override;
  void sendExternalEventAsync(std::type_index type, std::any event, Completion completion) override;

 private:
  const std::weak_ptr<EventDispatchService> target_;
};

}  // namespace orvanta
