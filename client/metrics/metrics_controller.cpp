#include "client/metrics/metrics_controller.h"

#include <any>
#include <utility>
#include <vector>

#include "client/framework/models/application_model.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/storage_service.h"
#include "client/framework/system/system_utilities.h"
#include "client/logging/logging.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/channels/host_commands_channel.h"

namespace orvanta {

namespace {

using Op = MetricsModel::UpdateOperator;
using Feedback = MetricsEffectsFeedbackEvent;

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

StateChangeMetric::Date systemNow() {
  return std::chrono::time_point_cast<StateChangeMetric::Date::duration>(std::chrono::system_clock::now());
}

}  // namespace

// The analysis's view of the client: the injected model readers, the session's stored consent and the
// application storage, each read only when a rule asks.
class MetricsController::Sources final : public metrics::StateChangeSources {
 public:
  explicit Sources(const Dependencies& dependencies) : dependencies_(dependencies) {}

  metrics::Date now() const override { return dependencies_.now ? dependencies_.now() : systemNow(); }
  bool confirmConsent() const override {
    return dependencies_.models.confirmConsent && dependencies_.models.confirmConsent();
  }
  metrics::Date appStartTime() const override {
    return dependencies_.models.appStartTime ? dependencies_.models.appStartTime() : now();
  }
  bool hasRecordingPermissions() const override {
    return dependencies_.models.hasRecordingPermissions && dependencies_.models.hasRecordingPermissions();
  }
  metrics::StreamType streamType() const override {
    return dependencies_.models.streamType ? dependencies_.models.streamType()
                                           : metrics::StreamType::notinited;
  }
  std::optional<bool> storedConsent() const override {
    auto services = dependencies_.services.lock();
    if (!services)
      return std::nullopt;
    auto storage = services->storage();
    if (!storage)
      return std::nullopt;
    std::string sessionID;
    if (auto dataModel = services->dataModel()) {
      if (auto session = dataModel->sessionModel(); session && session->sessionID)
        sessionID = *session->sessionID;
    }
    return storage->sessionValue<bool>(sessionID, "confirm_consent");
  }
  std::optional<std::string> permissionStartDate() const override {
    auto services = dependencies_.services.lock();
    auto storage = services ? services->storage() : nullptr;
    return storage ? storage->appStorageValue<std::string>(kPermissionStartDateKey) : std::nullopt;
  }

 private:
  const Dependencies& dependencies_;
};

MetricsController::Measurements MetricsController::systemMeasurements() {
  return Measurements{
      .diskSpaceMB = [] { return SystemUtilities::diskSpace(); },
      .processResidentMemory = [] { return SystemUtilities::processResidentMemory(); },
      .processCPUUsage = [] { return std::int64_t{SystemUtilities::processCPUUsage()}; },
      .cpuUsage = [] { return std::int64_t{SystemUtilities::cpuUsage()}; },
      .diskType = [] { return SystemUtilities::diskType(); },
      .availableSystemMemoryMB = [] { return std::int64_t{SystemUtilities::freeMemoryMB()}; },
  };
}

MetricsController::ModelReaders MetricsController::registryReaders(std::weak_ptr<Services> services) {
  ModelReaders readers;
  readers.appStartTime = [services]() -> StateChangeMetric::Date {
    auto registry = services.lock();
    auto dataModel = registry ? registry->dataModel() : nullptr;
    auto application = dataModel ? dataModel->model<ApplicationModel>() : std::nullopt;
    return application ? application->appStartTime : systemNow();
  };
  // The client, streaming and transport models do not carry the consent flag, the recording permission and
  // the stream type yet: until they do, the analysis reads false, false and "notinited".
  readers.confirmConsent = [] { return false; };
  readers.hasRecordingPermissions = [] { return false; };
  readers.streamType = [] { return metrics::StreamType::notinited; };
  return readers;
}

MetricsController::MetricsController(ConstructionKey key, Dependencies dependencies)
    : ControllerWithEventHandlers(key,
                                  &reduceMetrics,
                                  ThreadDispatchQueue::Options{.scheduler = dependencies.scheduler}),
      dependencies_(std::move(dependencies)) {
  if (!dependencies_.scheduler)
    dependencies_.scheduler = Scheduler::system();
}

void MetricsController::start() {
  collectStartupSystemMetrics();
  {
    std::lock_guard guard(timerLock_);
    if (timer_ || stopped_)
      return;
    timer_.emplace();
  }
  scheduleSample();
}

void MetricsController::stop() {
  {
    std::lock_guard guard(timerLock_);
    stopped_ = true;
    if (timer_)
      timer_->cancel();
    timer_.reset();
  }
  ControllerWithEventHandlers::stop();
}

void MetricsController::scheduleSample() {
  auto weak = weakSelf<MetricsController>();
  std::lock_guard guard(timerLock_);
  if (stopped_ || !timer_)
    return;
  const auto interval = std::chrono::duration_cast<Scheduler::Duration>(dependencies_.sampleInterval);
  *timer_ = dependencies_.scheduler->schedule(interval, [weak] {
    auto self = weak.lock();
    if (!self)
      return;
    self->sampleSystemMetrics();
    self->scheduleSample();
  });
}

void MetricsController::setValue(MetricsType metric, MetricsModel::UpdateOperator op) {
  dispatchEvent(Feedback{Feedback::SetValue{std::move(metric), op}});
}

void MetricsController::collectStartupSystemMetrics() {
  const auto& m = dependencies_.measurements;
  setValue(MetricsType(MetricId::availableDiskSpace, m.diskSpaceMB ? m.diskSpaceMB() : 0.0), Op::overwrite);
  setValue(MetricsType(MetricId::startupAppMem, m.processResidentMemory ? m.processResidentMemory() : 0.0),
           Op::overwrite);
  setValue(MetricsType(MetricId::startupAppCpu, m.processCPUUsage ? m.processCPUUsage() : std::int64_t{0}),
           Op::overwrite);
  setValue(MetricsType(MetricId::startupCpuUsage, m.cpuUsage ? m.cpuUsage() : std::int64_t{0}),
           Op::overwrite);
  setValue(MetricsType(MetricId::systemDiskType, m.diskType ? m.diskType() : std::string("HDD")),
           Op::storeOnce);
  reportAppVersion();
  std::string mediaVersion = dependencies_.mediaVersion ? dependencies_.mediaVersion() : std::string();
  if (mediaVersion.empty())
    mediaVersion = "?.?.?";
  setValue(MetricsType(MetricId::webrtcVersion, std::move(mediaVersion)), Op::storeOnce);
}

void MetricsController::reportAppVersion() {
  const auto major = dependencies_.build.majorVersion();
  const auto minor = dependencies_.build.minorVersion();
  const auto build = dependencies_.build.buildNumber();
  if (!major || !minor || !build) {
    logger().error(kLogComponent, "Failed to get app build number details.");
    return;
  }
  setValue(MetricsType(MetricId::clientVersionMajor, std::int64_t{*major}), Op::storeOnce);
  setValue(MetricsType(MetricId::clientVersionMinor, std::int64_t{*minor}), Op::storeOnce);
  setValue(MetricsType(MetricId::clientVersionBuild, std::int64_t{*build}), Op::storeOnce);
}

void MetricsController::sampleSystemMetrics() {
  const auto& m = dependencies_.measurements;
  setValue(MetricsType(MetricId::appCPUUsage, m.processCPUUsage ? m.processCPUUsage() : std::int64_t{0}),
           Op::overwrite);
  setValue(MetricsType(MetricId::systemCPUUsage, m.cpuUsage ? m.cpuUsage() : std::int64_t{0}), Op::overwrite);
  setValue(MetricsType(MetricId::appMemoryUsage,
                       static_cast<std::int64_t>(m.processResidentMemory ? m.processResidentMemory() : 0.0)),
           Op::overwrite);
  setValue(MetricsType(MetricId::systemMemoryAvailable,
                       m.availableSystemMemoryMB ? m.availableSystemMemoryMB() : std::int64_t{0}),
           Op::overwrite);
  dispatchEvent(Feedback{Feedback::SendClientMetricsToServer{}});
}

EffectRouter<MetricsEffect> MetricsController::effectRouter() {
  EffectRouter<MetricsEffect> router;
  auto weak = weakSelf<MetricsController>();
  router.on<MetricsEffect::ModelUpdated>([weak](const MetricsEffect::ModelUpdated& effect) {
    if (auto self = weak.lock())
      self->analyzeStateChange(effect.metric);
  });
  router.on<MetricsEffect::SendAppMetricsToServer>([weak] {
    if (auto self = weak.lock())
      self->sendAppMetrics();
  });
  router.on<MetricsEffect::SendClientMetricsToServer>([weak] {
    if (auto self = weak.lock())
      self->sendClientMetrics();
  });
  return router;
}

void MetricsController::analyzeStateChange(const StateChangeMetric& metric) {
  const Sources sources(dependencies_);
  auto services = dependencies_.services.lock();
  auto storage = services ? services->storage() : nullptr;
  for (auto& step : metrics::analyzeStateChange(metric, sources)) {
    std::visit(
        [&](auto& item) {
          using T = std::decay_t<decltype(item)>;
          if constexpr (std::is_same_v<T, metrics::SetValue>) {
            setValue(std::move(item.metric), item.op);
          } else if constexpr (std::is_same_v<T, metrics::SetCategory>) {
            dispatchEvent(Feedback{Feedback::SetCategory{item.category}});
          } else if constexpr (std::is_same_v<T, metrics::StorePermissionStartDate>) {
            if (storage)
              storage->setAppStorageValue<std::string>(kPermissionStartDateKey, item.text);
          } else if constexpr (std::is_same_v<T, metrics::RemovePermissionStartDate>) {
            if (storage)
              storage->removeAppStorageValue(kPermissionStartDateKey);
          } else if constexpr (std::is_same_v<T, metrics::ReportStartupExecutionTime>) {
            // Behind the values just posted, so the waiting times include them.
            dispatchQueue().async([weak = weakSelf<MetricsController>(), total = item.totalMs] {
              if (auto self = weak.lock())
                self->reportStartupExecutionTime(total);
            });
          } else {
            static_assert(std::is_same_v<T, metrics::LogDebug>);
            logger().debug(kAnalysisComponent, item.message);
          }
        },
        step);
  }
}

std::int64_t MetricsController::waitingTime(const MetricsModel& model) {
  static constexpr std::string_view kWaiting[] = {"net_startsupport_total",
                                                  "net_supportconnect_total",
                                                  "net_webrtc_total",
                                                  "net_socket_total",
                                                  "user_notifications_time",
                                                  "user_code_page_time",
                                                  "user_confirmation_page_time",
                                                  "network_unavailable_time"};
  std::int64_t total = 0;
  for (const auto name : kWaiting) {
    const auto found = model.metricsDictionary.find(name);
    if (found == model.metricsDictionary.end())
      continue;
    const auto value = found->second.reportedValue();
    if (value && value->is_number_integer())
      total += value->template get<std::int64_t>();
  }
  return total;
}

void MetricsController::reportStartupExecutionTime(std::int64_t totalMs) {
  setValue(MetricsType(MetricId::startupAppExecutionTime, totalMs - waitingTime(model())), Op::storeOnce);
  dispatchEvent(Feedback{Feedback::SendAppMetricsToServer{}}, {}, 1.0);
}

void MetricsController::sendAppMetrics() {
  send("app_metrics", model().appMetricsReport());
}

void MetricsController::sendClientMetrics() {
  send("client_metrics", model().groupReport(MetricReportGroup::clientMetrics));
}

void MetricsController::send(const std::string& command, const MetricsModel::Report& report) {
  for (const auto& note : report.notes) {
    if (note.level == MetricsModel::ReportNote::Level::error)
      logger().error(kModelComponent, note.message);
    else
      logger().debug(kModelComponent, note.message);
  }
  auto services = dependencies_.services.lock();
  auto communication = services ? services->communication() : nullptr;
  if (!communication)
    return;
  // Metrics sent as the session ends can come after the end disposed the channels: then they are dropped.
  auto hostCommands = communication->findChannel<HostCommandsChannel>();
  if (!hostCommands) {
    logger().debug(kLogComponent, command + " not sent: the session's channels are gone");
    return;
  }
  hostCommands->command(std::nullopt, command, report.json, [command](const auto& ack) {
    logger().debug(kLogComponent, command + " ack: " + ack.dump());
  });
}

}  // namespace orvanta
