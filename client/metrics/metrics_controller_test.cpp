#include "client/metrics/metrics_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/framework/services/storage_service.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Json = platform::socketio::Json;
using Op = MetricsModel::UpdateOperator;

const StateChangeMetric::Date kStart{std::chrono::duration<double>(1'765'000'000.0)};

class OneChannelCommunication final : public ServiceBase, public CommunicationService {
 public:
  std::vector<std::shared_ptr<Channel>> channels() const override { return {channel}; }
  void subscribeChannels() override {}
  std::shared_ptr<Channel> channel;
};

class MetricsControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    communication_->channel = std::make_shared<HostCommandsChannel>(registry_.provider());
  }
  void TearDown() override {
    if (controller_)
      controller_->stop();
  }

  void make(BuildInfo build = BuildInfo{.shortVersion = "3.12.7", .buildVersion = "250"}) {
    MetricsController::Dependencies dependencies;
    dependencies.services = registry_.registry;
    dependencies.scheduler = scheduler_;
    dependencies.measurements = MetricsController::Measurements{
        .diskSpaceMB = [] { return 2048.5; },
        .processResidentMemory = [this] { return 1.0e6 + ++samples_; },
        .processCPUUsage = [] { return std::int64_t{3}; },
        .cpuUsage = [] { return std::int64_t{17}; },
        .diskType = [] { return std::string("SSD"); },
        .availableSystemMemoryMB = [] { return std::int64_t{4096}; },
    };
    dependencies.build = std::move(build);
    dependencies.mediaVersion = [] { return std::string(); };
    dependencies.models.appStartTime = [] { return kStart; };
    dependencies.now = [] { return kStart + std::chrono::duration<double>(0.9); };
    controller_ = makeController<MetricsController>(std::move(dependencies));
    controller_->start();
    settle();
  }
  void settle() {
    for (int i = 0; i < 4; ++i)
      controller_->dispatchQueue().sync([] {});
  }
  // The commands sent on "host_commands" under `name`, with their arguments.
  std::vector<Json> sent(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& emitted : registry_.socket->emitted()) {
      if (emitted.items[0] == "host_commands" && emitted.items[1] == name)
        out.push_back(emitted.items[2]);
    }
    return out;
  }
  void report(MetricsType metric, Op op) {
    controller_->typedExternalEventHandler()->handle(
        MetricsExternalEvent{MetricsExternalEvent::Report{std::move(metric), op}});
  }
  void stateChange(std::string model, std::string from, std::string to, double duration = 0.25) {
    StateChangeMetric metric;
    metric.modelName = std::move(model);
    metric.oldState = std::move(from);
    metric.newState = std::move(to);
    metric.current = kStart + std::chrono::duration<double>(0.9);
    metric.previous = metric.current - std::chrono::duration<double>(duration);
    metric.duration = duration;
    controller_->typedExternalEventHandler()->handle(
        MetricsExternalEvent{MetricsExternalEvent::ReportModelStateChange{std::move(metric)}});
    settle();
  }

  std::shared_ptr<OneChannelCommunication> communication_ = std::make_shared<OneChannelCommunication>();
  test::FakeTransportRegistry registry_{communication_};
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::shared_ptr<MetricsController> controller_;
  int samples_ = 0;
  test::LogCapture log_;
};

TEST_F(MetricsControllerTest, TheClientReportGoesOncePerIntervalWithTheFourSampledIntegers) {
  make();
  controller_->start();  // a second start adds no second timer
  settle();
  scheduler_->advance(19s);
  settle();
  EXPECT_TRUE(sent("client_metrics").empty());
  scheduler_->advance(1s);
  settle();
  auto reports = sent("client_metrics");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].size(), 4u) << reports[0].dump();
  for (const char* key : {"app_cpu", "app_mem", "sys_cpu", "sys_mem"})
    EXPECT_TRUE(reports[0][key].is_number_integer()) << key << ": " << reports[0].dump();
  EXPECT_EQ(reports[0]["sys_cpu"], 17);
  EXPECT_EQ(reports[0]["sys_mem"], 4096);

  scheduler_->advance(20s);
  settle();
  EXPECT_EQ(sent("client_metrics").size(), 2u);

  controller_->stop();
  scheduler_->advance(60s);
  EXPECT_EQ(sent("client_metrics").size(), 2u);
  controller_.reset();
}

// A report that falls due as the session ends, after the end dropped the channels, is let go: the program goes
// on to its end.
TEST_F(MetricsControllerTest, AReportDueAfterTheChannelsWereDroppedIsNotSent) {
  make();
  communication_->channel.reset();
  scheduler_->advance(20s);
  settle();
  EXPECT_TRUE(sent("client_metrics").empty());
  EXPECT_TRUE(log_.waitFor(MetricsController::kLogComponent,
                           "client_metrics not sent: the session's channels are gone"));
}

TEST_F(MetricsControllerTest, StartUpMeasurementsAreStoredOnceOrOverwrittenAsTheirMetricSays) {
  make();
  const auto first = controller_->model();
  ASSERT_TRUE(first.metricsDictionary.contains("system_available_disk_space"));
  EXPECT_EQ(first.metricsDictionary.at("system_disk_type_string").reportedValue(), Json("SSD"));
  EXPECT_EQ(first.metricsDictionary.at("webrtc_version").reportedValue(), Json("?.?.?"));
  EXPECT_EQ(first.metricsDictionary.at("client_version_major").reportedValue(), Json(3));
  EXPECT_EQ(first.metricsDictionary.at("client_version_minor").reportedValue(), Json(12));
  EXPECT_EQ(first.metricsDictionary.at("client_version_build").reportedValue(), Json(250));
  const auto memoryBefore = first.metricsDictionary.at("system_app_memory_usage").reportedValue();

  controller_->start();
  settle();
  const auto second = controller_->model();
  EXPECT_NE(second.metricsDictionary.at("system_app_memory_usage").reportedValue(), memoryBefore);
  EXPECT_EQ(second.metricsDictionary.at("client_version_major").values.size(), 1u);
}

TEST_F(MetricsControllerTest, AMissingVersionPartStoresNoVersionAndLogsAnError) {
  make(BuildInfo{.shortVersion = "3.12.7", .buildVersion = std::nullopt});
  EXPECT_FALSE(controller_->model().metricsDictionary.contains("client_version_major"));
  EXPECT_TRUE(log_.waitFor("Metrics Controller", "Failed to get app build number details."));
}

TEST_F(MetricsControllerTest, ConnectingSendsTheAppReportOneSecondLaterWithTheExecutionTime) {
  make();
  report(MetricsType(MetricId::socketConnection, std::int64_t{300}), Op::sum);
  report(MetricsType(MetricId::supportConnectApiCalls, std::int64_t{200}), Op::sum);
  report(MetricsType(MetricId::appCPUUsage, std::int64_t{99}), Op::overwrite);
  stateChange("ClientModel", "connecting", "connected");

  scheduler_->advance(999ms);
  settle();
  EXPECT_TRUE(sent("app_metrics").empty());
  scheduler_->advance(1ms);
  settle();
  auto reports = sent("app_metrics");
  ASSERT_EQ(reports.size(), 1u);
  const Json& start = reports[0]["start"];
  EXPECT_EQ(start["metrics"]["app_execution_time"], 400) << start.dump();
  EXPECT_EQ(start["metrics"]["startup_total_time"], 900);
  EXPECT_EQ(start["values"]["client_version_major"], 3);
  // Data and client metrics never go in the app report.
  for (const auto& [group, values] : start.items()) {
    for (const char* excluded : {"model_state_changed", "app_cpu", "user_notifications_time"})
      EXPECT_FALSE(values.contains(excluded)) << group << " holds " << excluded;
  }

  // A second connect sends again, with the execution time kept.
  stateChange("ClientModel", "disconnected", "connected");
  scheduler_->advance(1s);
  settle();
  reports = sent("app_metrics");
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1]["start"]["metrics"]["app_execution_time"], 400);
}

TEST_F(MetricsControllerTest, OtherModelsAreOnlyLogged) {
  make();
  stateChange("FileTransferModel", "idle", "sending");
  EXPECT_TRUE(log_.waitFor("MetricsController+Perf", "No metrics analysis for: FileTransferModel"));
  EXPECT_EQ(controller_->model().metricsDictionary.at("model_state_changed").values.size(), 1u);
}

// Application and session values in memory.
class MapStorage final : public ServiceBase, public StorageService {
 public:
  std::optional<nlohmann::json> appStorageJSON(const std::string& key) override {
    std::lock_guard lock(mutex_);
    auto found = app_.find(key);
    return found == app_.end() ? std::nullopt : std::optional<nlohmann::json>(found->second);
  }
  void setAppStorageJSON(const std::string& key, nlohmann::json value) override {
    std::lock_guard lock(mutex_);
    app_[key] = std::move(value);
  }
  void removeAppStorageValue(const std::string& key) override {
    std::lock_guard lock(mutex_);
    app_.erase(key);
  }
  std::optional<std::string> sessionValueJSONText(const std::string& sessionID,
                                                  const std::string& key) override {
    std::lock_guard lock(mutex_);
    auto found = session_.find(sessionID + "/" + key);
    return found == session_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  void setSessionValueJSONText(const std::string& sessionID,
                               const std::string& key,
                               std::optional<std::string> jsonText) override {
    std::lock_guard lock(mutex_);
    if (jsonText)
      session_[sessionID + "/" + key] = *jsonText;
  }
  void removeSessionValue(const std::string& sessionID, const std::string& key) override {
    std::lock_guard lock(mutex_);
    session_.erase(sessionID + "/" + key);
  }
  void removeSession(const std::string&) override {}

 private:
  std::mutex mutex_;
  std::map<std::string, nlohmann::json> app_;
  std::map<std::string, std::string> session_;
};

// The analysis against the storage: the permission wait across runs and the stored consent of a session.
class MetricsStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    factories.slot<StorageService>() = [this] { return ServiceEntry<StorageService>::of(storage_); };
    models_->providesSession = true;
    SessionModel session;
    session.sessionID = "s-9";
    models_->session->set(session);
    registry_ = TheServices::create(factories);
    communication_->channel =
        std::make_shared<HostCommandsChannel>(std::weak_ptr<ServiceProvider>(registry_));

    MetricsController::Dependencies dependencies;
    dependencies.services = registry_;
    dependencies.scheduler = scheduler_;
    dependencies.build = BuildInfo{.shortVersion = "1.2.3", .buildVersion = "4"};
    dependencies.models.appStartTime = [] { return kStart; };
    dependencies.models.hasRecordingPermissions = [this] { return permitted_.load(); };
    dependencies.now = [] { return kStart + std::chrono::duration<double>(0.9); };
    controller_ = makeController<MetricsController>(std::move(dependencies));
    controller_->start();
  }
  void TearDown() override {
    controller_->stop();
    registry_->dispose();
  }
  void change(std::string from, std::string to) {
    StateChangeMetric metric;
    metric.modelName = "ClientModel";
    metric.oldState = std::move(from);
    metric.newState = std::move(to);
    metric.current = kStart;
    metric.previous = metric.current;
    controller_->typedExternalEventHandler()->handle(
        MetricsExternalEvent{MetricsExternalEvent::ReportModelStateChange{std::move(metric)}});
    for (int i = 0; i < 4; ++i)
      controller_->dispatchQueue().sync([] {});
  }
  std::optional<Json> stored(const char* name) {
    const auto model = controller_->model();
    auto found = model.metricsDictionary.find(name);
    if (found == model.metricsDictionary.end())
      return std::nullopt;
    return found->second.reportedValue();
  }

  std::shared_ptr<FakeSocketService> socket_ = std::make_shared<FakeSocketService>();
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<OneChannelCommunication> communication_ = std::make_shared<OneChannelCommunication>();
  std::shared_ptr<MapStorage> storage_ = std::make_shared<MapStorage>();
  std::shared_ptr<TheServices> registry_;
  std::shared_ptr<ManualScheduler> scheduler_ = std::make_shared<ManualScheduler>();
  std::atomic<bool> permitted_{false};
  std::shared_ptr<MetricsController> controller_;
};

TEST_F(MetricsStorageTest, TheWaitForTheRecordingPermissionIsMeasuredAcrossConnects) {
  // Without permission the connect stores its time.
  change("connecting", "connected");
  EXPECT_EQ(storage_->appStorageValue<std::string>("ScreenSharingPermissionsStartDate"),
            "2025-12-06T05:46:40Z");

  // A date 90 s before the change: 90000 ms, and the key goes.
  storage_->setAppStorageValue<std::string>("ScreenSharingPermissionsStartDate", "2025-12-06T05:45:10Z");
  permitted_ = true;
  change("disconnected", "connected");
  EXPECT_EQ(stored("os_screen_capture_permissions_configuration_time"), Json(90000));
  EXPECT_EQ(storage_->appStorageValue<std::string>("ScreenSharingPermissionsStartDate"), std::nullopt);
}

TEST_F(MetricsStorageTest, AStoredConsentForTheSessionMakesTheRunARestart) {
  change("discovering", "authorizing");
  EXPECT_EQ(controller_->model().metricsCategory, MetricsModel::ReportCategory::start);
  storage_->setSessionValue<bool>("s-9", "confirm_consent", false);
  change("discovering", "authorizing");
  EXPECT_EQ(controller_->model().metricsCategory, MetricsModel::ReportCategory::restart);
}

TEST(MetricsWaitingTimeTest, OnlyIntegerWaitingTimesCount) {
  MetricsModel model;
  model = model.update(MetricsType(MetricId::socketConnection, std::int64_t{300}), Op::sum);
  model = model.update(MetricsType(MetricId::networkUnavailableTime, std::int64_t{50}), Op::sum);
  model = model.update(MetricsType(MetricId::totalStartupTime, std::int64_t{7000}), Op::storeOnce);
  EXPECT_EQ(MetricsController::waitingTime(model), 350);
  EXPECT_EQ(MetricsController::waitingTime(MetricsModel{}), 0);
}

}  // namespace
}  // namespace orvanta
