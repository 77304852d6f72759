#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The laser-pointer loop's model.
struct LaserPointerModel {
  static constexpr std::string_view typeName = "LaserPointerModel";
  bool started = false;

  bool operator==(const LaserPointerModel&) const = default;

  std::string stateDescription() const {
    return started ? "LaserPointerModel(started)" : "LaserPointerModel(not started)";
  }
};

}  // namespace orvanta
