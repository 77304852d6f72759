#pragma once

#include <atomic>
#include <mutex>

#include "platform/netpath/network_path_monitor.h"

namespace platform {

// A monitor whose paths the test emits, on the test's thread.
class FakeNetworkPathMonitor final : public NetworkPathMonitor {
 public:
  bool start(PathHandler handler) override {
    std::lock_guard<std::mutex> guard(lock_);
    ++starts_;
    if (handler_)
      return true;
    handler_ = std::move(handler);
    return true;
  }
  void cancel() override {
    std::lock_guard<std::mutex> guard(lock_);
    cancelled_ = true;
    handler_ = nullptr;
  }
  bool started() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<bool>(handler_);
  }

  // Delivers `path` to the handler, if started and not cancelled.
  void emit(const NetworkPath& path) {
    PathHandler handler;
    {
      std::lock_guard<std::mutex> guard(lock_);
      handler = handler_;
    }
    if (handler)
      handler(path);
  }

  int starts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return starts_;
  }
  bool cancelled() const {
    std::lock_guard<std::mutex> guard(lock_);
    return cancelled_;
  }

  static NetworkPath satisfied(std::string interface = "eth0") {
    return NetworkPath{NetworkPathStatus::satisfied, {std::move(interface)}, false};
  }
  static NetworkPath unsatisfied() { return NetworkPath{NetworkPathStatus::unsatisfied, {}, false}; }

 private:
  mutable std::mutex lock_;
  PathHandler handler_;
  int starts_ = 0;
  bool cancelled_ = false;
};

}  // namespace platform
