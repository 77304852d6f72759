#pragma once

#include "client/filetransfer/file_transfer_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderFileTransferService final : public ServiceBase, public FileTransferService {
 public:
  PlaceholderFileTransferService();
};

}  // namespace orvanta
