#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/active_stream_channel.h"
#include "client/transport/channels/stream_settings_delegate.h"

namespace orvanta {

// Stream settings: the screen stream's parameters, thumbnails and the WebRTC eligibility.
class StreamSettingsChannel final : public ActiveStreamChannel {
 public:
  static constexpr std::string_view className = "StreamSettingsChannel";

  explicit StreamSettingsChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<StreamSettingsDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<StreamSettingsDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<StreamSettingsDelegate>> delegate_;
};

}  // namespace orvanta
