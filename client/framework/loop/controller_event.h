#pragma once

#include <utility>
#include <variant>

#include "client/framework/loop/event.h"

// The event type of every loop built on ControllerWithEventHandlers: one of the loop's user, effects-feedback
// or external events. It converts implicitly from each of the three, so controllers write
//
//   dispatchEvent(StateEffectsFeedbackEvent{StateEffectsFeedbackEvent::StreamPaused{}});
//
// while a bare case struct does not convert (two conversions would be needed) and fails to compile.
namespace orvanta {

template <UserEvent U, EffectsFeedbackEvent F, ExternalEvent X>
struct ControllerEvent final {
  static constexpr EventCategory eventCategory = EventCategory::controller;
  using UserEventType = U;
  using EffectsFeedbackEventType = F;
  using ExternalEventType = X;

  ControllerEvent(U event) : value(std::in_place_index<0>, std::move(event)) {}
  ControllerEvent(F event) : value(std::in_place_index<1>, std::move(event)) {}
  ControllerEvent(X event) : value(std::in_place_index<2>, std::move(event)) {}

  // In this order: userEvent, effectsFeedbackEvent, externalEvent.
  std::variant<U, F, X> value;
};

}  // namespace orvanta
