#pragma once

#include <variant>

#include "client/framework/loop/event.h"
#include "client/framework/models/metrics_model.h"
#include "client/framework/models/metrics_type.h"
#include "client/framework/models/state_change_metric.h"

namespace orvanta {

// External events of the metrics loop. The loop logging posts `ReportModelStateChange` for every change of a
// loop model's state text; any loop hands a single measurement over with `Report`.
struct MetricsExternalEvent {
  struct ReportModelStateChange {
    StateChangeMetric metric;
  };
  struct Report {
    MetricsType metric;
    MetricsModel::UpdateOperator op = MetricsModel::UpdateOperator::overwrite;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<ReportModelStateChange, Report> value;
};

}  // namespace orvanta
