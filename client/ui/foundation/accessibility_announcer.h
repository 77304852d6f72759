#pragma once

#include <string>

namespace orvanta {

// Speaks a short text through the screen reader without moving focus (a status the user should hear: a
// session starting, a file arriving).
class AccessibilityAnnouncer {
 public:
  virtual ~AccessibilityAnnouncer() = default;
  // Any thread; the text reaches assistive technology soon after, in call order.
  virtual void announce(const std::string& text) = 0;
};

}  // namespace orvanta
