#pragma once

#include <mutex>
#include <utility>

namespace orvanta {

// One value under its own lock. A read copies the value out and a write replaces it, each as one locked step;
// there is deliberately no read-modify-write, so the lock is never held while the caller works with the value
// (a slot's lock can therefore never be part of a lock cycle).
template <typename T>
class Synchronized final {
 public:
  Synchronized() = default;
  explicit Synchronized(T value) : value_(std::move(value)) {}

  Synchronized(const Synchronized&) = delete;
  Synchronized& operator=(const Synchronized&) = delete;

  T get() const {
    std::lock_guard<std::mutex> guard(lock_);
    return value_;
  }

  void set(T value) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      std::swap(value_, value);
    }
    // `value` now holds the old value and is released here, outside the lock: a destructor that reads the
    // slot again must not deadlock.
  }

 private:
  mutable std::mutex lock_;
  T value_{};
};

}  // namespace orvanta
