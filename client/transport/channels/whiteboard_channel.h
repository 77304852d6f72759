#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/permission_reading.h"
#include "client/transport/channels/whiteboard_channel_delegate.h"
#include "client/transport/channels/whiteboard_shape_message.h"

namespace orvanta {

// The technicians' drawings on the user's screen: each published entry is one shape, each removed entry takes
// one away. Shapes are drawn only while an annotation (laser-pointer) grant is among the session's approved
// requests, as the laser pointer is. Nothing is sent back. The delegate is called directly on the socket queue.
class WhiteboardChannel final : public Channel {
 public:
  static constexpr std::string_view className = "WhiteboardChannel";
  static constexpr const char* kLogComponent = "Whiteboard Channel";

  explicit WhiteboardChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<WhiteboardChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<WhiteboardChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

  void pubEventHandler(const Json& data, const Ack& ack) override;
  void removedEventHandler(const Json& data, const Ack& ack) override;

 private:
  Synchronized<std::weak_ptr<WhiteboardChannelDelegate>> delegate_;
  permission_reading::RefusalNotice refusals_;
};

}  // namespace orvanta
