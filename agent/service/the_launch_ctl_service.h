#pragma once

#include <string>

#include "client/framework/services/service_base.h"

namespace tarsel {

// Splits the service manager's listing into lines and key-value pairs.
struct LaunchCtlParser {
  std::string lineSeparator = "\n";
  std::string keyValueSeparator = "=";
};

// Hands the agent over to its user service unit. Until that hand-over exists it always finds nothing to do.
class TheLaunchCtlService final : public orvanta::ServiceBase {
 public:
  enum class RelaunchResult { nothingToDo, unitMissing, reloadFailed };

  explicit TheLaunchCtlService(LaunchCtlParser parser = {}) : parser_(std::move(parser)) {}

  RelaunchResult relaunchAsService() { return RelaunchResult::nothingToDo; }
  const LaunchCtlParser& parser() const { return parser_; }

 private:
  LaunchCtlParser parser_;
};

}  // namespace tarsel
