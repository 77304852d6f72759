#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/remote_control_channel_delegate.h"

namespace orvanta {

// The technician's remote input: pointer, keys, text, paste, shell and restart commands.
class RemoteControlChannel final : public Channel {
 public:
  static constexpr std::string_view className = "RemoteControlChannel";

  explicit RemoteControlChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<RemoteControlChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<RemoteControlChannelDelegate> delegate) {
    delegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::weak_ptr<RemoteControlChannelDelegate>> delegate_;
};

}  // namespace orvanta
