#include "client/transport/channels/file_transfer_channel.h"

#include <optional>
#include <utility>

#include "client/filetransfer/events/server_file_list.h"
#include "client/logging/logging.h"

namespace orvanta {
namespace {

constexpr std::string_view kComponent = "File Channel";

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

std::string textOf(const std::vector<nlohmann::json>& entries) {
  return nlohmann::json(entries).dump();
}

}  // namespace

FileTransferChannel::FileTransferChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::FileTransfer, std::move(services)) {}

void FileTransferChannel::childSubscribeHandler(const Json& data) {
  logger().debug(kComponent, "childSubscribeHandler: " + data.dump());
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return;
  auto shared = data[1].find("sharedData");
  if (shared == data[1].end() || !shared->is_object())
    return;
  handleSharedData(*shared);
}

void FileTransferChannel::pubEventHandler(const Json& data, const Ack&) {
  logger().debug(kComponent, "Data from file transfer: " + data.dump());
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
  logger().debug(kComponent, "initiateServerFileList from file transfer: " + textOf(entries));
  auto items = ServerFileList::decode(entries);
  if (!items)
    return;
  if (auto delegate = fileTransferDelegate())
    delegate->initiateServerFileList(*items);
}

void FileTransferChannel::insertServerFileList(const std::vector<nlohmann::json>& entries) {
  logger().debug(kComponent, "insertServerFileList from file transfer: " + textOf(entries));
  auto items = ServerFileList::decode(entries);
  if (!items)
    return;
  if (auto delegate = fileTransferDelegate())
    delegate->insertServerFileList(*items);
}

}  // namespace orvanta
