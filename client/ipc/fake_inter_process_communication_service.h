#pragma once

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "client/ipc/inter_process_communication_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Records posts and keeps the callbacks, so a test can play the other process with `deliver`.
class FakeInterProcessCommunicationService final : public ServiceBase,
                                                   public InterProcessCommunicationService {
 public:
  void post(InterProcessMessageName name, InterProcessPayload data) override {
    std::lock_guard lock(mutex_);
    posts_.emplace_back(name, std::move(data));
  }

  void subscribe(InterProcessMessageName name, InterProcessCallback callback) override {
    std::lock_guard lock(mutex_);
    callbacks_[name] = std::move(callback);
  }

  void unsubscribe(InterProcessMessageName name) override {
    std::lock_guard lock(mutex_);
    callbacks_.erase(name);
  }

  // Calls the callback of that name on the caller's thread; false when there is none.
  bool deliver(InterProcessMessageName name, const InterProcessPayload& data = {}) {
    InterProcessCallback callback;
    {
      std::lock_guard lock(mutex_);
      auto found = callbacks_.find(name);
      if (found == callbacks_.end())
        return false;
      callback = found->second;
    }
    callback(data);
    return true;
  }

  std::vector<std::pair<InterProcessMessageName, InterProcessPayload>> posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  mutable std::mutex mutex_;
  std::map<InterProcessMessageName, InterProcessCallback> callbacks_;
  std::vector<std::pair<InterProcessMessageName, InterProcessPayload>> posts_;
};

}  // namespace orvanta
