#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/scheduler.h"
#include "base/timer_handle.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/framework/system/build_info.h"
#include "client/metrics/metrics_events.h"
#include "client/metrics/state_change_analysis.h"

namespace orvanta {

// The metric store's loop: start-up measurements when it starts, CPU and memory every sampling interval sent as
// "client_metrics", single metrics from other loops, the state-change analysis of every other loop's model
// change, and "app_metrics" one second after each transition of the client into connected. Both reports go out
// as commands on "host_commands".
//
// Threads: the reducer, the effects, the analysis and the sends run on the loop's own thread; the sampling timer
// fires on the scheduler's thread and only measures and posts events.
class MetricsController final : public ControllerWithEventHandlers<MetricsModel,
                                                                   NoUserEvent,
                                                                   MetricsEffectsFeedbackEvent,
                                                                   MetricsExternalEvent,
                                                                   MetricsEffect> {
 public:
  static constexpr std::string_view kLogComponent = "Metrics Controller";
  static constexpr std::string_view kAnalysisComponent = "MetricsController+Perf";
  static constexpr std::string_view kModelComponent = "Metrics Model";
  static constexpr const char* kPermissionStartDateKey = "ScreenSharingPermissionsStartDate";

  // The machine's figures (SystemUtilities in the program); each gives 0 when it cannot be read.
  struct Measurements {
    std::function<double()> diskSpaceMB;
    std::function<double()> processResidentMemory;
    std::function<std::int64_t()> processCPUUsage;
    std::function<std::int64_t()> cpuUsage;
    std::function<std::string()> diskType;
    std::function<std::int64_t()> availableSystemMemoryMB;
  };

  // What the analysis reads of models that other loops own; each reader is asked only when a rule needs it.
  struct ModelReaders {
    std::function<bool()> confirmConsent;
    std::function<StateChangeMetric::Date()> appStartTime;
    std::function<bool()> hasRecordingPermissions;
    std::function<metrics::StreamType()> streamType;
  };

  struct Dependencies {
    // The registry: the host-commands channel, the storage and the session model.
    std::weak_ptr<Services> services;
    std::shared_ptr<Scheduler> scheduler;  // the sampling timer, the delayed app report and the clock
    std::chrono::duration<double> sampleInterval{20.0};
    Measurements measurements;
    BuildInfo build;
    // The media framework's version text ("?.?.?" when unknown).
    std::function<std::string()> mediaVersion;
    ModelReaders models;
    std::function<StateChangeMetric::Date()> now;
  };

  // The program's measurements and model readers (SystemUtilities; the registry's current models).
  static Measurements systemMeasurements();
  static ModelReaders registryReaders(std::weak_ptr<Services> services);

  MetricsController(ConstructionKey key, Dependencies dependencies);

  ControllerKind kind() const override { return ControllerKind::metrics; }
  // Collects the start-up measurements, then starts the sampling timer (once, however often it is called).
  void start() override;
  void stop() override;

  // The sum of the reported waiting times (network calls, the user's pages and notifications, offline time).
  static std::int64_t waitingTime(const MetricsModel& model);

 protected:
  EffectRouter<MetricsEffect> effectRouter() override;
  bool enableLogger() const override { return false; }

 private:
  class Sources;

  void setValue(MetricsType metric, MetricsModel::UpdateOperator op);
  void collectStartupSystemMetrics();
  void reportAppVersion();
  void scheduleSample();
  void sampleSystemMetrics();
  void analyzeStateChange(const StateChangeMetric& metric);
  void reportStartupExecutionTime(std::int64_t totalMs);
  void sendAppMetrics();
  void sendClientMetrics();
  void send(const std::string& command, const MetricsModel::Report& report);

  Dependencies dependencies_;
  std::mutex timerLock_;
  std::optional<TimerHandle> timer_;  // guarded by timerLock_; set from the first start until stop
  bool stopped_ = false;              // guarded by timerLock_
};

}  // namespace orvanta
