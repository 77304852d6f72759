#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/clipboard_channel_delegate.h"

namespace orvanta {

// Clipboard synchronisation towards the technician.
class ClipboardChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ClipboardChannel";

  explicit ClipboardChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ClipboardChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<ClipboardChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

 private:
  Synchronized<std::weak_ptr<ClipboardChannelDelegate>> delegate_;
};

}  // namespace orvanta
