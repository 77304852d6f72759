#include "client/framework/registry/event_dispatch_service_proxy.h"

#include <string_view>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kEventDispatchServiceProxyComponent = "Controller Service";

void logSendFailure() {
  Logging::shared().logger().error(
      kEventDispatchServiceProxyComponent,
      "EventDispatchServiceProxy: weak reference to EventDispatchService is nil, cannot send event");
}

void logSendAsyncFailure(const EventDispatchService::Completion& completion) {
  Logging::shared().logger().error(
      kEventDispatchServiceProxyComponent,
      "EventDispatchServiceProxy: weak reference to EventDispatchService is nil, cannot sendAsync event");
  if (completion) {
    completion();
  }
}

}  // namespace

void EventDispatchServiceProxy::sendUserEvent(std::type_index type, std::any event) {
  if (auto target = target_.lock()) {
    target->sendUserEvent(type, std::move(event));
  } else {
    logSendFailure();
  }
}

void EventDispatchServiceProxy::sendUserEventAsync(std::type_index type,
                                                   std::any event,
                                                   Completion completion) {
  if (auto target = target_.lock()) {
    target->sendUserEventAsync(type, std::move(event), std::move(completion));
  } else {
    logSendAsyncFailure(completion);
  }
}

void EventDispatchServiceProxy::sendExternalEvent(std::type_index type, std::any event) {
  if (auto target = target_.lock()) {
    target->sendExternalEvent(type, std::move(event));
  } else {
    logSendFailure();
  }
}

void EventDispatchServiceProxy::sendExternalEventAsync(std::type_index type,
                                                       std::any event,
                                                       Completion completion) {
  if (auto target = target_.lock()) {
    target->sendExternalEventAsync(type, std::move(event), std::move(completion));
  } else {
    logSendAsyncFailure(completion);
  }
}

}  // namespace orvanta
