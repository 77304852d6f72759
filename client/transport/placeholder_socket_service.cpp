#include "client/transport/placeholder_socket_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderSocketService::PlaceholderSocketService() {
  Logging::shared().logger().warning("Socket Service",
                                     "The session socket is not built yet: no session can connect.");
}

}  // namespace orvanta
