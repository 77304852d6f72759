#include "client/transport/channels/clipboard_channel.h"

#include <utility>

namespace orvanta {

ClipboardChannel::ClipboardChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Clipboard, std::move(services)) {}

}  // namespace orvanta
