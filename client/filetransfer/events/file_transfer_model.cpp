#include "client/filetransfer/events/file_transfer_model.h"

#include <algorithm>

namespace orvanta {

bool FileTransferModel::operator==(const FileTransferModel& other) const {
  return std::equal(files.begin(), files.end(), other.files.begin(), other.files.end(),
                    [](const FileItem& a, const FileItem& b) { return a.sameRecord(b); });
}

std::size_t FileTransferModel::roomForServerFiles() const {
  return kMaximumServerFiles - std::min(files.size(), kMaximumServerFiles);
}

std::size_t FileTransferModel::roomForOffers() const {
  const auto waiting =
      static_cast<std::size_t>(std::count_if(files.begin(), files.end(), [](const FileItem& file) {
        return file.type == FileItem::FileType::download &&
               file.status.kind == FileItemStatus::Kind::requestDownload;
      }));
  return kMaximumWaitingOffers - std::min(waiting, kMaximumWaitingOffers);
}

std::vector<FileItem> FileTransferModel::pendingUploads(const std::vector<FileItem>& files) {
  std::vector<FileItem> result;
  for (const auto& file : files) {
    if (file.type == FileItem::FileType::upload && file.status.kind != FileItemStatus::Kind::done)
      result.push_back(file);
  }
  return result;
}

std::vector<FileItem> FileTransferModel::pendingDownloadRequests(const std::vector<FileItem>& files) {
  std::vector<FileItem> result;
  for (const auto& file : files) {
    if (file.type == FileItem::FileType::download &&
        file.status.kind == FileItemStatus::Kind::requestDownload)
      result.push_back(file);
  }
  return result;
}

std::vector<FileItem> FileTransferModel::removingMatches(std::vector<FileItem> list,
                                                         const std::vector<FileItem>& given) {
  for (const auto& file : given) {
    const auto key = file.matchKey();
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const FileItem& entry) { return entry.matchKey() == key; });
    if (found != list.end())
      list.erase(found);
  }
  return list;
}

}  // namespace orvanta
