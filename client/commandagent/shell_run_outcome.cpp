#include "client/commandagent/shell_run_outcome.h"

#include <cmath>

namespace orvanta {

const std::string& ShellRunOutcome::standardOutput() const {
  return std::visit([](const auto& value) -> const std::string& { return value.standardOutput; }, value_);
}

const std::string& ShellRunOutcome::standardError() const {
  return std::visit([](const auto& value) -> const std::string& { return value.standardError; }, value_);
}

std::string ShellRunOutcome::description() const {
  switch (kind()) {
    case Kind::terminated:
      return "exitCode: " + std::to_string(terminated()->exitCode);
    case Kind::failedToLaunch:
      return "error: " + std::to_string(failedToLaunch()->errorCode) +
             ", errorDescription: " + failedToLaunch()->errorDescription;
    case Kind::timedOutWaitingForExit: {
      double limit = timedOut()->timeout;
      long long seconds = std::isfinite(limit) ? static_cast<long long>(std::ceil(limit)) : 0;
      return "status: timedOutAfter" + std::to_string(seconds) + "s (command exit code not captured)";
    }
  }
  return {};
}

}  // namespace orvanta
