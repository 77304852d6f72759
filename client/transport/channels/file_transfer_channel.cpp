#include "client/transport/channels/file_transfer_channel.h"

#include <optional>
#include <utility>

#include "client/filetransfer/events/server_file_list.h"
#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kFileTransferChannelComponent = "File Channel";

ApplicationLogger& fileTransferChannelLogger() {
  return Logging::shared().logger();
}

std::string textOf(const std::vector<nlohmann::json>& entries) {
  return nlohmann::json(entries).dump();
}

}  // namespace

FileTransferChannel::FileTransferChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::FileTransfer, std::move(services)) {}

void FileTransferChannel::childSubscribeHandler(const Json& data) {
  fileTransferChannelLogger().debug(kFileTransferChannelComponent, "childSubscribeHandler: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  auto shared = data[1].find("sharedData");
  if (shared == data[1].end() || !shared->is_object())
    return;
  handleSharedData(*shared);
}

void FileTransferChannel::pubEventHandler(const Json& data, const Ack&) {
  fileTransferChannelLogger().debug(kFileTransferChannelComponent, "Data from file transfer: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  insertServerFileList(ServerFileList::ordered(data[1]));
}

void FileTransferChannel::handleSharedData(const Json& sharedData) {
  auto entries = ServerFileList::ordered(sharedData);
  if (auto delegate = fileTransferDelegate())
    delegate->clearServerFileList();
  initiateServerFileList(entries);
}

void FileTransferChannel::initiateServerFileList(const std::vector<nlohmann::json>& entries) {
  fileTransferChannelLogger().debug(kFileTransferChannelComponent,
                                    "initiateServerFileList from file transfer: " + textOf(entries));
  auto items = ServerFileList::decode(entries);
  if (!items)
    return;
  if (auto delegate = fileTransferDelegate())
    delegate->initiateServerFileList(*items);
}

void FileTransferChannel::insertServerFileList(const std::vector<nlohmann::json>& entries) {
  fileTransferChannelLogger().debug(kFileTransferChannelComponent,
                                    "insertServerFileList from file transfer: " + textOf(entries));
  auto items = ServerFileList::decode(entries);
  if (!items)
    return;
  if (auto delegate = fileTransferDelegate())
    delegate->insertServerFileList(*items);
}

}  // namespace orvanta
