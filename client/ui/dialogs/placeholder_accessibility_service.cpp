#include "client/ui/dialogs/placeholder_accessibility_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderAccessibilityService::PlaceholderAccessibilityService() {
  Logging::shared().logger().warning("Accessibility Service",
                                     "User notifications are not built yet: none will be shown.");
}

}  // namespace orvanta
