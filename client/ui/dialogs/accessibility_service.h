#pragma once

#include <functional>
#include <memory>
#include <string>

#include "client/framework/services/service_base.h"

namespace orvanta {

// Where an announcement goes: spoken by the screen reader, shown as a desktop notice, or first one then the
// other. Any other value delivers nothing.
enum class AnnouncementKind : int { voiceOver = 0, userNotification = 1, both = 2 };

// What the program knows of assistive technology: whether a screen reader runs (views then show no tooltips
// and leave keyboard focus alone), whether the keyboard reaches every control, and announcements spoken
// by the screen reader. Every member may be called from any thread.
class AccessibilityService : public virtual Service {
 public:
  virtual bool isScreenReaderEnabled() const = 0;
  // Always true on this desktop: the toolkit puts every control into the keyboard loop.
  virtual bool isFullKeyboardAccessEnabled() const = 0;
  // Spoken by the screen reader.
  virtual void announce(const std::string& text) = 0;
  // Delivered on the main queue, through the channels `kind` names; returns at once.
  virtual void announce(const std::string& text, AnnouncementKind kind) {
    if (kind == AnnouncementKind::voiceOver)
      announce(text);
  }
  // Calls `listener` with each change of the screen-reader state, on a thread of the service's choosing,
  // until the returned handle is destroyed.
  virtual std::shared_ptr<void> observeScreenReader(std::function<void(bool)> listener) = 0;
};

}  // namespace orvanta
