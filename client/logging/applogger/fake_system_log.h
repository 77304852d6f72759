#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/logging/applogger/system_log.h"

namespace orvanta {

// A system log for tests: remembers every handle made and every record written.
class FakeSystemLog final : public SystemLog {
 public:
  struct Record {
    std::string subsystem;
    std::string category;
    SystemLogType type;
    std::string text;
  };

  std::shared_ptr<SystemLogHandle> handle(std::string subsystem, std::string category) override {
    std::lock_guard lock(state_->mutex);
    state_->handles.push_back({subsystem, category});
    return std::make_shared<Handle>(state_, std::move(subsystem), std::move(category));
  }

  std::vector<std::pair<std::string, std::string>> handles() const {
    std::lock_guard lock(state_->mutex);
    return state_->handles;
  }

  std::vector<Record> records() const {
    std::lock_guard lock(state_->mutex);
    return state_->records;
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> handles;
    std::vector<Record> records;
  };

  class Handle final : public SystemLogHandle {
   public:
    Handle(std::shared_ptr<State> state, std::string subsystem, std::string category)
        : state_(std::move(state)), subsystem_(std::move(subsystem)), category_(std::move(category)) {}
    void write(SystemLogType type, std::string_view text) override {
      std::lock_guard lock(state_->mutex);
      state_->records.push_back({subsystem_, category_, type, std::string(text)});
    }

   private:
    std::shared_ptr<State> state_;
    std::string subsystem_;
    std::string category_;
  };

  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace orvanta
