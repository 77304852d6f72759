#include "client/transport/placeholder_communication_service.h"

#include "client/logging/logging.h"

namespace orvanta {

std::shared_ptr<Channel> PlaceholderCommunicationService::channel(std::string_view) const {
  return nullptr;
}

void PlaceholderCommunicationService::initialize() {
  Logging::shared().logger().warning("Communication Service",
                                     "The session channels are not built yet: no channel was created.");
}

}  // namespace orvanta
