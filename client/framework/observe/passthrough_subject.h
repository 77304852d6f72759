#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"

namespace orvanta {

// Hands every value sent to the subscribers of that moment; keeps no value, so a later subscriber sees only
// later values. send() may run on any thread; callbacks run on the sending thread, never under the subject's
// lock; one at a time per subscription. A subscriber that cancels receives no delivery that starts after it.
template <typename T>
class PassthroughSubject final {
 public:
  PassthroughSubject() : core_(std::make_shared<Core>()) {}
  PassthroughSubject(const PassthroughSubject&) = delete;
  PassthroughSubject& operator=(const PassthroughSubject&) = delete;

  void send(const T& value) const {
    std::vector<std::shared_ptr<Entry>> entries;
    {
      std::lock_guard lock(core_->mutex);
      for (const auto& [id, entry] : core_->entries)
        entries.push_back(entry);
    }
    for (const auto& entry : entries) {
      std::lock_guard delivering(entry->mutex);
      if (entry->active.load(std::memory_order_acquire))
        entry->callback(value);
    }
  }

  Publisher<T> publisher() const {
    std::weak_ptr<Core> weak = core_;
    return Publisher<T>([weak](typename Publisher<T>::Callback callback) {
      auto core = weak.lock();
      if (!core)
        return Cancellable();
      auto entry = std::make_shared<Entry>();
      entry->callback = std::move(callback);
      uint64_t id = 0;
      {
        std::lock_guard lock(core->mutex);
        id = core->next++;
        core->entries.emplace(id, entry);
      }
      return Cancellable([weak, id, entry] {
        // No wait for a delivery running on another thread: it may still finish, none starts after this.
        entry->active.store(false, std::memory_order_release);
        if (auto core = weak.lock()) {
          std::lock_guard lock(core->mutex);
          core->entries.erase(id);
        }
      });
    });
  }

 private:
  struct Entry {
    std::mutex mutex;  // one delivery at a time per subscription
    std::atomic<bool> active{true};
    typename Publisher<T>::Callback callback;
  };
  struct Core {
    std::mutex mutex;
    uint64_t next = 0;
    std::map<uint64_t, std::shared_ptr<Entry>> entries;
  };
  std::shared_ptr<Core> core_;
};

}  // namespace orvanta
