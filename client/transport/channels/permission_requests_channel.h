#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_request_delegate.h"

namespace orvanta {

// Technicians' requests for privileges: each request (found at subscription or published later) goes to the
// session loop as a `PermissionRequest`, which grants it or asks the user; a removed item withdraws the
// technician's requests. Nothing is sent on this channel.
//
// Thread: the handlers run on the socket queue and wait there while the session loop takes each event.
class PermissionRequestsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "PermissionRequestsChannel";

  explicit PermissionRequestsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<PermissionRequestDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<PermissionRequestDelegate> delegate) { delegate_.set(std::move(delegate)); }

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;
  void removedEventHandler(const Json& data, const Ack& ack) override;

 private:
  Synchronized<std::weak_ptr<PermissionRequestDelegate>> delegate_;
};

}  // namespace orvanta
