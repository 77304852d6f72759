#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The notifications loop's model (its fields come with that loop).
struct NotificationsModel {
  static constexpr std::string_view typeName = "NotificationsModel";

  bool operator==(const NotificationsModel&) const = default;

  std::string stateDescription() const { return "NotificationsModel"; }
};

}  // namespace orvanta
