#pragma once

#include "client/collaboration/enhanced_logging_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderEnhancedLoggingService final : public ServiceBase, public EnhancedLoggingService {
 public:
  PlaceholderEnhancedLoggingService();
};

}  // namespace orvanta
