#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/scheduler.h"
#include "client/framework/services/controller_service.h"

namespace tarsel {

class AwakeNetworkManager;
class TarselSupportSession;

// Builds the agent's two loops, in order: the agent loop (over the registry's socket, storage, REST,
// inter-process and password services) and the toast loop (whose delayed dismissals run on `scheduler`).
// Gives the agent loop's callbacks to the keep-awake manager and starts its observing. Logs "create core
// controllers()" under "TarselControllerFactory".
class TheControllerFactory final : public orvanta::ControllerFactory {
 public:
  struct Options {
    std::shared_ptr<orvanta::Scheduler> scheduler;
    std::shared_ptr<AwakeNetworkManager> awakeManager;
    std::shared_ptr<TarselSupportSession> supportSession;
    std::function<void(const std::string&)> setUpdaterGroupId;
  };

  explicit TheControllerFactory(std::shared_ptr<orvanta::Scheduler> scheduler = nullptr);
  explicit TheControllerFactory(Options options);

  std::vector<std::shared_ptr<orvanta::ControllerBase>> createCoreControllers(
      const std::shared_ptr<orvanta::Services>& services) override;

 private:
  Options options_;
};

}  // namespace tarsel
