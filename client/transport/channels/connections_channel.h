#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/connection_channel_delegate.h"

namespace orvanta {

// Each connection's ping time.
class ConnectionsChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ConnectionsChannel";

  explicit ConnectionsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ConnectionChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<ConnectionChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<ConnectionChannelDelegate>> delegate_;
};

}  // namespace orvanta
