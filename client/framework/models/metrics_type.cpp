#include "client/framework/models/metrics_type.h"

#include <stdexcept>

namespace orvanta {

std::optional<MetricId> metricIdNamed(std::string_view name) {
  for (const auto& definition : metricCatalogue) {
    if (definition.name == name)
      return definition.id;
  }
  return std::nullopt;
}

StateChangeRecord StateChangeRecord::of(const StateChangeMetric& metric) {
  return StateChangeRecord{metric.modelName, metric.oldState, metric.newState,
                           metric.previous,  metric.current,  metric.duration};
}

MetricKind kindOf(const MetricValue& value) {
  switch (value.index()) {
    case 0:
      return MetricKind::boolean;
    case 1:
      return MetricKind::integer;
    case 2:
      return MetricKind::real;
    case 3:
      return MetricKind::text;
    default:
      return MetricKind::stateChange;
  }
}

MetricsType::MetricsType(MetricId id, MetricValue value) : id_(id), value_(std::move(value)) {
  if (kindOf(value_) != metricDefinition(id_).kind)
    throw std::invalid_argument("metric " + std::string(metricDefinition(id_).name) +
                                " given a value of another kind");
}

MetricsType MetricsType::placeholder(MetricId id) {
  switch (metricDefinition(id).kind) {
    case MetricKind::boolean:
      return MetricsType(id, id == MetricId::screenCaptureOSPermissions);
    case MetricKind::integer:
      return MetricsType(id, std::int64_t{0});
    case MetricKind::real:
      return MetricsType(id, 0.0);
    case MetricKind::text:
      return MetricsType(id, std::string());
    case MetricKind::stateChange:
      break;
  }
  return MetricsType(id, StateChangeRecord{});
}

}  // namespace orvanta
