#pragma once

#include <map>
#include <mutex>

#include "recorder/service/system_events.h"

namespace kestrix {

// System events that a test sends by hand; handlers run on the calling thread.
class FakeSystemEvents final : public SystemEvents, public std::enable_shared_from_this<FakeSystemEvents> {
 public:
  std::unique_ptr<SystemEventsSubscription> subscribe(Handler handler) override {
    std::lock_guard lock(mutex_);
    auto id = nextId_++;
    handlers_[id] = std::move(handler);
    return std::make_unique<Subscription>(weak_from_this(), id);
  }

  void post(const SystemEvent& event) {
    std::map<int, Handler> handlers;
    {
      std::lock_guard lock(mutex_);
      handlers = handlers_;
    }
    for (auto& [id, handler] : handlers)
      handler(event);
  }

  void activate(const platform::RunningApplication& application) {
    post({SystemEvent::Kind::applicationActivated, application});
  }

  std::size_t subscribers() {
    std::lock_guard lock(mutex_);
    return handlers_.size();
  }

 private:
  class Subscription final : public SystemEventsSubscription {
   public:
    Subscription(std::weak_ptr<FakeSystemEvents> owner, int id) : owner_(std::move(owner)), id_(id) {}
    ~Subscription() override {
      if (auto owner = owner_.lock()) {
        std::lock_guard lock(owner->mutex_);
        owner->handlers_.erase(id_);
      }
    }

   private:
    std::weak_ptr<FakeSystemEvents> owner_;
    int id_;
  };

  std::mutex mutex_;
  int nextId_ = 1;
  std::map<int, Handler> handlers_;
};

}  // namespace kestrix
