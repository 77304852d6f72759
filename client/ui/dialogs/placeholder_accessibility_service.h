#pragma once

#include "client/framework/services/service_base.h"
#include "client/ui/dialogs/accessibility_service.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderAccessibilityService final : public ServiceBase,
                                              public AccessibilityService,
                                              public ServiceLifetime {
 public:
  PlaceholderAccessibilityService();
};

}  // namespace orvanta
