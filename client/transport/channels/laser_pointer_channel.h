#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/laser_pointer_channel_delegate.h"
#include "client/transport/channels/permission_reading.h"

namespace orvanta {

// The technician's laser pointer: pointer moves and clicks ("mousemove", "leftmouseup") handed to the
// laser-pointer loop, only while a laser-pointer grant is among the session's approved requests. The first
// malformed or unknown item ends the handling of its message. Nothing is sent on "lp".
//
// Thread: the handlers run on the socket queue, so pointer updates keep message order.
class LaserPointerChannel final : public Channel {
 public:
  static constexpr std::string_view className = "LaserPointerChannel";

  explicit LaserPointerChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<LaserPointerChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<LaserPointerChannelDelegate> delegate) {
    delegate_.set(std::move(delegate));
  }

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;

 private:
  Synchronized<std::weak_ptr<LaserPointerChannelDelegate>> delegate_;
  permission_reading::RefusalNotice refusals_;
};

}  // namespace orvanta
