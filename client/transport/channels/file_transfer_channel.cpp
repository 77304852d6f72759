#include "client/transport/channels/file_transfer_channel.h"

#include <utility>

namespace orvanta {

FileTransferChannel::FileTransferChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::FileTransfer, std::move(services)) {}

}  // namespace orvanta
