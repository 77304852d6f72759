#pragma once

#include <functional>
#include <utility>

#include "client/framework/loop/event.h"

// The entry points through which senders that do not know a controller hand it events of one type. A
// controller builds them (ControllerWithEventHandlers::typedUserEventHandler / typedExternalEventHandler);
// the controller service keeps them in their type-erased form (any_event_handler.h).
//
//   std::shared_ptr<UserEventHandler<StateUserEvent>> h = controller->typedUserEventHandler();
//   h->handle(event);                        // returns once the controller's thread processed the event
//   h->handleAsync(event, [] { ... });       // returns at once; completion runs on the controller's thread
//
// Handlers have no locks and no state; the closures own what they capture (a controller only weakly).
namespace orvanta {

template <Event E>
class HandlesEvents {
 public:
  using EventType = E;

  virtual ~HandlesEvents() = default;
  virtual void handle(E event) = 0;
  virtual void handleAsync(E event, std::function<void()> completion) = 0;
};

template <UserEvent E>
using HandlesUserEvents = HandlesEvents<E>;

template <ExternalEvent E>
using HandlesExternalEvents = HandlesEvents<E>;

template <Event E>
class TypedEventHandler final : public HandlesEvents<E> {
 public:
  using Handler = std::function<void(E)>;
  using AsyncHandler = std::function<void(E, std::function<void()>)>;

  TypedEventHandler(Handler handler, AsyncHandler asyncHandler)
      : handler_(std::move(handler)), asyncHandler_(std::move(asyncHandler)) {}

  void handle(E event) override {
    if (handler_)
      handler_(std::move(event));
  }

  void handleAsync(E event, std::function<void()> completion) override {
    if (asyncHandler_)
      asyncHandler_(std::move(event), std::move(completion));
  }

 private:
  Handler handler_;
  AsyncHandler asyncHandler_;
};

template <UserEvent E>
using UserEventHandler = TypedEventHandler<E>;

template <ExternalEvent E>
using ExternalEventHandler = TypedEventHandler<E>;

}  // namespace orvanta
