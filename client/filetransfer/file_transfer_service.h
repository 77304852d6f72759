#pragma once

#include "client/framework/services/service_base.h"

namespace orvanta {

// Received files, their transfer tasks and deletion watchers.
class FileTransferService : public virtual Service {};

}  // namespace orvanta
