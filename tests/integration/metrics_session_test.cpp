// The metrics loop's two reports as the session server receives them: "client_metrics" once per sampling
// interval and "app_metrics" a second after the client connects, both as commands on "host_commands".
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "client/framework/system/build_info.h"
#include "client/metrics/metrics_controller.h"
#include "tests/integration/joined_session_fixture.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Op = MetricsModel::UpdateOperator;

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class MetricsSessionTest : public test::JoinedSessionTest {
 protected:
  void TearDown() override {
    if (controller_)
      controller_->stop();
    test::JoinedSessionTest::TearDown();
  }

  void startLoop(std::chrono::duration<double> sampleInterval) {
    join(SessionModel{});
    MetricsController::Dependencies dependencies;
    dependencies.services = registry_;
    dependencies.scheduler = Scheduler::system();
    dependencies.sampleInterval = sampleInterval;
    dependencies.measurements = MetricsController::systemMeasurements();
    dependencies.build = BuildInfo{.shortVersion = "3.12.7", .buildVersion = "250"};
    dependencies.mediaVersion = [] { return std::string("1.4.2"); };
    dependencies.models = MetricsController::registryReaders(registry_);
    const auto started =
        std::chrono::time_point_cast<StateChangeMetric::Date::duration>(std::chrono::system_clock::now());
    dependencies.models.appStartTime = [started] { return started - std::chrono::duration<double>(2.0); };
    startedMs_ = nowMs();
    controller_ = makeController<MetricsController>(std::move(dependencies));
    controller_->start();
  }

  // The "host_commands" commands named `name` the peer received: each with the peer's arrival time.
  std::vector<std::pair<std::int64_t, Json>> received(const std::string& name) {
    std::vector<std::pair<std::int64_t, Json>> found;
    for (const auto& entry : peer_->log(nsp_)) {
      if (entry.value("event", "") == "command" && entry["args"][0] == "host_commands" &&
          entry["args"][1] == name)
        found.emplace_back(entry["at"].get<std::int64_t>(), entry["args"][2]);
    }
    return found;
  }

  std::shared_ptr<MetricsController> controller_;
  std::int64_t startedMs_ = 0;
};

TEST_F(MetricsSessionTest, TheClientReportArrivesOncePerIntervalWithTheFourSampledIntegers) {
  startLoop(std::chrono::milliseconds(700));
  ASSERT_TRUE(test::eventually([&] { return received("client_metrics").size() >= 2; }, 15s));
  const auto reports = received("client_metrics");
  EXPECT_GE(reports[0].first - startedMs_, 600) << "none before the first interval";
  EXPECT_GE(reports[1].first - reports[0].first, 500);
  for (const auto& [at, report] : reports) {
    ASSERT_EQ(report.size(), 4u) << report.dump();
    for (const char* key : {"app_cpu", "app_mem", "sys_cpu", "sys_mem"})
      EXPECT_TRUE(report.contains(key) && report[key].is_number_integer()) << key << " in " << report.dump();
  }
}

TEST_F(MetricsSessionTest, TheAppReportArrivesASecondAfterTheConnectWithoutDataOrClientMetrics) {
  startLoop(std::chrono::seconds(600));
  auto external = controller_->typedExternalEventHandler();
  external->handle(MetricsExternalEvent{
      MetricsExternalEvent::Report{MetricsType(MetricId::socketConnection, std::int64_t{300}), Op::sum}});
  external->handle(MetricsExternalEvent{
      MetricsExternalEvent::Report{MetricsType(MetricId::userNotificationsTime, std::int64_t{40}), Op::sum}});
  external->handle(MetricsExternalEvent{
      MetricsExternalEvent::Report{MetricsType(MetricId::appCPUUsage, std::int64_t{5}), Op::overwrite}});

  StateChangeMetric change;
  change.modelName = "ClientModel";
  change.oldState = "connecting";
  change.newState = "connected";
  change.current =
      std::chrono::time_point_cast<StateChangeMetric::Date::duration>(std::chrono::system_clock::now());
  change.previous = change.current - std::chrono::duration<double>(0.3);
  change.duration = 0.3;
  const std::int64_t connectedMs = nowMs();
  external->handle(MetricsExternalEvent{MetricsExternalEvent::ReportModelStateChange{change}});

  ASSERT_TRUE(test::eventually([&] { return received("app_metrics").size() >= 1; }, 15s));
  const auto reports = received("app_metrics");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_GE(reports[0].first - connectedMs, 950);
  const Json& start = reports[0].second["start"];
  ASSERT_TRUE(start.is_object()) << reports[0].second.dump();
  for (const char* key : {"startup_total_time", "app_execution_time", "net_socket_total"})
    EXPECT_TRUE(start["metrics"].contains(key)) << key << " in " << start.dump();
  for (const char* key : {"client_version_major", "client_version_minor", "client_version_build",
                          "system_disk_type_string", "webrtc_version", "system_available_disk_space",
                          "consent_page_shown", "os_screen_capture_permissions_enabled"})
    EXPECT_TRUE(start["values"].contains(key)) << key << " in " << start.dump();
  EXPECT_EQ(start["values"]["webrtc_version"], "1.4.2");
  // The execution time leaves out the waiting times, the notifications included.
  EXPECT_EQ(start["metrics"]["app_execution_time"].get<std::int64_t>(),
            start["metrics"]["startup_total_time"].get<std::int64_t>() - 340);
  for (const auto& [group, values] : start.items()) {
    for (const char* excluded : {"model_state_changed", "app_cpu", "user_notifications_time"})
      EXPECT_FALSE(values.contains(excluded)) << group << " holds " << excluded;
  }
}

}  // namespace
}  // namespace orvanta
