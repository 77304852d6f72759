#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/scheduler.h"
#include "client/framework/controllers/controller_with_event_handlers.h"

namespace tarsel {

// How long a toast stays before it dismisses itself: `short` 2 s, `long` 4 s.
enum class ToastNotificationDuration { shortDuration = 2, longDuration = 4 };
// The duration of a raw value in seconds; only 2 and 4 are durations.
std::optional<ToastNotificationDuration> toastNotificationDuration(int seconds);

// One short message at the bottom of the configure window. Toasts are told apart by object, never by content:
// they travel as shared pointers.
struct ToastNotification {
  std::string message;
  ToastNotificationDuration duration = ToastNotificationDuration::shortDuration;
  bool autodismiss = true;
};
using Toast = std::shared_ptr<const ToastNotification>;

struct TarselNotificationModel {
  static constexpr std::string_view typeName = "TarselNotificationModel";
  std::vector<Toast> notifications;  // oldest first

  bool operator==(const TarselNotificationModel&) const = default;
  std::string stateDescription() const { return "Notification: " + std::to_string(notifications.size()); }
};

struct TarselNotificationUserEvent {
  struct Show {
    Toast toast;
  };
  struct Dismiss {
    Toast toast;
  };
  struct DismissDelayed {
    Toast toast;
  };
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::user;
  std::variant<Show, Dismiss, DismissDelayed> value;
};

struct TarselNotificationExternalEvent {
  struct Show {
    Toast toast;
  };
  struct Dismiss {
    Toast toast;
  };
  static constexpr orvanta::EventCategory eventCategory = orvanta::EventCategory::external;
  std::variant<Show, Dismiss> value;
};

struct TarselNotificationEffect {
  struct DismissDelayed {
    Toast toast;
    bool operator==(const DismissDelayed&) const = default;
  };
  std::variant<DismissDelayed> value;
  bool operator==(const TarselNotificationEffect&) const = default;
};

// The toast loop: shows toasts in order and removes them when dismissed; an auto-dismissing toast is dismissed
// after its duration, counted on the scheduler from when the effect runs. A pending dismissal holds the loop
// weakly.
class TarselNotificationController final
    : public orvanta::ControllerWithEventHandlers<TarselNotificationModel,
                                                  TarselNotificationUserEvent,
                                                  orvanta::NoEffectsFeedbackEvent,
                                                  TarselNotificationExternalEvent,
                                                  TarselNotificationEffect> {
 public:
  TarselNotificationController(ConstructionKey key, std::shared_ptr<orvanta::Scheduler> scheduler);

  orvanta::ControllerKind kind() const override { return orvanta::ControllerKind::tarselNotification; }

  // Everything the loop does with an event, from the model and the event alone.
  static Result reduce(const TarselNotificationModel& model, const Event& event);

 protected:
  orvanta::EffectRouter<TarselNotificationEffect> effectRouter() override;

 private:
  const std::shared_ptr<orvanta::Scheduler> scheduler_;
};

}  // namespace tarsel
