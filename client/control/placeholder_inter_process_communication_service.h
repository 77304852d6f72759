#pragma once

#include "client/control/inter_process_communication_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in the registry until the real service is built; it does nothing and says so when it is created.
class PlaceholderInterProcessCommunicationService final : public ServiceBase,
                                                          public InterProcessCommunicationService {
 public:
  PlaceholderInterProcessCommunicationService();
};

}  // namespace orvanta
