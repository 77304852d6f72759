#pragma once

#include <memory>
#include <vector>

#include "client/framework/services/controller_service.h"

namespace orvanta {

// Builds the client's sixteen feature controllers, always the same ones in the same order, each wired to the
// registry's services. The order is the order of registration and start, and the reverse of the order of
// stop: file transfer, streaming, transport, remote control, laser pointer, whiteboard, session, chat info,
// chat, client, notifications, state, application, enhanced logging, diagnostic agent, metrics.
class TheControllerFactory final : public ControllerFactory {
 public:
  std::vector<std::shared_ptr<ControllerBase>> createCoreControllers(
      const std::shared_ptr<Services>& services) override;
};

}  // namespace orvanta
