#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/framework/loop/loop_logger.h"
#include "client/framework/loop/update_result.h"
#include "base/log/log.h"

// The event/effect loop runtime: an update function folds each event into an UpdateResult, observers hear
// every next model, and the effect handler runs each effect.
//
//   EventLoop<Model, Event, Effect> loop(update, std::move(router).toEffectHandler(), optionalLogger);
//   loop.addObserver([](const Model& m) { ... });
//   loop.start(Model{}, {});
//   loop.dispatch(event);   // returns after the event, and everything it caused, was processed
//
// Processing one event: update, then the observers (when there is a next model), then the effects in order.
// An event dispatched while another is being processed (by an effect handler or an observer) is queued and
// processed right after it, before the outer dispatch() returns. Events dispatched before start() wait for
// it.
//
// An exception from the update, an observer, an effect handler or the logger ends the processing of that one
// event only: it is logged as an error under the loop's label, the model stays the last one an update
// returned, and the next event is processed.
//
// Thread: not thread-safe. Use one loop from one thread at a time (a controller uses it only on its own
// thread). Destroying the loop disposes it; never destroy it from inside its own processing.
namespace orvanta {

template <typename Model, typename Event, typename Effect>
class EventLoop final {
 public:
  using UpdateFunction = std::function<UpdateResult<Model, Effect>(const Model&, const Event&)>;
  using EffectHandler = std::function<void(const Effect&)>;
  using Observer = std::function<void(const Model&)>;
  using Logger = LoopLogger<Model, Event, Effect>;

  // `label` names the loop in its error lines (a controller passes its display name).
  EventLoop(UpdateFunction update,
            EffectHandler effectHandler,
            std::unique_ptr<Logger> logger = nullptr,
            std::string label = "Event Loop")
      : update_(std::move(update)),
        effectHandler_(std::move(effectHandler)),
        logger_(std::move(logger)),
        label_(std::move(label)) {}

  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Starts from `model`, runs the starting effects, then any events dispatched before the start. A second
  // start is ignored.
  void start(Model model, std::vector<Effect> effects = {}) {
    if (started_)
      return;
    started_ = true;
    processing_ = true;
    model_.emplace(std::move(model));
    guarded("the start", [&] {
      if (logger_)
        logger_->loopWillStart(*model_);
      if (logger_)
        logger_->loopDidStart(*model_, effects);
      runEffects(effects);
    });
    drain();
  }

  void dispatch(Event event) {
    pending_.push_back(std::move(event));
    if (!started_ || processing_)
      return;
    processing_ = true;
    drain();
  }

  // Hears every next model from now on (not the current one). An observer may add observers while it is being
  // notified; they hear the models after the current one.
  void addObserver(Observer observer) { observers_.push_back(std::move(observer)); }

  bool isStarted() const { return started_; }

  // The loop's current model; empty before start().
  const std::optional<Model>& model() const { return model_; }

 private:
  void drain() {
    while (!pending_.empty()) {
      Event event = std::move(pending_.front());
      pending_.pop_front();
      guarded("an event", [&] { process(event); });
    }
    processing_ = false;
  }

  // Runs one step of processing; an exception is logged and ends only that step.
  template <typename Step>
  void guarded(const char* what, Step&& step) {
    try {
      step();
    } catch (const std::exception& error) {
      platform::log(platform::LogLevel::error, label_,
                    std::string("Processing ") + what + " threw: " + error.what() +
                        "; the loop goes on with its last good model.");
    } catch (...) {
      platform::log(platform::LogLevel::error, label_,
                    std::string("Processing ") + what +
                        " threw something that is not a std::exception; the loop goes on with its last good "
                        "model.");
    }
  }

  void process(const Event& event) {
    if (logger_)
      logger_->loopWillUpdate(*model_, event);
    UpdateResult<Model, Effect> result = update_ ? update_(*model_, event) : UpdateResult<Model, Effect>{};
    if (logger_)
      logger_->loopDidUpdate(*model_, event, result);
    if (result.model) {
      // Moved, not copied: a model can be large (a chat transcript) and a peer can make a loop update fast.
      model_ = std::move(*result.model);
      // Counted first: observers added by an observer start with the next model. A deque keeps every observer
      // in place while others are added, so the one running is never moved from under itself.
      const std::size_t count = observers_.size();
      for (std::size_t i = 0; i < count; ++i)
        observers_[i](*model_);
    }
    runEffects(result.effects);
  }

  void runEffects(const std::vector<Effect>& effects) {
    if (!effectHandler_)
      return;
    for (const Effect& effect : effects)
      effectHandler_(effect);
  }

  UpdateFunction update_;
  EffectHandler effectHandler_;
  std::unique_ptr<Logger> logger_;
  const std::string label_;
  std::deque<Observer> observers_;
  std::deque<Event> pending_;
  std::optional<Model> model_;
  bool started_ = false;
  bool processing_ = false;
};

}  // namespace orvanta
