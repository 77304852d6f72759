#pragma once

#include "client/backend/backend_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in for the back-end client until it is built: it resolves no session code and says so.
class PlaceholderBackendService final : public ServiceBase, public BackendService {
 public:
  PlaceholderBackendService();
};

}  // namespace orvanta
