#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "client/framework/services/service_base.h"
#include "client/transport/channels/communication_service.h"
#include "client/transport/socket_event_delegate.h"

namespace orvanta {

// Owns the 23 channel objects of the session connection, which live as long as the process and serve every
// session in turn. Each join of the connection makes the transport loop call `subscribeChannels`, which
// replaces every handler of the Socket.IO client (so routing handlers never pile up), routes ten server events
// to the channels by wire name and subscribes each channel.
//
// `initialize` and `dispose` run on the registry's thread; `subscribeChannels` on the transport loop's
// thread, posting its work to the socket queue, where routing and the channel handlers run.
class TheCommunicationService final : public ServiceBase,
                                      public CommunicationService,
                                      public SocketEventDelegate,
                                      public ServiceLifetime,
                                      public std::enable_shared_from_this<TheCommunicationService> {
 public:
  std::vector<std::shared_ptr<Channel>> channels() const override;
  void subscribeChannels() override;

  // Builds the channels in their fixed order, each bound to the registry.
  void createChannels();

  void initialize() override;
  // Drops the channels; nothing is sent and no handler is removed.
  void dispose() override;

 private:
  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Channel>> channels_;
};

}  // namespace orvanta
