#pragma once

#include <any>
#include <functional>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "client/framework/loop/event.h"

// How anything outside a loop posts events to the loop that takes them, without knowing that loop:
//
//   std::shared_ptr<EventDispatchService> dispatch = controllerService->eventDispatch();
//   dispatch->send(StreamingUserEvent{...});           // returns once the loop's thread has taken the event
//   dispatch->sendAsync(TransportExternalEvent{...});   // returns at once; one sender's events keep order
//   dispatch->sendAsync(event, [] { ... });             // completion on the loop's thread once it is taken
//
// Order: the events of one sender reach their loops in the order they were sent, whichever of `send` and
// `sendAsync` carried them (a `send` never overtakes the same sender's earlier `sendAsync`). `send` may be
// called from any thread, a loop's own included. One exception: a loop that `send`s an event of its own kind
// from its own thread has it processed right behind the event being processed, ahead of events already
// waiting on that loop's queue.
//
// The event goes to the one controller that registered a handler for the event's exact type. An event type
// that no controller takes is dropped, and the completion of `sendAsync` is then not called; the first such
// event of each type is logged as a warning. Only user and external events can be sent; a bare case struct
// does not compile.
namespace orvanta {

class EventDispatchService {
 public:
  using Completion = std::function<void()>;

  virtual ~EventDispatchService() = default;

  template <UserEvent E>
  void send(E event) {
    sendUserEvent(typeid(E), std::any(std::move(event)));
  }
  template <UserEvent E>
  void sendAsync(E event, Completion completion = {}) {
    sendUserEventAsync(typeid(E), std::any(std::move(event)), std::move(completion));
  }
  template <ExternalEvent E>
  void send(E event) {
    sendExternalEvent(typeid(E), std::any(std::move(event)));
  }
  template <ExternalEvent E>
  void sendAsync(E event, Completion completion = {}) {
    sendExternalEventAsync(typeid(E), std::any(std::move(event)), std::move(completion));
  }

  // The type-erased entries behind the four operations above; `event` holds a value of exactly `type`.
  virtual void sendUserEvent(std::type_index type, std::any event) = 0;
  virtual void sendUserEventAsync(std::type_index type, std::any event, Completion completion) = 0;
  virtual void sendExternalEvent(std::type_index type, std::any event) = 0;
  virtual void sendExternalEventAsync(std::type_index type, std::any event, Completion completion) = 0;
};

}  // namespace orvanta
