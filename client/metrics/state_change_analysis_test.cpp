#include "client/metrics/state_change_analysis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/framework/models/application_model.h"

namespace orvanta::metrics {
namespace {

using Op = MetricsModel::UpdateOperator;

Date at(double seconds) {
  return Date(std::chrono::duration<double>(seconds));
}

// 2024-05-01T10:20:30Z
constexpr double kConnectTime = 1714558830.0;

struct FakeSources final : StateChangeSources {
  Date nowValue = at(kConnectTime + 0.25);
  bool consent = false;
  Date startTime = at(kConnectTime - 12.5);
  bool permitted = true;
  StreamType stream = StreamType::notinited;
  std::optional<bool> storedConsentValue;
  std::optional<std::string> startDate;
  mutable int storageReads = 0;

  Date now() const override { return nowValue; }
  bool confirmConsent() const override { return consent; }
  Date appStartTime() const override { return startTime; }
  bool hasRecordingPermissions() const override { return permitted; }
  StreamType streamType() const override { return stream; }
  std::optional<bool> storedConsent() const override {
    ++storageReads;
    return storedConsentValue;
  }
  std::optional<std::string> permissionStartDate() const override {
    ++storageReads;
    return startDate;
  }
};

StateChangeMetric change(std::string model, std::string from, std::string to, double duration = 1.2345) {
  StateChangeMetric metric;
  metric.modelName = std::move(model);
  metric.oldState = std::move(from);
  metric.newState = std::move(to);
  metric.current = at(kConnectTime);
  metric.previous = at(kConnectTime - duration);
  metric.duration = duration;
  return metric;
}

SetValue integer(MetricId id, std::int64_t value, Op op) {
  return SetValue{MetricsType(id, value), op};
}

// The steps after the recorded change itself (always the first).
std::vector<AnalysisStep> after(const StateChangeMetric& metric, const StateChangeSources& sources) {
  auto steps = analyzeStateChange(metric, sources);
  EXPECT_FALSE(steps.empty());
  if (steps.empty())
    return steps;
  EXPECT_EQ(steps.front(),
            AnalysisStep(
                SetValue{MetricsType(MetricId::stateUpdated, StateChangeRecord::of(metric)), Op::overwrite}));
  steps.erase(steps.begin());
  return steps;
}

TEST(StateChangeAnalysisTest, TransitionTable) {
  FakeSources sources;
  sources.stream = StreamType::socket;
  struct Case {
    const char* name;
    StateChangeMetric metric;
    std::vector<AnalysisStep> expected;
  };
  const std::vector<Case> cases = {
      {"back from offline",
       change("ClientModel", "offline(connecting)", "connecting"),
       {integer(MetricId::networkUnavailableTime, 1234, Op::sum)}},
      {"offline to offline", change("ClientModel", "offline(connecting)", "offline(discovering)"), {}},
      {"code page",
       change("ClientModel", "prompting", "discovering"),
       {integer(MetricId::codePage, 1234, Op::sum)}},
      {"consent page denied",
       change("ClientModel", "authorizing", "permissionsDenied"),
       {integer(MetricId::consentPageViewsCount, 1, Op::sum), integer(MetricId::consentPage, 1234, Op::sum)}},
      {"consent page allowed",
       change("ClientModel", "authorizing", "permissionsAllowed"),
       {integer(MetricId::consentPageViewsCount, 1, Op::sum), integer(MetricId::consentPage, 1234, Op::sum)}},
      {"discovering to authorizing without stored consent",
       change("ClientModel", "discovering", "authorizing"),
       {}},
      {"support connect",
       change("SessionModel", "initiating", "initiated"),
       {integer(MetricId::supportConnectApiCalls, 1234, Op::sum)}},
      {"start support",
       change("SessionModel", "joiningMeeting", "joinedMeeting"),
       {integer(MetricId::startSupportApiCalls, 1234, Op::sum)}},
      {"started over the socket streams tiles",
       change("SessionModel", "joinedMeeting", "started"),
       {SetValue{MetricsType(MetricId::streamType, std::string("tiles")), Op::storeOnce}}},
      {"socket connected",
       change("TransportModel", "socketState: connecting. webrtcState: idle. proxy: none",
              "socketState: connected. webrtcState: idle. proxy: none"),
       {integer(MetricId::socketConnectionSuccessful, 1234, Op::sum),
        integer(MetricId::socketConnectionFirst, 1234, Op::storeOnce),
        integer(MetricId::socketConnection, 1234, Op::sum)}},
      {"socket failed",
       change("TransportModel", "socketState: connecting. webrtcState: idle",
              "socketState: disconnected. webrtcState: idle"),
       {integer(MetricId::socketConnection, 1234, Op::sum)}},
      {"webrtc left connecting",
       change("TransportModel", "socketState: connected. webrtcState: connecting",
              "socketState: connected. webrtcState: connected"),
       {integer(MetricId::webRtcConnections, 1234, Op::sum)}},
      {"negative duration truncates toward zero",
       change("SessionModel", "initiating", "initiated", -0.0019),
       {integer(MetricId::supportConnectApiCalls, -1, Op::sum)}},
      {"another model",
       change("FileTransferModel", "idle", "sending"),
       {LogDebug{"No metrics analysis for: FileTransferModel"}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(after(c.metric, sources), c.expected) << c.name;
  // Changes that need no storage read none.
  EXPECT_EQ(sources.storageReads, 1);  // only the discovering -> authorizing case
}

TEST(StateChangeAnalysisTest, StreamTypes) {
  FakeSources sources;
  for (const auto& [type, text] :
       {std::pair{StreamType::webrtc, "webRTC"}, std::pair{StreamType::socket, "tiles"},
        std::pair{StreamType::notinited, "notinited"}}) {
    sources.stream = type;
    EXPECT_EQ(after(change("SessionModel", "joinedMeeting", "started"), sources),
              (std::vector<AnalysisStep>{
                  SetValue{MetricsType(MetricId::streamType, std::string(text)), Op::storeOnce}}));
  }
}

TEST(StateChangeAnalysisTest, StoredConsentMeansRestart) {
  FakeSources sources;
  for (const auto& [stored, to] : {std::pair{std::optional<bool>(false), "authorizing"},
                                   std::pair{std::optional<bool>(true), "permissionsAllowed"}}) {
    sources.storedConsentValue = stored;
    EXPECT_EQ(after(change("ClientModel", "discovering", to), sources),
              std::vector<AnalysisStep>{SetCategory{MetricsModel::ReportCategory::restart}});
  }
  sources.storedConsentValue = std::nullopt;
  EXPECT_TRUE(after(change("ClientModel", "discovering", "permissionsAllowed"), sources).empty());
}

TEST(StateChangeAnalysisTest, ConnectedWithAndWithoutPermission) {
  FakeSources sources;
  sources.consent = true;
  // Stored 90 s before the change's time: 90000 ms, and the key goes.
  sources.startDate = "2024-05-01T10:19:00Z";
  const std::int64_t total = 12750;
  EXPECT_EQ(after(change("ClientModel", "permissionsAllowed", "connected"), sources),
            (std::vector<AnalysisStep>{
                SetValue{MetricsType(MetricId::consentPageShown, true), Op::storeOnce},
                integer(MetricId::totalStartupTime, total, Op::storeOnce),
                SetValue{MetricsType(MetricId::screenCaptureOSPermissions, true), Op::storeOnce},
                RemovePermissionStartDate{},
                integer(MetricId::configureScreenCapturingOSPermissionsTime, 90000, Op::storeOnce),
                ReportStartupExecutionTime{total},
            }));

  // An unparsable date reports nothing and stays.
  sources.startDate = "yesterday";
  auto steps = after(change("ClientModel", "x", "connected"), sources);
  EXPECT_EQ(steps.size(), 4u);
  for (const auto& step : steps)
    EXPECT_FALSE(std::holds_alternative<RemovePermissionStartDate>(step));

  // Without permission the present time is stored, whatever was there.
  sources.permitted = false;
  sources.consent = false;
  sources.nowValue = at(kConnectTime + 0.75);
  EXPECT_EQ(after(change("ClientModel", "x", "connected"), sources),
            (std::vector<AnalysisStep>{
                SetValue{MetricsType(MetricId::consentPageShown, false), Op::storeOnce},
                integer(MetricId::totalStartupTime, 13250, Op::storeOnce),
                SetValue{MetricsType(MetricId::screenCaptureOSPermissions, false), Op::storeOnce},
                StorePermissionStartDate{"2024-05-01T10:20:30Z"},
                ReportStartupExecutionTime{13250},
            }));
}

TEST(StateChangeAnalysisTest, ApplicationStartTime) {
  FakeSources sources;
  ApplicationModel before;
  ApplicationModel afterStart;
  afterStart.appStartTime = at(1714558830.9876);
  auto metric = change("ApplicationModel", "a", "a");
  metric.modelStates = {before, afterStart};
  EXPECT_EQ(after(metric, sources),
            (std::vector<AnalysisStep>{integer(MetricId::applicationStart, 1714558830987, Op::storeOnce)}));
  metric.modelStates = {afterStart, afterStart};
  EXPECT_TRUE(after(metric, sources).empty());
  metric.modelStates = {std::string("not a model"), afterStart};
  EXPECT_TRUE(after(metric, sources).empty());
}

TEST(StateChangeAnalysisTest, InternetDates) {
  EXPECT_EQ(formatPermissionDate(at(kConnectTime + 0.999)), "2024-05-01T10:20:30Z");
  EXPECT_EQ(formatPermissionDate(at(951782400.0)), "2000-02-29T00:00:00Z");
  struct Case {
    const char* text;
    std::optional<double> seconds;
  };
  const std::vector<Case> cases = {
      {"2024-05-01T10:20:30Z", kConnectTime},
      {"2024-05-01T12:20:30+02:00", kConnectTime},
      {"2024-05-01T10:20:30.5Z", kConnectTime + 0.5},
      {"2000-02-29T00:00:00Z", 951782400.0},
      {"1900-02-29T00:00:00Z", std::nullopt},
      {"2024-13-01T10:20:30Z", std::nullopt},
      {"2024-05-01 10:20:30Z", std::nullopt},
      {"2024-05-01T10:20:30", std::nullopt},
      {"2024-05-01T10:20:30Zjunk", std::nullopt},
      {"2024-05-01T10:20:30.Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto parsed = parseInternetDate(c.text);
    EXPECT_EQ(parsed ? std::optional(parsed->time_since_epoch().count()) : std::nullopt, c.seconds) << c.text;
  }
}

}  // namespace
}  // namespace orvanta::metrics
