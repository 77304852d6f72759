#pragma once

#include <string>
#include <variant>

#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/event.h"
#include "client/framework/loop/update_result.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/metrics_model.h"

// The metrics loop's own events and effects (its external events are shared: metrics_external_event.h).
namespace orvanta {

struct MetricsEffectsFeedbackEvent {
  struct SetValue {
    MetricsType metric;
    MetricsModel::UpdateOperator op = MetricsModel::UpdateOperator::overwrite;
  };
  struct SetCategory {
    MetricsModel::ReportCategory category = MetricsModel::ReportCategory::start;
  };
  struct SendAppMetricsToServer {};
  struct SendClientMetricsToServer {};

  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  std::variant<SetValue, SetCategory, SendAppMetricsToServer, SendClientMetricsToServer> value;
};

struct MetricsEffect {
  struct ModelUpdated {
    StateChangeMetric metric;
    std::string description() const { return "modelUpdated(" + metric.modelName + ")"; }
    // The models themselves are not compared (they are held type-erased).
    bool operator==(const ModelUpdated& other) const {
      return metric.modelName == other.metric.modelName && metric.oldState == other.metric.oldState &&
             metric.newState == other.metric.newState && metric.duration == other.metric.duration;
    }
  };
  struct SendAppMetricsToServer {
    bool operator==(const SendAppMetricsToServer&) const = default;
  };
  struct SendClientMetricsToServer {
    bool operator==(const SendClientMetricsToServer&) const = default;
  };

  std::variant<ModelUpdated, SendAppMetricsToServer, SendClientMetricsToServer> value;
  bool operator==(const MetricsEffect&) const = default;
};

using MetricsEvent = ControllerEvent<NoUserEvent, MetricsEffectsFeedbackEvent, MetricsExternalEvent>;
using MetricsUpdate = UpdateResult<MetricsModel, MetricsEffect>;

// The loop's transitions: values and the category change the store, a state change and the two sends are
// effects.
MetricsUpdate reduceMetrics(const MetricsModel& model, const MetricsEvent& event);

}  // namespace orvanta
