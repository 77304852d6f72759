#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The diagnostic command agent loop's model (its fields come with that loop).
struct AIAgentModel {
  static constexpr std::string_view typeName = "AIAgentModel";

  bool operator==(const AIAgentModel&) const = default;

  std::string stateDescription() const { return "AIAgentModel"; }
};

}  // namespace orvanta
