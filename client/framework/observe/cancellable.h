#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A Cancellable ends one subscription. It is move-only and cancels when destroyed, so a subscription lives
// exactly as long as its handle:
//
//   Cancellable subscription = publisher.sink([](const Model& m) { ... });
//   subscription.cancel();            // or let it go out of scope
//
//   CancellableSet subscriptions;     // a member of the subscriber; cancels everything when destroyed
//   publisher.sink(...).store(subscriptions);
//
// cancel() is idempotent and may be called on any thread, also from inside the subscription's own callback
// (one thread at a time per handle, like any object). After it returns no new delivery starts; a delivery
// already running on another thread may still be finishing.
namespace orvanta {

class CancellableSet;

class Cancellable final {
 public:
  Cancellable() = default;
  explicit Cancellable(std::function<void()> onCancel)
      : state_(std::make_shared<State>(std::move(onCancel))) {}
  ~Cancellable() { cancel(); }

  Cancellable(Cancellable&& other) noexcept : state_(std::move(other.state_)) {}
  Cancellable& operator=(Cancellable&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Cancellable(const Cancellable&) = delete;
  Cancellable& operator=(const Cancellable&) = delete;

  void cancel() {
    if (auto state = std::move(state_))
      state->cancel();
  }

  // True once cancel() ran (or for an empty handle).
  bool isCancelled() const { return !state_ || state_->cancelled.load(std::memory_order_acquire); }

  // Moves the handle into the set, which keeps the subscription alive until the set is cleared or destroyed.
  void store(CancellableSet& set) &&;

 private:
  struct State {
    explicit State(std::function<void()> onCancel) : onCancel(std::move(onCancel)) {}
    void cancel() {
      if (cancelled.exchange(true, std::memory_order_acq_rel))
        return;
      auto action = std::move(onCancel);
      if (action)
        action();
    }
    std::atomic<bool> cancelled{false};
    std::function<void()> onCancel;
  };

  std::shared_ptr<State> state_;
};

// A bag of subscriptions owned by one subscriber. Thread-safe; clear() and the destructor cancel outside the
// set's lock, so a callback may add to or clear the set that holds its own subscription.
class CancellableSet final {
 public:
  CancellableSet() = default;
  ~CancellableSet() { clear(); }
  CancellableSet(const CancellableSet&) = delete;
  CancellableSet& operator=(const CancellableSet&) = delete;

  void insert(Cancellable cancellable) {
    std::lock_guard<std::mutex> guard(lock_);
    items_.push_back(std::move(cancellable));
  }

  void clear() {
    std::vector<Cancellable> items;
    {
      std::lock_guard<std::mutex> guard(lock_);
      items.swap(items_);
    }
    // Destroying the handles cancels them, here outside the lock.
  }

  std::size_t size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return items_.size();
  }

 private:
  mutable std::mutex lock_;
  std::vector<Cancellable> items_;
};

inline void Cancellable::store(CancellableSet& set) && {
  set.insert(std::move(*this));
}

}  // namespace orvanta
