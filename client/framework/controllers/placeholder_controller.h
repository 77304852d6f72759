#pragma once

#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "client/framework/controllers/controller_base.h"
#include "client/framework/controllers/controller_logging.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"

// Stand-ins for feature loops that are not built yet, so that the whole client can be wired and started. A
// placeholder loop runs on its own thread over the real model and event types, takes its events (they change
// nothing, and the loop log shows them) and says at start that the feature is not built yet.
namespace orvanta {

// The effect type of placeholder loops: they never produce an effect.
struct PlaceholderEffect {
  std::variant<std::monostate> value;
  bool operator==(const PlaceholderEffect&) const = default;
};

// The reducer of every placeholder loop: its events change nothing and cause nothing until the feature is
// built (the loop log still shows them).
template <typename Model, typename Event>
UpdateResult<Model, PlaceholderEffect> reducePlaceholder(const Model& /*model*/, const Event& /*event*/) {
  return UpdateResult<Model, PlaceholderEffect>::noChange();
}

void logFeatureNotBuilt(ControllerKind kind);

template <DataModelValueType Model, UserEvent U, EffectsFeedbackEvent F, ExternalEvent X>
class PlaceholderController final : public ControllerWithEventHandlers<Model, U, F, X, PlaceholderEffect> {
  using Base = ControllerWithEventHandlers<Model, U, F, X, PlaceholderEffect>;

 public:
  PlaceholderController(ControllerBase::ConstructionKey key,
                        ControllerKind kind,
                        std::weak_ptr<Services> services,
                        bool withLoopLogger = true)
      : Base(key, &reducePlaceholder<Model, typename Base::Event>),
        kind_(kind),
        services_(std::move(services)),
        withLoopLogger_(withLoopLogger) {}

  ControllerKind kind() const override { return kind_; }
  void start() override { logFeatureNotBuilt(kind_); }

 protected:
  bool enableLogger() const override { return withLoopLogger_; }

  std::weak_ptr<Services> loopLoggerServices() const override { return services_; }

 private:
  const ControllerKind kind_;
  const std::weak_ptr<Services> services_;
  const bool withLoopLogger_;
};

// A stand-in for a controller without a loop (no model, no thread).
class PlaceholderPlainController final : public ControllerBase {
 public:
  PlaceholderPlainController(ConstructionKey key, ControllerKind kind) : ControllerBase(key), kind_(kind) {}

  ControllerKind kind() const override { return kind_; }
  void start() override { logFeatureNotBuilt(kind_); }

 private:
  const ControllerKind kind_;
};

}  // namespace orvanta
