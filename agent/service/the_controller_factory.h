#pragma once

#include <memory>
#include <vector>

#include "base/scheduler.h"
#include "client/framework/services/controller_service.h"

namespace tarsel {

// Builds the agent's two loops, in order: the agent loop and the toast loop (whose delayed dismissals run on
// `scheduler`). Logs "create core controllers()" under "TarselControllerFactory".
class TheControllerFactory final : public orvanta::ControllerFactory {
 public:
  explicit TheControllerFactory(std::shared_ptr<orvanta::Scheduler> scheduler = nullptr);

  std::vector<std::shared_ptr<orvanta::ControllerBase>> createCoreControllers(
      const std::shared_ptr<orvanta::Services>& services) override;

 private:
  std::shared_ptr<orvanta::Scheduler> scheduler_;
};

}  // namespace tarsel
