#include "client/backend/placeholder_backend_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderBackendService::PlaceholderBackendService() {
  Logging::shared().logger().warning(
      "Backend Service", "The back-end client is not built yet: session codes cannot be resolved.");
}

}  // namespace orvanta
