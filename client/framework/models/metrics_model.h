#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/framework/models/metrics_type.h"

namespace orvanta {

// The metrics loop's model: every reported value until the reports go out, and whether this run reports a start or
// a restart. A plain value: every operation returns a new model. Its changes are never reported as state-change
// metrics themselves.
struct MetricsModel {
  using Json = nlohmann::ordered_json;

  static constexpr std::string_view typeName = "MetricsModel";
  // State changes kept under "model_state_changed"; older ones are dropped.
  static constexpr std::size_t stateChangeLimit = 256;

  // How a new value combines with what is stored under its name.
  enum class UpdateOperator { storeOnce, overwrite, sum, average, collection };
  enum class ReportCategory { start, restart };
  // The kind of each value appended by sum, average or collection; `untyped` for a set value.
  enum class ValueType { untyped, real, integer, boolean, text, other };

  struct MetricContainer {
    UpdateOperator operatorType = UpdateOperator::storeOnce;
    std::vector<MetricsType> values;
    std::optional<double> sumCache;
    std::vector<ValueType> valueTypes;

    // What this container contributes to a report; none when there is nothing to report.
    std::optional<Json> reportedValue() const;
    std::optional<double> average() const;

    bool operator==(const MetricContainer&) const = default;
  };

  // A line the caller logs while sending a report (component "Metrics Model").
  struct ReportNote {
    enum class Level { error, debug };
    Level level;
    std::string message;
    bool operator==(const ReportNote&) const = default;
  };

  struct Report {
    Json json;
    std::vector<ReportNote> notes;
  };

  std::map<std::string, MetricContainer, std::less<>> metricsDictionary;
  ReportCategory metricsCategory = ReportCategory::start;

  bool operator==(const MetricsModel&) const = default;

  MetricsModel update(const MetricsType& metric, UpdateOperator op) const;
  MetricsModel withCategory(ReportCategory category) const;

  // {"<key or category>": {"metrics": {...}, "timings": {...}, "values": {...}}}; groups without a stored value are
  // absent.
  Report appMetricsReport(std::optional<std::string> key = std::nullopt) const;
  // The flat report of one group ("client_metrics" sends the group `clientMetrics`).
  Report groupReport(MetricReportGroup group) const;

  // The stored names with their value counts, and the category; not the values (state changes pile up).
  std::string stateDescription() const;
};

std::string_view categoryText(MetricsModel::ReportCategory category);
std::optional<MetricsModel::ReportCategory> categoryFromText(std::string_view text);

}  // namespace orvanta
