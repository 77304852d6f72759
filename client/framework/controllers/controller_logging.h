#pragma once

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/framework/loop/controller_kind.h"
#include "client/framework/loop/loop_description.h"
#include "client/framework/loop/loop_logger.h"
#include "client/framework/loop/update_result.h"
#include "client/framework/models/metrics_external_event.h"
#include "client/framework/models/metrics_model.h"
#include "client/framework/models/state_change_metric.h"
#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/services.h"

// The logger of a feature loop: writes the loop's start and every update to the application log under the
// controller's display name, and reports every change of the model's state text to the metrics loop, with the
// time since the loop's previous update. The models themselves go along only for a model type that declares
// `static constexpr bool metricsReadModelStates = true` (the metrics analysis reads them). The loop base
// attaches one to every loop whose enableLogger() is true; the controller supplies the registry through
// loopLoggerServices().
//
// Texts of models, events and effects are built only when their level reaches an output: a loop whose
// updates nobody reads at debug level pays for its state texts and metrics only.
//
// The registry comes from the controller (held weakly): a loop may start while the registry is still being
// built. All hooks run on the loop's thread.
namespace orvanta {

class ApplicationLogger;
ApplicationLogger& controllerLoggingLogger();
bool controllerLoggingDebugEnabled();
bool controllerLoggingInfoEnabled();
void controllerLoggingDebug(const std::string& component, std::string message);
void controllerLoggingInfo(const std::string& component, std::string message);

template <DataModelValueType Model, typename Event, typename Effect>
class ControllerLogging final : public LoopLogger<Model, Event, Effect> {
 public:
  using Date = StateChangeMetric::Date;
  using Clock = std::function<Date()>;

  static Date systemNow() {
    return std::chrono::time_point_cast<Date::duration>(std::chrono::system_clock::now());
  }

  ControllerLogging(std::string component, std::weak_ptr<Services> services, Clock now = &systemNow)
      : component_(std::move(component)),
        services_(std::move(services)),
        now_(std::move(now)),
        lastUpdate_(now_()) {}

  const std::string& component() const { return component_; }
  Date lastUpdate() const { return lastUpdate_; }

  void loopWillStart(const Model& model) override {
    if (!controllerLoggingDebugEnabled()) {
      return;
    }
    controllerLoggingDebug(component_, "willInitiate: " + describeLoopValue(model));
  }

  void loopDidStart(const Model& model, const std::vector<Effect>& effects) override {
    if (controllerLoggingDebugEnabled()) {
      controllerLoggingDebug(
          component_, "didInitiate: " + describeLoopValue(model) + " - " + describeLoopValues(effects));
    }
    lastUpdate_ = now_();
  }

  void loopWillUpdate(const Model& model, const Event& event) override {
    if (!controllerLoggingDebugEnabled()) {
      return;
    }
    controllerLoggingDebug(component_, "willUpdate: " + std::string(modelTypeName<Model>()) + "\nEvent: " +
                                           describeLoopValue(event) + "\nState: " + stateDescription(model) +
                                           "\nModel: \n\t" + describeLoopValue(model));
  }

  void loopDidUpdate(const Model& model,
                     const Event& event,
                     const UpdateResult<Model, Effect>& result) override {
    const bool info = result.model && controllerLoggingInfoEnabled();
    const bool debug = controllerLoggingDebugEnabled();
    const std::string eventText = info || debug ? describeLoopValue(event) : std::string();
    if (info) {
      controllerLoggingInfo(component_, "didUpdate: " + eventText + " -> " + stateDescription(*result.model));
    }
    if (debug) {
      controllerLoggingDebug(
          component_,
          "didUpdate: " + std::string(modelTypeName<Model>()) + "\nEvent: " + eventText +
              "\nNext State: " + (result.model ? stateDescription(*result.model) : std::string("No Change")) +
              "\nEffects: " + describeLoopValues(result.effects) + "\nNext Model: \n\t" +
              (result.model ? "Optional(" + describeLoopValue(*result.model) + ")" : std::string("nil")));
    }
    const Date now = now_();
    if constexpr (!std::is_same_v<Model, MetricsModel>) {
      if (result.model) {
        reportStateChange(model, *result.model, now);
      }
    }
    lastUpdate_ = now;
  }

 private:
  void reportStateChange(const Model& current, const Model& next, Date now) {
    std::string oldState = stateDescription(current);
    std::string newState = stateDescription(next);
    if (oldState == newState) {
      return;
    }
    auto services = services_.lock();
    auto controllerService = services ? services->controller() : nullptr;
    if (!controllerService) {
      return;
    }
    StateChangeMetric metric;
    metric.modelName = std::string(modelTypeName<Model>());
    // The models go along only where the metrics analysis reads them: a loop a peer can feed fast (the chat
    // transcript) must not queue whole copies of its model to the metrics loop.
    if constexpr (requires { requires Model::metricsReadModelStates; }) {
      metric.modelStates.current = current;
      metric.modelStates.next = next;
    }
    metric.oldState = std::move(oldState);
    metric.newState = std::move(newState);
    metric.previous = lastUpdate_;
    metric.current = now;
    metric.duration = (now - lastUpdate_).count();
    controllerService->eventDispatch()->sendAsync(
        MetricsExternalEvent{MetricsExternalEvent::ReportModelStateChange{std::move(metric)}});
  }

  const std::string component_;
  const std::weak_ptr<Services> services_;
  const Clock now_;
  Date lastUpdate_;
};

}  // namespace orvanta
