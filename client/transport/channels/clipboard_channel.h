#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/clipboard_channel_delegate.h"

namespace orvanta {

// Clipboard synchronisation towards the technician: the service's switch ("syncEnabled" at subscription, the
// "value" of a "pub") goes to the delegate, and the user's copied texts leave as "contents".
//
// Thread: the handlers run on the socket queue; `syncClipboard` may be called from any thread.
class ClipboardChannel final : public Channel {
 public:
  static constexpr std::string_view className = "ClipboardChannel";

  explicit ClipboardChannel(std::weak_ptr<ServiceProvider> services);

  // Held weakly; null while unset or gone.
  std::shared_ptr<ClipboardChannelDelegate> delegate() const { return delegate_.get().lock(); }
  void setDelegate(std::weak_ptr<ClipboardChannelDelegate> delegate) { delegate_.set(std::move(delegate)); }

  // Publishes the text, whole, under "contents"; the acknowledgement is not looked at.
  void syncClipboard(const std::string& text);

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;

 private:
  Synchronized<std::weak_ptr<ClipboardChannelDelegate>> delegate_;
};

}  // namespace orvanta
