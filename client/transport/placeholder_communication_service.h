#pragma once

#include "client/framework/services/service_base.h"
#include "client/transport/communication_service.h"

namespace orvanta {

// Stands in the communication slot until the session channels are built: it has no channel and says so when
// it is initialised.
class PlaceholderCommunicationService final : public ServiceBase,
                                              public CommunicationService,
                                              public ServiceLifetime {
 public:
  std::shared_ptr<Channel> channel(std::string_view wireName) const override;

  void initialize() override;
  void dispose() override {}
};

}  // namespace orvanta
