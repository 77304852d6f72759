#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "base/raw_values.h"

namespace kestrix {

// An action an element can perform.
enum class Action {
  press,
  increment,
  decrement,
  confirm,
  pick,
  cancel,
  raise,
  showMenu,
  delete_,
  showAlternateUI,
  showDefaultUI,
};

extern const std::array<std::string_view, 11> kActionRawValues;

inline std::string_view rawValue(Action value) {
  return orvanta::rawValueIn(kActionRawValues, value);
}

// Exact, case-sensitive match; any other text is no value.
std::optional<Action> actionFromRaw(std::string_view raw);

}  // namespace kestrix
