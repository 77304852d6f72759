#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/framework/controllers/controller_base.h"
#include "client/framework/controllers/controller_logging.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/loop/effect_router.h"
#include "client/framework/loop/event.h"
#include "client/framework/loop/event_loop.h"
#include "client/framework/loop/loop_logger.h"
#include "client/framework/loop/update_result.h"
#include "client/framework/observe/any_data_provider.h"
#include "client/framework/observe/data_model_value_type.h"
#include "client/framework/observe/provides_data.h"
#include "client/framework/observe/published.h"
#include "client/framework/observe/publisher.h"
#include "client/framework/services/services.h"

// A controller with a published model, an event/effect loop and its own thread "<ModelType> Thread". Feature
// controllers derive from ControllerWithEventHandlers (which splits the event by kind); this layer is the
// loop plumbing:
//
//   - makeController<C>(...) queues the loop start on the controller's thread; it builds the loop from the
//     derived update() and effectRouter(), starts it from the model's initial value, and publishes every next
//     model into model()/modelPublisher(). Events dispatched earlier wait behind the start.
//   - dispatchEvent(event, completion, delay) never blocks. delay 0 queues at once; any other value (also
//   NaN)
//     waits its magnitude on the scheduler first. The completion runs on the controller's thread after the
//     event was handed to the loop (or found no loop); it is not called when the queue stopped before the
//     task ran.
//   - dispatchEventSync(event) returns after the event was processed; on the controller's own thread (an
//   effect
//     handler) it queues the event right behind the one being processed and returns at once. After stop() it
//     returns at once and the event is dropped.
//   - stop() releases the loop and stops the thread; nothing is processed afterwards.
//   - model() / modelSnapshot() may be read from any thread: the model is an immutable snapshot swapped in
//   one
//     step. modelPublisher() subscribers are called on the controller's thread.
//
// Everything the base hands to the queue or the loop holds the controller weakly.
namespace orvanta {

template <DataModelValueType Model, Event E, CaseEnum Effect>
class ControllerWithData : public ControllerBase, public ProvidesData<Model> {
 public:
  using ModelType = Model;
  using EventType = E;
  using EffectType = Effect;
  using Loop = EventLoop<Model, E, Effect>;

  ~ControllerWithData() override = default;

  Model model() const { return model_.get(); }
  std::shared_ptr<const Model> modelSnapshot() const { return model_.snapshot(); }
  Publisher<Model> modelPublisher() const { return model_.publisher(); }

  Model data() const override { return model_.get(); }
  Publisher<Model> dataPublisher() const override { return model_.publisher(); }

  std::optional<AnyDataProvider> anyDataProvider() override {
    auto self = std::static_pointer_cast<ControllerWithData>(weak_from_this().lock());
    if (!self)
      return std::nullopt;
    return AnyDataProvider(std::static_pointer_cast<ProvidesData<Model>>(self));
  }

  // With a delay, the handle cancels the event until it is handed to the loop; without, it is empty.
  TimerHandle dispatchEvent(E event, std::function<void()> completion = {}, double delaySeconds = 0) {
    auto task = [weak = weakSelf<ControllerWithData>(), event = std::move(event),
                 completion = std::move(completion)]() mutable {
      if (auto self = weak.lock()) {
        if (auto loop = self->runningLoop())
          loop->dispatch(std::move(event));
      }
      if (completion)
        completion();
    };
    if (delaySeconds == 0) {
      dispatchQueue_->async(std::move(task));
      return {};
    }
    return dispatchQueue_->asyncAfter(std::fabs(delaySeconds), std::move(task));
  }

  void dispatchEventSync(E event) {
    dispatchQueue_->sync([weak = weakSelf<ControllerWithData>(), &event] {
      if (auto self = weak.lock()) {
        if (auto loop = self->runningLoop())
          loop->dispatch(std::move(event));
      }
    });
  }

  // Controllers that override stop() do their own work first and then call this.
  void stop() override {
    std::shared_ptr<Loop> released;
    {
      std::lock_guard<std::mutex> guard(loopLock_);
      stopped_ = true;
      released = std::move(stateMachine_);
    }
    // A dispatch in progress holds its own reference, so the loop is disposed only after it ends.
    released.reset();
    dispatchQueue_->stop();
  }

  std::string threadLabel() const override { return dispatchQueue_->label(); }

  // True while a started loop is installed (between the loop start and stop()).
  bool hasRunningLoop() const { return runningLoop() != nullptr; }

  ThreadDispatchQueue& dispatchQueue() const { return *dispatchQueue_; }

 protected:
  explicit ControllerWithData(ConstructionKey key, ThreadDispatchQueue::Options queueOptions = {})
      : ControllerBase(key),
        dispatchQueue_(std::make_shared<ThreadDispatchQueue>(std::string(modelTypeName<Model>()) + " Thread",
                                                             std::move(queueOptions))) {}

  // The loop's update function; runs on the controller's thread. Default: no next model, no effects.
  virtual UpdateResult<Model, Effect> update(const Model& /*model*/, const E& /*event*/) { return {}; }

  // The effects the loop runs when it starts, before any event (for example a first fetch or subscription);
  // asked once, on the controller's thread, with the initial model. Default: none.
  virtual std::vector<Effect> startingEffects(const Model& /*initial*/) { return {}; }

  // The effect routing table, read once when the loop starts. Default: empty.
  virtual EffectRouter<Effect> effectRouter() { return {}; }

  // Whether the loop gets a logger when it starts.
  virtual bool enableLogger() const { return true; }

  // The registry through which the loop logger reports state changes. Controllers made by the factory
  // return the registry they were built with; never the global, which may still be under construction.
  virtual std::weak_ptr<Services> loopLoggerServices() const { return {}; }

  // The logger attached at loop start when enableLogger() is true: every loop logs under its display name.
  virtual std::unique_ptr<LoopLogger<Model, E, Effect>> makeLoopLogger() {
    return std::make_unique<ControllerLogging<Model, E, Effect>>(std::string(displayName(kind())),
                                                                 loopLoggerServices());
  }

 private:
  void startLoop() override {
    dispatchQueue_->async([weak = weakSelf<ControllerWithData>()] {
      if (auto self = weak.lock())
        self->runLoopStart();
    });
  }

  // On the controller's thread.
  void runLoopStart() {
    std::weak_ptr<ControllerWithData> weak = weakSelf<ControllerWithData>();
    auto effectHandler = effectRouter().toEffectHandler();
    auto update = [weak](const Model& model, const E& event) {
      if (auto self = weak.lock())
        return self->update(model, event);
      return UpdateResult<Model, Effect>{};
    };
    std::unique_ptr<LoopLogger<Model, E, Effect>> logger;
    if (enableLogger())
      logger = makeLoopLogger();
    auto loop = std::make_shared<Loop>(std::move(update), std::move(effectHandler), std::move(logger),
                                       std::string(displayName(kind())));
    loop->addObserver([weak](const Model& model) {
      if (auto self = weak.lock())
        self->model_.set(model);
    });
    // Installed before it starts, so that starting effects can feed events back to it.
    std::shared_ptr<Loop> previous;
    {
      std::lock_guard<std::mutex> guard(loopLock_);
      if (stopped_)
        return;
      previous = std::exchange(stateMachine_, loop);
    }
    const Model initial = model_.get();
    loop->start(initial, startingEffects(initial));
  }

  std::shared_ptr<Loop> runningLoop() const {
    std::lock_guard<std::mutex> guard(loopLock_);
    return stateMachine_;
  }

  Published<Model> model_;
  mutable std::mutex loopLock_;
  std::shared_ptr<Loop> stateMachine_;  // guarded by loopLock_
  bool stopped_ = false;                // guarded by loopLock_
  std::shared_ptr<ThreadDispatchQueue> dispatchQueue_;
};

}  // namespace orvanta
