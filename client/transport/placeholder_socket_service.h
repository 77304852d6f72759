#pragma once

#include "client/framework/services/service_base.h"
#include "client/transport/socket_service.h"

namespace orvanta {

// Stands in the transport slot until the session socket is built: it connects nothing and says so. Its
// lifetime steps are the default ones (they only log).
class PlaceholderSocketService final : public ServiceBase, public SocketService, public ServiceLifetime {
 public:
  PlaceholderSocketService();
};

}  // namespace orvanta
