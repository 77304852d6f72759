#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_grants_channel_delegate.h"

namespace orvanta {

// Granted privileges.
class PermissionGrantsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "PermissionGrantsChannel";

  explicit PermissionGrantsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<PermissionGrantsChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<PermissionGrantsChannelDelegate> delegate) {
    delegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::weak_ptr<PermissionGrantsChannelDelegate>> delegate_;
};

}  // namespace orvanta
