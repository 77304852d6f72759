#pragma once

#include <variant>

#include "client/framework/loop/event.h"
#include "client/framework/models/state_change_metric.h"

namespace orvanta {

// External events of the metrics loop. The loop logging posts `ReportModelStateChange` for every change of a
// loop model's state text.
struct MetricsExternalEvent {
  struct ReportModelStateChange {
    StateChangeMetric metric;
  };

  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<ReportModelStateChange> value;
};

}  // namespace orvanta
