#include "client/metrics/metrics_events.h"

#include <type_traits>

namespace orvanta {

namespace {

MetricsUpdate reduceFeedback(const MetricsModel& model, const MetricsEffectsFeedbackEvent& event) {
  using Feedback = MetricsEffectsFeedbackEvent;
  return std::visit(
      [&](const auto& item) -> MetricsUpdate {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Feedback::SetValue>) {
          return MetricsUpdate::next(model.update(item.metric, item.op));
        } else if constexpr (std::is_same_v<T, Feedback::SetCategory>) {
          return MetricsUpdate::next(model.withCategory(item.category));
        } else if constexpr (std::is_same_v<T, Feedback::SendAppMetricsToServer>) {
          return MetricsUpdate::effectsOnly({MetricsEffect{MetricsEffect::SendAppMetricsToServer{}}});
        } else {
          static_assert(std::is_same_v<T, Feedback::SendClientMetricsToServer>);
          return MetricsUpdate::effectsOnly({MetricsEffect{MetricsEffect::SendClientMetricsToServer{}}});
        }
      },
      event.value);
}

MetricsUpdate reduceExternal(const MetricsModel& model, const MetricsExternalEvent& event) {
  if (const auto* report = std::get_if<MetricsExternalEvent::Report>(&event.value))
    return MetricsUpdate::next(model.update(report->metric, report->op));
  const auto& change = std::get<MetricsExternalEvent::ReportModelStateChange>(event.value);
  return MetricsUpdate::effectsOnly({MetricsEffect{MetricsEffect::ModelUpdated{change.metric}}});
}

}  // namespace

MetricsUpdate reduceMetrics(const MetricsModel& model, const MetricsEvent& event) {
  switch (event.value.index()) {
    case 1:
      return reduceFeedback(model, std::get<1>(event.value));
    case 2:
      return reduceExternal(model, std::get<2>(event.value));
    default:
      return MetricsUpdate::noChange();
  }
}

}  // namespace orvanta
