#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/laser_pointer_channel_delegate.h"

namespace orvanta {

// The technician's laser pointer.
class LaserPointerChannel final : public Channel {
 public:
  static constexpr std::string_view className = "LaserPointerChannel";

  explicit LaserPointerChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<LaserPointerChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<LaserPointerChannelDelegate> delegate) {
    delegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::weak_ptr<LaserPointerChannelDelegate>> delegate_;
};

}  // namespace orvanta
