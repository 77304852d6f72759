#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/whiteboard_channel_delegate.h"

namespace orvanta {

// The technicians' drawings on the user's screen.
class WhiteboardChannel final : public Channel {
 public:
  static constexpr std::string_view className = "WhiteboardChannel";

  explicit WhiteboardChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<WhiteboardChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<WhiteboardChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<WhiteboardChannelDelegate>> delegate_;
};

}  // namespace orvanta
