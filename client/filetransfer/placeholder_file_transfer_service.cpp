#include "client/filetransfer/placeholder_file_transfer_service.h"

#include "client/logging/logging.h"

namespace orvanta {

PlaceholderFileTransferService::PlaceholderFileTransferService() {
  Logging::shared().logger().warning("File Transfer Service",
                                     "File transfer is not built yet: no file can be sent or received.");
}

}  // namespace orvanta
