#pragma once

#include "client/framework/services/service_base.h"
#include "client/media/media_service.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderMediaService final : public ServiceBase, public MediaService, public ServiceLifetime {
 public:
  PlaceholderMediaService();
};

}  // namespace orvanta
