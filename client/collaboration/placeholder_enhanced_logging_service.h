#pragma once

#include "client/collaboration/enhanced_logging_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderEnhancedLoggingService final : public ServiceBase, public EnhancedLoggingService {
 public:
  PlaceholderEnhancedLoggingService();

  // Logs the command and its details at info: there is no recorder to hand them to.
  void logRemoteCommand(const std::string& cli,
                        const std::string& role,
                        const std::string& command,
                        const std::string& details) override;
};

}  // namespace orvanta
