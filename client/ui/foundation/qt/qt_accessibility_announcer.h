#pragma once

#include <QObject>

#include <QString>
#include <functional>

#include "client/ui/foundation/accessibility_announcer.h"

class QAccessibleEvent;

namespace orvanta {

// Announces through the toolkit's accessibility bridge: the text becomes the name of a hidden alert object,
// and an alert event, a name change and a show are sent for it, which screen readers speak without moving
// focus (the Linux bridge passes on the last two only). Made on the main
// thread; `announce` may be called from any thread (the event is sent on the main thread).
class QtAccessibilityAnnouncer final : public AccessibilityAnnouncer {
 public:
  // Sends the alert event to the toolkit's accessibility bridge; tests pass a `send` of their own (the bridge
  // only takes events while assistive technology listens).
  using Send = std::function<void(QAccessibleEvent&)>;
  explicit QtAccessibilityAnnouncer(Send send = {});
  ~QtAccessibilityAnnouncer() override;

  void announce(const std::string& text) override;

  // The hidden object the alerts are sent for (tests look at its accessible text).
  QObject* alertObject() const { return alert_; }

 private:
  QObject* alert_;
  Send send_;
};

}  // namespace orvanta
