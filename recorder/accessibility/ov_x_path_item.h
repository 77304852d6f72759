#pragma once

#include <string>

namespace kestrix {

// One step of an element path: the step's control type and ":" followed by its name (each empty when the step
// has none).
struct OVXPathItem {
  std::string role;
  std::string name;
  bool operator==(const OVXPathItem&) const = default;
};

}  // namespace kestrix
