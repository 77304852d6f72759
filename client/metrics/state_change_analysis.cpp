#include "client/metrics/state_change_analysis.h"

#include <any>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "client/framework/models/application_model.h"

namespace orvanta::metrics {

namespace {

using Op = MetricsModel::UpdateOperator;

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

SetValue integer(MetricId id, std::int64_t value, Op op) {
  return SetValue{MetricsType(id, value), op};
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
  if (at + count > text.size())
    return false;
  out = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return false;
    out = out * 10 + (text[i] - '0');
  }
  return true;
}

void analyzeApplication(const StateChangeMetric& metric, std::vector<AnalysisStep>& steps) {
  const auto* before = std::any_cast<ApplicationModel>(&metric.modelStates.current);
  const auto* after = std::any_cast<ApplicationModel>(&metric.modelStates.next);
  if (!before || !after || before->appStartTime == after->appStartTime)
    return;
  steps.push_back(integer(MetricId::applicationStart,
                          milliseconds(after->appStartTime.time_since_epoch().count()), Op::storeOnce));
}

void analyzeClient(const StateChangeMetric& metric,
                   const StateChangeSources& sources,
                   std::vector<AnalysisStep>& steps) {
  const std::string_view from = metric.oldState;
  const std::string_view to = metric.newState;
  const std::int64_t durationMs = milliseconds(metric.duration);
  if (contains(from, "offline") && !contains(to, "offline"))
    steps.push_back(integer(MetricId::networkUnavailableTime, durationMs, Op::sum));
  if (from == "prompting" && to == "discovering")
    steps.push_back(integer(MetricId::codePage, durationMs, Op::sum));
  if (from == "authorizing" && (to == "permissionsAllowed" || to == "permissionsDenied")) {
    steps.push_back(integer(MetricId::consentPageViewsCount, 1, Op::sum));
    steps.push_back(integer(MetricId::consentPage, durationMs, Op::sum));
  }
  if (from == "discovering" && (to == "permissionsAllowed" || to == "authorizing")) {
    if (sources.storedConsent())
      steps.push_back(SetCategory{MetricsModel::ReportCategory::restart});
  }
  if (to == "connected") {
    steps.push_back(
        SetValue{MetricsType(MetricId::consentPageShown, sources.confirmConsent()), Op::storeOnce});
    const std::int64_t total = milliseconds(sources.now().time_since_epoch().count() -
                                            sources.appStartTime().time_since_epoch().count());
    steps.push_back(integer(MetricId::totalStartupTime, total, Op::storeOnce));
    const bool permitted = sources.hasRecordingPermissions();
    steps.push_back(SetValue{MetricsType(MetricId::screenCaptureOSPermissions, permitted), Op::storeOnce});
    if (permitted) {
      const auto stored = sources.permissionStartDate();
      const auto since = stored ? parseInternetDate(*stored) : std::nullopt;
      if (since) {
        steps.push_back(RemovePermissionStartDate{});
        steps.push_back(integer(MetricId::configureScreenCapturingOSPermissionsTime,
                                milliseconds((metric.current - *since).count()), Op::storeOnce));
      }
    } else {
      steps.push_back(StorePermissionStartDate{formatPermissionDate(sources.now())});
    }
    steps.push_back(ReportStartupExecutionTime{total});
  }
}

void analyzeSession(const StateChangeMetric& metric,
                    const StateChangeSources& sources,
                    std::vector<AnalysisStep>& steps) {
  const std::int64_t durationMs = milliseconds(metric.duration);
  if (metric.oldState == "initiating" && metric.newState == "initiated")
    steps.push_back(integer(MetricId::supportConnectApiCalls, durationMs, Op::sum));
  if (metric.oldState == "joiningMeeting" && metric.newState == "joinedMeeting")
    steps.push_back(integer(MetricId::startSupportApiCalls, durationMs, Op::sum));
  if (metric.newState == "started") {
    const char* type = "notinited";
    switch (sources.streamType()) {
      case StreamType::webrtc:
        type = "webRTC";
        break;
      case StreamType::socket:
        type = "tiles";
        break;
      case StreamType::notinited:
        break;
    }
    steps.push_back(SetValue{MetricsType(MetricId::streamType, std::string(type)), Op::storeOnce});
  }
}

void analyzeTransport(const StateChangeMetric& metric, std::vector<AnalysisStep>& steps) {
  const std::int64_t durationMs = milliseconds(metric.duration);
  const bool wasConnecting = contains(metric.oldState, "socketState: connecting");
  if (wasConnecting && contains(metric.newState, "socketState: connected")) {
    steps.push_back(integer(MetricId::socketConnectionSuccessful, durationMs, Op::sum));
    steps.push_back(integer(MetricId::socketConnectionFirst, durationMs, Op::storeOnce));
  }
  if (wasConnecting && !contains(metric.newState, "socketState: connecting"))
    steps.push_back(integer(MetricId::socketConnection, durationMs, Op::sum));
  if (contains(metric.oldState, "webrtcState: connecting") &&
      !contains(metric.newState, "webrtcState: connecting"))
    steps.push_back(integer(MetricId::webRtcConnections, durationMs, Op::sum));
}

}  // namespace

std::int64_t milliseconds(double seconds) {
  const double ms = std::trunc(seconds * 1000.0);
  // Durations stay far inside the range; anything else (not a number, a date of "never") counts as 0.
  if (!(ms >= -9.2e18 && ms <= 9.2e18))
    return 0;
  return static_cast<std::int64_t>(ms);
}

std::vector<AnalysisStep> analyzeStateChange(const StateChangeMetric& metric,
                                             const StateChangeSources& sources) {
  std::vector<AnalysisStep> steps;
  steps.push_back(
      SetValue{MetricsType(MetricId::stateUpdated, StateChangeRecord::of(metric)), Op::overwrite});
  if (metric.modelName == "ApplicationModel")
    analyzeApplication(metric, steps);
  else if (metric.modelName == "ClientModel")
    analyzeClient(metric, sources, steps);
  else if (metric.modelName == "SessionModel")
    analyzeSession(metric, sources, steps);
  else if (metric.modelName == "TransportModel")
    analyzeTransport(metric, steps);
  else
    steps.push_back(LogDebug{"No metrics analysis for: " + metric.modelName});
  return steps;
}

std::string formatPermissionDate(Date date) {
  const auto seconds = static_cast<std::time_t>(std::floor(date.time_since_epoch().count()));
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  // Room for six fields of any int, so that even a year past 9999 is written whole.
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

std::optional<Date> parseInternetDate(std::string_view text) {
  int year, month, day, hour, minute, second;
  if (!digits(text, 0, 4, year) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2, month) ||
      text[7] != '-' || !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) ||
      text[13] != ':' || !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
    return std::nullopt;
  static constexpr int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || hour > 23 || minute > 59 ||
      second > 60)
    return std::nullopt;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap)
    return std::nullopt;
  std::size_t at = 19;
  double fraction = 0;
  if (text[at] == '.') {
    ++at;
    double scale = 0.1;
    const std::size_t first = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      fraction += (text[at] - '0') * scale;
      scale /= 10;
      ++at;
    }
    if (at == first)
      return std::nullopt;
  }
  int offsetMinutes = 0;
  if (at < text.size() && text[at] == 'Z' && at + 1 == text.size()) {
    // UTC
  } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') && text[at + 3] == ':') {
    int offsetHours, offsetMins;
    if (!digits(text, at + 1, 2, offsetHours) || !digits(text, at + 4, 2, offsetMins) || offsetHours > 23 ||
        offsetMins > 59)
      return std::nullopt;
    offsetMinutes = (offsetHours * 60 + offsetMins) * (text[at] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  const double seconds = static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second) + fraction -
                         static_cast<double>(offsetMinutes) * 60;
  return Date(std::chrono::duration<double>(seconds));
}

}  // namespace orvanta::metrics
