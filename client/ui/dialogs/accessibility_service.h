#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/framework/services/service_base.h"

namespace orvanta {

// What the program knows of assistive technology: whether a screen reader runs (views then show no tooltips
// and leave keyboard focus alone), whether the keyboard reaches every control, and announcements spoken
// by the screen reader. Every member may be called from any thread.
class AccessibilityService : public virtual Service {
 public:
  virtual bool isScreenReaderEnabled() const = 0;
  // Always true on this desktop: the toolkit puts every control into the keyboard loop.
  virtual bool isFullKeyboardAccessEnabled() const = 0;
  virtual void announce(const std::string& text) = 0;
  // Calls `listener` with each change of the screen-reader state, on a thread of the service's choosing,
  // until the returned handle is destroyed.
  virtual std::shared_ptr<void> observeScreenReader(std::function<void(bool)> listener) = 0;
};

}  // namespace orvanta
