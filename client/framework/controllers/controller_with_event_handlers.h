#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

#include "client/framework/controllers/controller_with_data.h"
#include "client/framework/loop/any_event_handler.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/controller_event_handlers.h"
#include "client/framework/loop/event.h"
#include "client/framework/loop/typed_event_handler.h"

// The base of every feature loop. A feature overrides the reducers it needs (each defaults to "no change, no
// effects"), effectRouter(), kind(), and start()/stop() if it subscribes to services:
//
//   class StateController final
//       : public ControllerWithEventHandlers<StateModel, StateUserEvent, StateEffectsFeedbackEvent,
//                                            NoExternalEvent, StateEffect> {
//    public:
//     explicit StateController(ConstructionKey key) : ControllerWithEventHandlers(key) {}
//     ControllerKind kind() const override { return ControllerKind::state; }
//    protected:
//     Result updateForUserEvent(const StateModel& model, const StateUserEvent& event) override { ... }
//     EffectRouter<StateEffect> effectRouter() override { ... }
//   };
//   auto controller = makeController<StateController>();
//
// Reducers are pure: model and event in, UpdateResult out, on the controller's thread. A loop whose reducer is
// a free function hands it to the base instead of overriding the three hooks, and its tests run the function
// as a table through an EventLoop without any thread (tests/support/reducer_table.h):
//
//   StateController::Result reduceState(const StateModel& model, const StateController::Event& event);
//   explicit StateController(ConstructionKey key) : ControllerWithEventHandlers(key, &reduceState) {}
//
// The event a reducer gets holds one of the three kinds; `event.value.index()` is 0 (user), 1 (effects
// feedback) or 2 (external). Effect handlers feed
// their outcomes back with dispatchEvent(StateEffectsFeedbackEvent{...}) or dispatchEventSync(...).
//
// Routing: userEventHandler()/externalEventHandler() build new handler objects on every call (empty when the
// kind is a placeholder). handle() waits until the controller's thread processed the event; handleAsync()
// queues it and calls the completion on the controller's thread. Once the controller is gone, handle() does
// nothing and handleAsync() returns without calling the completion.
namespace orvanta {

template <DataModelValueType Model, UserEvent U, EffectsFeedbackEvent F, ExternalEvent X, CaseEnum Effect>
class ControllerWithEventHandlers : public ControllerWithData<Model, ControllerEvent<U, F, X>, Effect>,
                                    public ControllerEventHandlers {
  using Base = ControllerWithData<Model, ControllerEvent<U, F, X>, Effect>;

 public:
  using Event = ControllerEvent<U, F, X>;
  using Result = UpdateResult<Model, Effect>;
  using UserEventType = U;
  using EffectsFeedbackEventType = F;
  using ExternalEventType = X;
  // A free reducer: everything the loop does with an event, decided from the model and the event alone.
  using Reducer = Result (*)(const Model& model, const Event& event);

  std::shared_ptr<UserEventHandler<U>> typedUserEventHandler() {
    if constexpr (std::is_same_v<U, NoUserEvent>) {
      return nullptr;
    } else {
      return makeTypedHandler<U>();
    }
  }

  std::shared_ptr<ExternalEventHandler<X>> typedExternalEventHandler() {
    if constexpr (std::is_same_v<X, NoExternalEvent>) {
      return nullptr;
    } else {
      return makeTypedHandler<X>();
    }
  }

  std::shared_ptr<AnyUserEventHandler> userEventHandler() override {
    auto typed = typedUserEventHandler();
    return typed ? std::make_shared<AnyUserEventHandler>(std::move(typed)) : nullptr;
  }

  std::shared_ptr<AnyExternalEventHandler> externalEventHandler() override {
    auto typed = typedExternalEventHandler();
    return typed ? std::make_shared<AnyExternalEventHandler>(std::move(typed)) : nullptr;
  }

 protected:
  explicit ControllerWithEventHandlers(ControllerBase::ConstructionKey key,
                                       ThreadDispatchQueue::Options queueOptions = {})
      : Base(key, std::move(queueOptions)) {}

  // Every event goes to `reducer`; the three hooks below are then not called.
  ControllerWithEventHandlers(ControllerBase::ConstructionKey key,
                              Reducer reducer,
                              ThreadDispatchQueue::Options queueOptions = {})
      : Base(key, std::move(queueOptions)), reducer_(reducer) {}

  virtual Result updateForUserEvent(const Model& /*model*/, const U& /*event*/) { return {}; }
  virtual Result updateForFeedbackEvent(const Model& /*model*/, const F& /*event*/) { return {}; }
  virtual Result updateForExternalEvent(const Model& /*model*/, const X& /*event*/) { return {}; }

  Result update(const Model& model, const Event& event) final {
    if (reducer_)
      return reducer_(model, event);
    switch (event.value.index()) {
      case 0:
        return updateForUserEvent(model, std::get<0>(event.value));
      case 1:
        return updateForFeedbackEvent(model, std::get<1>(event.value));
      case 2:
        return updateForExternalEvent(model, std::get<2>(event.value));
    }
    return {};
  }

 private:
  const Reducer reducer_ = nullptr;

  template <typename T>
  std::shared_ptr<TypedEventHandler<T>> makeTypedHandler() {
    auto weak = this->template weakSelf<ControllerWithEventHandlers>();
    return std::make_shared<TypedEventHandler<T>>(
        [weak](T event) {
          if (auto self = weak.lock())
            self->dispatchEventSync(Event(std::move(event)));
        },
        [weak](T event, std::function<void()> completion) {
          if (auto self = weak.lock())
            self->dispatchEvent(Event(std::move(event)), std::move(completion), 0);
        });
  }
};

}  // namespace orvanta
