#include "client/control/placeholder_inter_process_communication_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderInterProcessCommunicationService::PlaceholderInterProcessCommunicationService() {
  Logging::shared().logger().warning(
      "IPC Service", "Messages with the agent are not built yet: none will be sent or received.");
}

}  // namespace orvanta
