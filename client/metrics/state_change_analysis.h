#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/framework/models/metrics_model.h"
#include "client/framework/models/state_change_metric.h"

namespace orvanta::metrics {

using Date = StateChangeMetric::Date;

// How the session's screen stream travels, as the transport loop last chose it.
enum class StreamType { notinited, webrtc, socket };

// What the analysis reads of the other loops and of the storage. Each reader is asked only by the rule that
// needs it, so a state change that matches nothing reads nothing.
class StateChangeSources {
 public:
  virtual ~StateChangeSources() = default;
  virtual Date now() const = 0;
  // The client model's consent flag.
  virtual bool confirmConsent() const = 0;
  virtual Date appStartTime() const = 0;
  virtual bool hasRecordingPermissions() const = 0;
  virtual StreamType streamType() const = 0;
  // The "confirm_consent" session value of the current session, when one is stored.
  virtual std::optional<bool> storedConsent() const = 0;
  // "ScreenSharingPermissionsStartDate" of the application storage, when present.
  virtual std::optional<std::string> permissionStartDate() const = 0;
};

// What the metrics loop does with an analysed change, in this order.
struct SetValue {
  MetricsType metric;
  MetricsModel::UpdateOperator op;
  bool operator==(const SetValue&) const = default;
};
struct SetCategory {
  MetricsModel::ReportCategory category;
  bool operator==(const SetCategory&) const = default;
};
struct StorePermissionStartDate {
  std::string text;
  bool operator==(const StorePermissionStartDate&) const = default;
};
struct RemovePermissionStartDate {
  bool operator==(const RemovePermissionStartDate&) const = default;
};
// Stores "app_execution_time" and sends the app report a second later.
struct ReportStartupExecutionTime {
  std::int64_t totalMs;
  bool operator==(const ReportStartupExecutionTime&) const = default;
};
struct LogDebug {
  std::string message;
  bool operator==(const LogDebug&) const = default;
};

using AnalysisStep = std::variant<SetValue,
                                  SetCategory,
                                  StorePermissionStartDate,
                                  RemovePermissionStartDate,
                                  ReportStartupExecutionTime,
                                  LogDebug>;

// Turns one loop model's state change into metrics and the steps around them.
std::vector<AnalysisStep> analyzeStateChange(const StateChangeMetric& metric,
                                             const StateChangeSources& sources);

// Seconds to whole milliseconds, truncated toward zero.
std::int64_t milliseconds(double seconds);

// "2024-05-01T10:20:30Z": UTC, no fractional seconds.
std::string formatPermissionDate(Date date);
// An internet date and time ("2024-05-01T10:20:30Z", "2024-05-01T12:20:30.5+02:00"); none for anything else.
std::optional<Date> parseInternetDate(std::string_view text);

}  // namespace orvanta::metrics
