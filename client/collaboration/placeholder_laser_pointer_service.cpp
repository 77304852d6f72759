#include "client/collaboration/placeholder_laser_pointer_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderLaserPointerService::PlaceholderLaserPointerService() {
  Logging::shared().logger().warning("Laser Pointer Service",
                                     "The laser pointer is not built yet: nothing will be drawn.");
}

}  // namespace orvanta
