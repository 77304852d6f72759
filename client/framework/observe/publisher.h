#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "base/executor.h"
#include "client/framework/observe/cancellable.h"

// A Publisher<T> is a recipe for a subscription to a stream of T values; it never fails and never completes.
// It is cheap to copy. Publishers come from Published<T>::publisher() (current value first, then every new
// one) and are shaped with operators that each return a new publisher:
//
//   Cancellable c = controller->modelPublisher()
//                       .map([](const SessionModel& m) { return m.state; })
//                       .removeDuplicates()
//                       .dropFirst()
//                       .receiveOn(mainThreadExecutor)
//                       .sink([](const SessionState& s) { ... });
//
// Callbacks run on the thread that delivers (the publishing thread, or the executor given to receiveOn), one
// at a time per subscription, never under a lock of the publisher. Keep the Cancellable: dropping it ends the
// subscription.
namespace orvanta {

template <typename T>
class Publisher final {
 public:
  using Output = T;
  using Callback = std::function<void(const T&)>;
  using SubscribeFunction = std::function<Cancellable(Callback)>;

  // A publisher that never delivers anything.
  Publisher() = default;
  explicit Publisher(SubscribeFunction subscribe) : subscribe_(std::move(subscribe)) {}

  // Starts a subscription; values may arrive before sink() returns (the current value of a Published does).
  Cancellable sink(Callback callback) const {
    if (!subscribe_ || !callback)
      return Cancellable();
    return subscribe_(std::move(callback));
  }

  template <typename F>
  auto map(F transform) const {
    using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
    auto upstream = subscribe_;
    return Publisher<U>([upstream, transform = std::move(transform)](typename Publisher<U>::Callback down) {
      if (!upstream)
        return Cancellable();
      return upstream(
          [transform, down = std::move(down)](const T& value) mutable { down(transform(value)); });
    });
  }

  // Drops a value equal to the one delivered just before it on the same subscription.
  Publisher removeDuplicates() const requires std::equality_comparable<T> {
    auto upstream = subscribe_;
    return Publisher([upstream](Callback down) {
      if (!upstream)
        return Cancellable();
      return upstream([last = std::optional<T>(), down = std::move(down)](const T& value) mutable {
        if (last && *last == value)
          return;
        last = value;
        down(value);
      });
    });
  }

  // Skips the first `count` values of each subscription (dropFirst() skips the current value of a Published).
  Publisher dropFirst(std::size_t count = 1) const {
    auto upstream = subscribe_;
    return Publisher([upstream, count](Callback down) {
      if (!upstream)
        return Cancellable();
      return upstream([remaining = count, down = std::move(down)](const T& value) mutable {
        if (remaining > 0) {
          --remaining;
          return;
        }
        down(value);
      });
    });
  }

  // Delivers each value through the executor, in the order received when the executor is serial. Values still
  // waiting in the executor when the subscription is cancelled are not delivered.
  Publisher receiveOn(Executor executor) const {
    auto upstream = subscribe_;
    return Publisher([upstream, executor = std::move(executor)](Callback down) {
      if (!upstream || !executor)
        return Cancellable();
      auto cancelled = std::make_shared<std::atomic<bool>>(false);
      auto target = std::make_shared<Callback>(std::move(down));
      Cancellable inner = upstream([executor, cancelled, target](const T& value) {
        executor([cancelled, target, value] {
          if (!cancelled->load(std::memory_order_acquire))
            (*target)(value);
        });
      });
      auto innerHolder = std::make_shared<Cancellable>(std::move(inner));
      return Cancellable([cancelled, innerHolder] {
        cancelled->store(true, std::memory_order_release);
        innerHolder->cancel();
      });
    });
  }

 private:
  SubscribeFunction subscribe_;
};

}  // namespace orvanta
