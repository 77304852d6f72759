#pragma once

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/synchronized.h"
#include "client/transport/channels/channel.h"
#include "client/transport/channels/file_transfer_channel_delegate.h"

namespace orvanta {

// The files offered in the session: the server keeps them as the channel's shared data, sends the whole map
// with the subscription answer and every later addition as a "pub" event. The channel sends nothing of its
// own; files travel over HTTP.
//
// Runs on the socket queue. The delegate (the file-transfer loop) is held weakly: once the loop is gone, the
// lists that still arrive are decoded and dropped.
class FileTransferChannel final : public Channel {
 public:
  static constexpr std::string_view className = "FileTransferChannel";

  explicit FileTransferChannel(std::weak_ptr<ServiceProvider> services);

  std::shared_ptr<FileTransferChannelDelegate> fileTransferDelegate() const {
    return fileTransferDelegate_.get().lock();
  }
  void setFileTransferDelegate(std::weak_ptr<FileTransferChannelDelegate> delegate) {
    fileTransferDelegate_.set(std::move(delegate));
  }

  void childSubscribeHandler(const Json& data) override;
  void pubEventHandler(const Json& data, const Ack& ack) override;

  // A complete list (the subscription's shared data): the loop is told to clear first.
  void handleSharedData(const Json& sharedData);
  void initiateServerFileList(const std::vector<nlohmann::json>& entries);
  void insertServerFileList(const std::vector<nlohmann::json>& entries);

 private:
  Synchronized<std::weak_ptr<FileTransferChannelDelegate>> fileTransferDelegate_;
};

}  // namespace orvanta
