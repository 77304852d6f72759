#include "agent/service/tarsel_notification_controller.h"

#include <algorithm>
#include <chrono>

namespace tarsel {
namespace {

using Model = TarselNotificationModel;
using Result = TarselNotificationController::Result;

Result show(const Model& model, const Toast& toast) {
  if (!toast)
    return Result::noChange();
  Model next = model;
  next.notifications.push_back(toast);
  if (!toast->autodismiss)
    return Result::next(std::move(next));
  return Result::next(std::move(next),
                      {TarselNotificationEffect{TarselNotificationEffect::DismissDelayed{toast}}});
}

Result dismiss(const Model& model, const Toast& toast) {
  auto found = std::find(model.notifications.begin(), model.notifications.end(), toast);
  if (found == model.notifications.end())
    return Result::noChange();
  Model next = model;
  next.notifications.erase(next.notifications.begin() + (found - model.notifications.begin()));
  return Result::next(std::move(next));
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

Result TarselNotificationController::reduce(const Model& model, const Event& event) {
  struct Visitor {
    const Model& model;
    Result operator()(const TarselNotificationUserEvent& user) const {
      return std::visit(
          [this](const auto& item) -> Result {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, TarselNotificationUserEvent::Show>)
              return show(model, item.toast);
            else if constexpr (std::is_same_v<T, TarselNotificationUserEvent::Dismiss>)
              return dismiss(model, item.toast);
            else
              return Result::effectsOnly(
                  {TarselNotificationEffect{TarselNotificationEffect::DismissDelayed{item.toast}}});
          },
          user.value);
    }
    Result operator()(const orvanta::NoEffectsFeedbackEvent&) const { return Result::noChange(); }
    Result operator()(const TarselNotificationExternalEvent& external) const {
      return std::visit(
          [this](const auto& item) -> Result {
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
