#include "client/framework/controllers/placeholder_controller.h"

#include "client/logging/logging.h"

namespace orvanta {

void logFeatureNotBuilt(ControllerKind kind) {
  const std::string name(displayName(kind));
  Logging::shared().logger().warning(name, name + " is not built yet: its events change nothing.");
}

}  // namespace orvanta
