#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_request_delegate.h"

namespace orvanta {

// Technicians' requests for privileges.
class PermissionRequestsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "PermissionRequestsChannel";

  explicit PermissionRequestsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<PermissionRequestDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<PermissionRequestDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<PermissionRequestDelegate>> delegate_;
};

}  // namespace orvanta
