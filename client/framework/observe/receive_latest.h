#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "base/executor.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"

namespace orvanta {

// Like `publisher.receiveOn(executor)`, but only the newest value waits for the executor: a value published
// while an earlier one still waits replaces it, and at most one task per subscription is ever queued. For
// receivers that only need the current state (views), so that a peer publishing faster than the receiver
// applies values cannot pile copies up in the executor's queue. The receiver still gets the last value of
// every burst, after the values it already got.
template <typename T>
Publisher<T> receiveLatestOn(const Publisher<T>& publisher, Executor executor) {
  return Publisher<T>([publisher, executor = std::move(executor)](typename Publisher<T>::Callback down) {
    if (!executor)
      return Cancellable();
    struct Mailbox {
      std::mutex lock;
      std::optional<T> pending;  // guarded by lock
      bool queued = false;       // guarded by lock: a delivery task is in the executor
      std::atomic<bool> cancelled{false};
      typename Publisher<T>::Callback target;
    };
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->target = std::move(down);
    Cancellable inner = publisher.sink([executor, mailbox](const T& value) {
      {
        std::lock_guard guard(mailbox->lock);
        mailbox->pending = value;
        if (mailbox->queued)
          return;
        mailbox->queued = true;
      }
      executor([mailbox] {
        std::optional<T> latest;
        {
          std::lock_guard guard(mailbox->lock);
          latest = std::move(mailbox->pending);
          mailbox->pending.reset();
          mailbox->queued = false;
        }
        if (latest && !mailbox->cancelled.load(std::memory_order_acquire))
          mailbox->target(*latest);
      });
    });
    auto innerHolder = std::make_shared<Cancellable>(std::move(inner));
    return Cancellable([mailbox, innerHolder] {
      mailbox->cancelled.store(true, std::memory_order_release);
      innerHolder->cancel();
    });
  });
}

}  // namespace orvanta
