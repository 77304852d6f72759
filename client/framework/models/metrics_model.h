#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The metrics loop's model. Its changes are never reported as state-change metrics themselves.
struct MetricsModel {
  static constexpr std::string_view typeName = "MetricsModel";

  bool operator==(const MetricsModel&) const = default;

  std::string stateDescription() const { return "MetricsModel"; }
};

}  // namespace orvanta
