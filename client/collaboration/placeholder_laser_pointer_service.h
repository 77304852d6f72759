#pragma once

#include "client/collaboration/laser_pointer_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderLaserPointerService final : public ServiceBase, public LaserPointerService {
 public:
  PlaceholderLaserPointerService();
};

}  // namespace orvanta
