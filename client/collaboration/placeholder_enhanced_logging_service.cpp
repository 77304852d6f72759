#include "client/collaboration/placeholder_enhanced_logging_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderEnhancedLoggingService::PlaceholderEnhancedLoggingService() {
  Logging::shared().logger().warning(
      "Enhanced Logging Service",
      "The activity-recorder link is not built yet: no activity will be recorded.");
}

void PlaceholderEnhancedLoggingService::logRemoteCommand(const std::string& cli,
                                                         const std::string& role,
                                                         const std::string& command,
                                                         const std::string& details) {
  Logging::shared().logger().info("Enhanced Logging Service",
                                  "Remote command not recorded (no activity recorder): " + command + " (" +
                                      details + "; cli \"" + cli + "\", role \"" + role + "\")");
}

}  // namespace orvanta
