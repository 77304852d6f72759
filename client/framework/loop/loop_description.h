#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/event.h"
#include "client/framework/observe/data_model_value_type.h"

// Text forms of models, events and effects for the loop log. A type (or an event's case struct) that has a
// `description()` member is written with it; a case struct without one is written by its type name
// ("StateUserEvent.SetFocus"); a model without one as "<TypeName>(<state text>)".
namespace orvanta {

namespace loop_description_detail {

// "orvanta::StateUserEvent::SetFocus" -> "StateUserEvent.SetFocus" (the last two name parts).
std::string shortTypeName(const std::type_info& type);

template <typename T>
struct IsControllerEvent : std::false_type {};
template <typename U, typename F, typename X>
struct IsControllerEvent<ControllerEvent<U, F, X>> : std::true_type {};

}  // namespace loop_description_detail

template <typename T>
std::string describeLoopValue(const T& value) {
  if constexpr (requires {
                  { value.description() } -> std::convertible_to<std::string>;
                }) {
    return value.description();
  } else if constexpr (loop_description_detail::IsControllerEvent<T>::value) {
    static constexpr const char* kLabels[] = {"userEvent", "effectsFeedbackEvent", "externalEvent"};
    return std::visit(
        [&value](const auto& carried) {
          return std::string(kLabels[value.value.index()]) + "(" + describeLoopValue(carried) + ")";
        },
        value.value);
  } else if constexpr (CaseEnum<T>) {
    return std::visit(
        [](const auto& item) -> std::string {
          if constexpr (requires {
                          { item.description() } -> std::convertible_to<std::string>;
                        }) {
            return item.description();
          } else {
            return loop_description_detail::shortTypeName(typeid(item));
          }
        },
        value.value);
  } else if constexpr (DataModelValueType<T>) {
    return std::string(modelTypeName<T>()) + "(" + stateDescription(value) + ")";
  } else {
    return loop_description_detail::shortTypeName(typeid(T));
  }
}

// "[a, b]".
template <typename T>
std::string describeLoopValues(const std::vector<T>& values) {
  std::string text = "[";
  for (std::size_t index = 0; index < values.size(); ++index) {
    if (index > 0) {
      text += ", ";
    }
    text += describeLoopValue(values[index]);
  }
  return text + "]";
}

}  // namespace orvanta
