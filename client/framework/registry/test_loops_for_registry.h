#pragma once

// Small real loops and a recording factory for the registry, controller-service and data-model tests.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "client/framework/controllers/controller_base.h"
#include "client/framework/controllers/controller_logging.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/event.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/metrics_model.h"
#include "client/framework/models/state_model.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/services.h"

namespace orvanta::test {

struct CounterModel {
  static constexpr std::string_view typeName = "CounterModel";
  int total = 0;
  int last = -1;
  bool inOrder = true;
  std::thread::id thread;

  bool operator==(const CounterModel&) const = default;
  std::string stateDescription() const { return "total " + std::to_string(total); }
};

struct CounterUserEvent {
  struct Add {
    int value;
  };
  static constexpr EventCategory eventCategory = EventCategory::user;
  std::variant<Add> value;
};

struct CounterExternalEvent {
  struct Reset {};
  static constexpr EventCategory eventCategory = EventCategory::external;
  std::variant<Reset> value;
};

struct CounterEffect {
  struct None {};
  std::variant<None> value;
};

// Adds user events to a total and checks that values arrive in increasing order; an external event resets it.
class CounterController final : public ControllerWithEventHandlers<CounterModel,
                                                                   CounterUserEvent,
                                                                   NoEffectsFeedbackEvent,
                                                                   CounterExternalEvent,
                                                                   CounterEffect> {
 public:
  CounterController(ConstructionKey key, ControllerKind kind, std::weak_ptr<Services> services)
      : ControllerWithEventHandlers(key), kind_(kind), services_(std::move(services)) {}

  ControllerKind kind() const override { return kind_; }

 protected:
  Result updateForUserEvent(const CounterModel& model, const CounterUserEvent& event) override {
    const auto& add = std::get<CounterUserEvent::Add>(event.value);
    CounterModel next = model;
    next.total += add.value;
    next.inOrder = model.inOrder && add.value > model.last;
    next.last = add.value;
    next.thread = std::this_thread::get_id();
    return Result::next(next);
  }

  Result updateForExternalEvent(const CounterModel&, const CounterExternalEvent&) override {
    CounterModel next;
    next.thread = std::this_thread::get_id();
    return Result::next(next);
  }

  std::weak_ptr<Services> loopLoggerServices() const override { return services_; }

 private:
  const ControllerKind kind_;
  const std::weak_ptr<Services> services_;
};

// Collects the state-change metrics the loop loggers post.
class MetricsRecorder final : public ControllerWithEventHandlers<MetricsModel,
                                                                 NoUserEvent,
                                                                 NoEffectsFeedbackEvent,
                                                                 MetricsExternalEvent,
                                                                 CounterEffect> {
 public:
  explicit MetricsRecorder(ConstructionKey key) : ControllerWithEventHandlers(key) {}

  ControllerKind kind() const override { return ControllerKind::metrics; }

  std::vector<StateChangeMetric> metrics() const {
    std::lock_guard<std::mutex> guard(lock_);
    return metrics_;
  }

 protected:
  bool enableLogger() const override { return false; }

  Result updateForExternalEvent(const MetricsModel&, const MetricsExternalEvent& event) override {
    std::lock_guard<std::mutex> guard(lock_);
    metrics_.push_back(std::get<MetricsExternalEvent::ReportModelStateChange>(event.value).metric);
    return {};
  }

 private:
  mutable std::mutex lock_;
  std::vector<StateChangeMetric> metrics_;
};

// A controller without a loop that records what the controller service does with it.
class RecordingPlainController final : public ControllerBase {
 public:
  using Journal = std::function<void(std::string)>;

  RecordingPlainController(ConstructionKey key, ControllerKind kind, Journal journal)
      : ControllerBase(key), kind_(kind), journal_(std::move(journal)) {}

  ControllerKind kind() const override { return kind_; }
  void start() override { journal_("start " + std::string(displayName(kind_))); }
  void stop() override {
    if (onStop) {
      onStop();
    }
    stopped = true;
  }
  // Read by the controller service when it registers and when it removes the controller.
  std::optional<AnyDataProvider> anyDataProvider() override {
    journal_("provider " + std::string(displayName(kind_)));
    return std::nullopt;
  }

  std::function<void()> onStop;
  std::atomic<bool> stopped{false};

 private:
  const ControllerKind kind_;
  const Journal journal_;
};

// A factory that builds whatever its function returns.
class FunctionControllerFactory final : public ControllerFactory {
 public:
  using Make = std::function<std::vector<std::shared_ptr<ControllerBase>>(const std::shared_ptr<Services>&)>;
  explicit FunctionControllerFactory(Make make) : make_(std::move(make)) {}

  std::vector<std::shared_ptr<ControllerBase>> createCoreControllers(
      const std::shared_ptr<Services>& services) override {
    return make_(services);
  }

 private:
  Make make_;
};

}  // namespace orvanta::test
