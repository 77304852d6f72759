#include "client/logging/metrics/metrics_controller.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "base/manual_scheduler.h"
#include "client/transport/channels/host_commands_channel.h"
#include "client/transport/communication_service.h"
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
