#include "agent/service/tarsel_notification_controller.h"

#include <algorithm>
#include <chrono>

namespace tarsel {
namespace {

using NotificationModel = TarselNotificationModel;
using NotificationResult = TarselNotificationController::Result;

NotificationResult show(const NotificationModel& model, const Toast& toast) {
  if (!toast)
    return NotificationResult::noChange();
  NotificationModel next = model;
  next.notifications.push_back(toast);
  if (!toast->autodismiss)
    return NotificationResult::next(std::move(next));
  return NotificationResult::next(
      std::move(next), {TarselNotificationEffect{TarselNotificationEffect::DismissDelayed{toast}}});
}

NotificationResult dismiss(const NotificationModel& model, const Toast& toast) {
  auto found = std::find(model.notifications.begin(), model.notifications.end(), toast);
  if (found == model.notifications.end())
    return NotificationResult::noChange();
  NotificationModel next = model;
  next.notifications.erase(next.notifications.begin() + (found - model.notifications.begin()));
  return NotificationResult::next(std::move(next));
}

}  // namespace

std::optional<ToastNotificationDuration> toastNotificationDuration(int seconds) {
  if (seconds == 2)
    return ToastNotificationDuration::shortDuration;
  if (seconds == 4)
    return ToastNotificationDuration::longDuration;
  return std::nullopt;
}

TarselNotificationController::TarselNotificationController(ConstructionKey key,
                                                           std::shared_ptr<orvanta::Scheduler> scheduler)
    : ControllerWithEventHandlers(key, &TarselNotificationController::reduce),
      scheduler_(scheduler ? std::move(scheduler) : orvanta::Scheduler::system()) {}

NotificationResult TarselNotificationController::reduce(const NotificationModel& model, const Event& event) {
  struct Visitor {
    const NotificationModel& model;
    NotificationResult operator()(const TarselNotificationUserEvent& user) const {
      return std::visit(
          [this](const auto& item) -> NotificationResult {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TarselNotificationUserEvent::Show>)
              return show(model, item.toast);
            else if constexpr (std::is_same_v<T, TarselNotificationUserEvent::Dismiss>)
              return dismiss(model, item.toast);
            else
              return NotificationResult::effectsOnly(
                  {TarselNotificationEffect{TarselNotificationEffect::DismissDelayed{item.toast}}});
          },
          user.value);
    }
    NotificationResult operator()(const orvanta::NoEffectsFeedbackEvent&) const {
      return NotificationResult::noChange();
    }
    NotificationResult operator()(const TarselNotificationExternalEvent& external) const {
      return std::visit(
          [this](const auto& item) -> NotificationResult {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TarselNotificationExternalEvent::Show>)
              return show(model, item.toast);
            else
              return dismiss(model, item.toast);
          },
          external.value);
    }
  };
  return std::visit(Visitor{model}, event.value);
}

orvanta::EffectRouter<TarselNotificationEffect> TarselNotificationController::effectRouter() {
  orvanta::EffectRouter<TarselNotificationEffect> router;
  router.on<TarselNotificationEffect::DismissDelayed>(
      [weak = weakSelf<TarselNotificationController>(),
       scheduler = scheduler_](const TarselNotificationEffect::DismissDelayed& effect) {
        if (!effect.toast)
          return;
        const auto delay = std::chrono::seconds(static_cast<int>(effect.toast->duration));
        // The timer holds only the toast and a weak loop; the loop's thread is never blocked by the wait.
        scheduler->schedule(delay, [weak, toast = effect.toast] {
          if (auto self = weak.lock())
            self->dispatchEventSync(
                Event(TarselNotificationUserEvent{TarselNotificationUserEvent::Dismiss{toast}}));
        });
      });
  return router;
}

}  // namespace tarsel
