#pragma once

#include <algorithm>
#include <deque>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"

// A value that others can read from any thread and observe. The value is held as an immutable shared snapshot
// that set() swaps in one step, so a reader sees the old or the new value, never a mixture.
//
//   Published<StateModel> model_;                     // a member of the owner
//   model_.set(next);                                 // owner's thread
//   StateModel now = model_.get();                    // any thread (a copy)
//   auto snap = model_.snapshot();                    // any thread, no copy
//   Cancellable c = model_.publisher().sink([](const StateModel& m) { ... });
//
// Delivery rules: a subscriber first receives the current value (synchronously inside sink(), unless another
// thread is delivering to it at that moment), then every later value once, in the order the values were set.
// No callback is called under the Published's lock. A set() made inside a callback is delivered to that
// subscriber after the running callback returns; other subscribers get it at once. When set() is called from
// several threads, each value reaches each subscriber in the order it was stored, possibly on another
// setter's thread; with a single writer (the usual case) every callback runs synchronously inside set() on
// that thread.
namespace orvanta {

template <typename T>
class Published final {
 public:
  Published() requires std::default_initializable<T>
      : core_(std::make_shared<Core>(std::make_shared<const T>())) {}
  explicit Published(T initial)
      : core_(std::make_shared<Core>(std::make_shared<const T>(std::move(initial)))) {}

  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  T get() const { return *snapshot(); }

  std::shared_ptr<const T> snapshot() const {
    std::lock_guard<std::mutex> guard(core_->lock);
    return core_->current;
  }

  void set(T value) { core_->set(std::make_shared<const T>(std::move(value))); }

  // Every subscription starts with the then current value. The publisher keeps the shared state (not the
  // owner of this Published) alive.
  Publisher<T> publisher() const {
    std::shared_ptr<Core> core = core_;
    return Publisher<T>(
        [core](typename Publisher<T>::Callback callback) { return core->subscribe(std::move(callback)); });
  }

 private:
  struct Subscriber {
    explicit Subscriber(typename Publisher<T>::Callback callback) : callback(std::move(callback)) {}
    std::mutex lock;
    std::deque<std::shared_ptr<const T>> pending;  // guarded by lock
    bool delivering = false;                       // guarded by lock
    bool cancelled = false;                        // guarded by lock
    const typename Publisher<T>::Callback callback;
  };

  struct Core : std::enable_shared_from_this<Core> {
    explicit Core(std::shared_ptr<const T> initial) : current(std::move(initial)) {}

    void set(std::shared_ptr<const T> value) {
      std::vector<std::shared_ptr<Subscriber>> targets;
      std::shared_ptr<const T> previous;
      {
        std::lock_guard<std::mutex> guard(lock);
        previous = std::exchange(current, value);
        targets = subscribers;
        for (auto& subscriber : targets) {
          std::lock_guard<std::mutex> subscriberGuard(subscriber->lock);
          if (!subscriber->cancelled)
            subscriber->pending.push_back(value);
        }
      }
      for (auto& subscriber : targets)
        drain(subscriber);
      // `previous` is released here, outside every lock.
    }

    Cancellable subscribe(typename Publisher<T>::Callback callback) {
      auto subscriber = std::make_shared<Subscriber>(std::move(callback));
      {
        std::lock_guard<std::mutex> guard(lock);
        subscriber->pending.push_back(current);
        subscribers.push_back(subscriber);
      }
      drain(subscriber);
      std::weak_ptr<Core> weakCore = this->shared_from_this();
      std::weak_ptr<Subscriber> weakSubscriber = subscriber;
      return Cancellable([weakCore, weakSubscriber] {
        auto target = weakSubscriber.lock();
        if (!target)
          return;
        std::deque<std::shared_ptr<const T>> dropped;
        {
          std::lock_guard<std::mutex> subscriberGuard(target->lock);
          target->cancelled = true;
          dropped.swap(target->pending);
        }
        if (auto core = weakCore.lock()) {
          std::lock_guard<std::mutex> guard(core->lock);
          std::erase(core->subscribers, target);
        }
      });
    }

    // Delivers the subscriber's pending values unless another call is already doing so; that call (possibly
    // further up this thread's stack) picks up what was appended meanwhile.
    static void drain(const std::shared_ptr<Subscriber>& subscriber) {
      std::unique_lock<std::mutex> guard(subscriber->lock);
      if (subscriber->delivering)
        return;
      subscriber->delivering = true;
      while (!subscriber->cancelled && !subscriber->pending.empty()) {
        std::shared_ptr<const T> value = std::move(subscriber->pending.front());
        subscriber->pending.pop_front();
        guard.unlock();
        subscriber->callback(*value);
        value.reset();
        guard.lock();
      }
      subscriber->delivering = false;
    }

    std::mutex lock;
    std::shared_ptr<const T> current;                      // guarded by lock
    std::vector<std::shared_ptr<Subscriber>> subscribers;  // guarded by lock
  };

  std::shared_ptr<Core> core_;
};

}  // namespace orvanta
