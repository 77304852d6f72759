#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/state_channel_delegate.h"

namespace orvanta {

// The session's shared state: focus on chat, paused or broadcasting, remote-control interrupt, host bandwidth.
class StateChannel final : public Channel {
 public:
  static constexpr std::string_view className = "StateChannel";

  explicit StateChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<StateChannelDelegate> stateDelegate() const { return stateDelegate_.get().lock(); }
  void setStateDelegate(std::weak_ptr<StateChannelDelegate> delegate) {
    stateDelegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::weak_ptr<StateChannelDelegate>> stateDelegate_;
};

}  // namespace orvanta
