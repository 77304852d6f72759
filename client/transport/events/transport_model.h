#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The transport loop's model (its fields come with the transport loop).
struct TransportModel {
  static constexpr std::string_view typeName = "TransportModel";

  bool operator==(const TransportModel&) const = default;

  std::string stateDescription() const { return "TransportModel"; }
};

}  // namespace orvanta
