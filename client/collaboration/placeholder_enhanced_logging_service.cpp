#include "client/collaboration/placeholder_enhanced_logging_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderEnhancedLoggingService::PlaceholderEnhancedLoggingService() {
  Logging::shared().logger().warning(
      "Enhanced Logging Service",
      "The activity-recorder link is not built yet: no activity will be recorded.");
}

}  // namespace orvanta
