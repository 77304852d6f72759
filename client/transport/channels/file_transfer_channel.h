#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/file_transfer_channel_delegate.h"

namespace orvanta {

// The files offered in the session.
class FileTransferChannel final : public Channel {
 public:
  static constexpr std::string_view className = "FileTransferChannel";

  explicit FileTransferChannel(std::weak_ptr<ServiceProvider> services);

  // Held strongly: the channel owns its delegate.
  std::shared_ptr<FileTransferChannelDelegate> fileTransferDelegate() const {
    return fileTransferDelegate_.get();
  }
  void setFileTransferDelegate(std::shared_ptr<FileTransferChannelDelegate> delegate) {
    fileTransferDelegate_.set(std::move(delegate));
  }

 private:
  Synchronized<std::shared_ptr<FileTransferChannelDelegate>> fileTransferDelegate_;
};

}  // namespace orvanta
