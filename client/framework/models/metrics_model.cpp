#include "client/framework/models/metrics_model.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

namespace orvanta {

namespace {

using Container = MetricsModel::MetricContainer;
using Json = MetricsModel::Json;

void setValue(Container& container, const MetricsType& metric) {
  container.values = {metric};
  if (const auto* real = std::get_if<double>(&metric.value()))
    container.sumCache = *real;
  else if (const auto* integer = std::get_if<std::int64_t>(&metric.value()))
    container.sumCache = static_cast<double>(*integer);
  container.valueTypes = {MetricsModel::ValueType::untyped};
}

void appendValue(Container& container, const MetricsType& metric) {
  container.values.push_back(metric);
  const auto& value = metric.value();
  if (const auto* real = std::get_if<double>(&value)) {
    container.sumCache = container.sumCache.value_or(0) + *real;
    container.valueTypes.push_back(MetricsModel::ValueType::real);
  } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
    container.sumCache = container.sumCache.value_or(0) + static_cast<double>(*integer);
    container.valueTypes.push_back(MetricsModel::ValueType::integer);
  } else if (std::holds_alternative<bool>(value)) {
    container.valueTypes.push_back(MetricsModel::ValueType::boolean);
  } else if (std::holds_alternative<std::string>(value)) {
    container.valueTypes.push_back(MetricsModel::ValueType::text);
  } else {
    container.valueTypes.push_back(MetricsModel::ValueType::other);
  }
}

double seconds(StateChangeMetric::Date date) {
  return date.time_since_epoch().count();
}

Json toJson(const MetricValue& value) {
  return std::visit(
      [](const auto& v) -> Json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, StateChangeRecord>) {
          return Json{{"model", v.modelName},
                      {"old", v.oldState},
                      {"new", v.newState},
                      {"previous", seconds(v.previous)},
                      {"current", seconds(v.current)},
                      {"duration", v.duration}};
        } else {
          return Json(v);
        }
      },
      value);
}

// Doubles outside the 64-bit range do not arise from the reporters; they are reported as they are.
Json integerOrDouble(double value) {
  const double truncated = std::trunc(value);
  if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
    return Json(static_cast<std::int64_t>(truncated));
  return Json(value);
}

const char* groupKey(MetricReportGroup group) {
  switch (group) {
    case MetricReportGroup::metrics:
      return "metrics";
    case MetricReportGroup::timings:
      return "timings";
    case MetricReportGroup::values:
      return "values";
    default:
      return nullptr;
  }
}

std::string missingCategory(const std::string& name) {
  return "Metric " + name + " missing category and will not be send to server.";
}

}  // namespace

std::optional<double> Container::average() const {
  if (values.empty() || !sumCache)
    return std::nullopt;
  double x = *sumCache / static_cast<double>(values.size());
  bool allIntegers = true;
  for (const auto type : valueTypes)
    allIntegers = allIntegers && type == MetricsModel::ValueType::integer;
  if (allIntegers)
    x = std::trunc(x);
  return x;
}

std::optional<Json> Container::reportedValue() const {
  std::optional<Json> value;
  switch (operatorType) {
    case MetricsModel::UpdateOperator::storeOnce:
    case MetricsModel::UpdateOperator::overwrite:
      if (!values.empty())
        value = toJson(values.front().value());
      break;
    case MetricsModel::UpdateOperator::sum:
      if (sumCache)
        value = Json(*sumCache);
      break;
    case MetricsModel::UpdateOperator::average:
      if (const auto x = average())
        value = Json(*x);
      break;
    case MetricsModel::UpdateOperator::collection: {
      Json list = Json::array();
      for (const auto& metric : values)
        list.push_back(toJson(metric.value()));
      value = std::move(list);
      break;
    }
  }
  if (value && value->is_number_float() && !valueTypes.empty() &&
      valueTypes.front() == MetricsModel::ValueType::integer)
    value = integerOrDouble(value->get<double>());
  return value;
}

MetricsModel MetricsModel::update(const MetricsType& metric, UpdateOperator op) const {
  MetricsModel next = *this;
  const std::string name(metric.name());
  if (metric.id() == MetricId::stateUpdated) {
    auto& container =
        next.metricsDictionary
            .try_emplace(name, MetricContainer{UpdateOperator::collection, {}, std::nullopt, {}})
            .first->second;
    appendValue(container, metric);
    if (container.values.size() > stateChangeLimit) {
      const auto excess = static_cast<std::ptrdiff_t>(container.values.size() - stateChangeLimit);
      container.values.erase(container.values.begin(), container.values.begin() + excess);
      container.valueTypes.erase(container.valueTypes.begin(), container.valueTypes.begin() + excess);
    }
    return next;
  }
  switch (op) {
    case UpdateOperator::storeOnce: {
      if (next.metricsDictionary.contains(name))
        return next;
      MetricContainer container{UpdateOperator::storeOnce, {}, std::nullopt, {}};
      setValue(container, metric);
      next.metricsDictionary.emplace(name, std::move(container));
      return next;
    }
    case UpdateOperator::overwrite: {
      MetricContainer container{UpdateOperator::overwrite, {}, std::nullopt, {}};
      setValue(container, metric);
      next.metricsDictionary.insert_or_assign(name, std::move(container));
      return next;
    }
    case UpdateOperator::sum:
    case UpdateOperator::average:
    case UpdateOperator::collection: {
      auto& container =
          next.metricsDictionary.try_emplace(name, MetricContainer{op, {}, std::nullopt, {}}).first->second;
      appendValue(container, metric);
      return next;
    }
  }
  return next;
}

MetricsModel MetricsModel::withCategory(ReportCategory category) const {
  MetricsModel next = *this;
  next.metricsCategory = category;
  return next;
}

MetricsModel::Report MetricsModel::appMetricsReport(std::optional<std::string> key) const {
  Report report;
  Json groups = Json::object();
  for (const auto& [name, container] : metricsDictionary) {
    if (container.values.empty()) {
      report.notes.push_back({ReportNote::Level::error, missingCategory(name)});
      continue;
    }
    const auto group = container.values.front().reportGroup();
    if (group == MetricReportGroup::data) {
      report.notes.push_back({ReportNote::Level::debug, "Skipping data metric values..."});
      continue;
    }
    if (group == MetricReportGroup::clientMetrics) {
      report.notes.push_back({ReportNote::Level::debug, "Skipping clientMetrics metric values..."});
      continue;
    }
    auto& groupMap = groups[groupKey(group)];
    if (groupMap.is_null())
      groupMap = Json::object();
    if (auto value = container.reportedValue())
      groupMap[name] = std::move(*value);
    else
      groupMap.erase(name);
  }
  const std::string topKey = key ? *key : std::string(categoryText(metricsCategory));
  report.json = Json::object();
  report.json[topKey] = std::move(groups);
  return report;
}

MetricsModel::Report MetricsModel::groupReport(MetricReportGroup group) const {
  Report report;
  report.json = Json::object();
  for (const auto& [name, container] : metricsDictionary) {
    if (container.values.empty()) {
      report.notes.push_back({ReportNote::Level::error, missingCategory(name)});
      continue;
    }
    if (container.values.front().reportGroup() != group)
      continue;
    if (auto value = container.reportedValue())
      report.json[name] = std::move(*value);
    else
      report.json.erase(name);
  }
  return report;
}

std::string MetricsModel::stateDescription() const {
  std::string text = "[";
  bool first = true;
  for (const auto& [name, container] : metricsDictionary) {
    if (!first)
      text += ", ";
    first = false;
    text += name + ": " + std::to_string(container.values.size());
  }
  return text + "] " + std::string(categoryText(metricsCategory));
}

std::string_view categoryText(MetricsModel::ReportCategory category) {
  return category == MetricsModel::ReportCategory::restart ? "restart" : "start";
}

std::optional<MetricsModel::ReportCategory> categoryFromText(std::string_view text) {
  if (text == "start")
    return MetricsModel::ReportCategory::start;
  if (text == "restart")
    return MetricsModel::ReportCategory::restart;
  return std::nullopt;
}

}  // namespace orvanta
