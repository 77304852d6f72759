#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/viewers_channel_delegate.h"

namespace orvanta {

// The technicians who watch the session.
class ViewersChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ViewersChannel";

  explicit ViewersChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ViewersChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<ViewersChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<ViewersChannelDelegate>> delegate_;
};

}  // namespace orvanta
