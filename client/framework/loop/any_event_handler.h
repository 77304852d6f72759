#pragma once

#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "client/framework/loop/event.h"
#include "client/framework/loop/typed_event_handler.h"

// A typed event handler with its event type erased, plus that type as the routing key. The controller service
// keeps these in one list per kind and delivers an event to the entry whose eventType() equals the event's
// type:
//
//   AnyUserEventHandler erased(controller->typedUserEventHandler());
//   if (erased.eventType() == typeid(StateUserEvent))
//     erased.handle(std::any(StateUserEvent{...}));
//
// An event of any other type than eventType() is ignored. Copies share the wrapped handler.
namespace orvanta {

template <EventCategory Category>
class AnyEventHandler final {
 public:
  template <typename H>
  requires std::derived_from<H, HandlesEvents<typename H::EventType>> &&
      (H::EventType::eventCategory == Category) explicit AnyEventHandler(std::shared_ptr<H> handler)
      : eventType_(typeid(typename H::EventType)) {
    using E = typename H::EventType;
    std::shared_ptr<HandlesEvents<E>> typed = std::move(handler);
    handlerClosure_ = [typed](std::any event) {
      if (E* item = std::any_cast<E>(&event))
        typed->handle(std::move(*item));
    };
    handlerAsyncClosure_ = [typed](std::any event, std::function<void()> completion) {
      if (E* item = std::any_cast<E>(&event))
        typed->handleAsync(std::move(*item), std::move(completion));
    };
  }

  std::type_index eventType() const { return eventType_; }

  void handle(std::any event) const { handlerClosure_(std::move(event)); }

  void handleAsync(std::any event, std::function<void()> completion) const {
    handlerAsyncClosure_(std::move(event), std::move(completion));
  }

 private:
  std::function<void(std::any, std::function<void()>)> handlerAsyncClosure_;
  std::function<void(std::any)> handlerClosure_;
  std::type_index eventType_;
};

using AnyUserEventHandler = AnyEventHandler<EventCategory::user>;
using AnyExternalEventHandler = AnyEventHandler<EventCategory::external>;

}  // namespace orvanta
