#include "client/filetransfer/qt/file_transfer_view_model.h"

#include <utility>

namespace orvanta {

FileTransferViewModel::FileTransferViewModel(std::shared_ptr<Services> services,
                                             std::function<void()> drawAttention,
                                             QObject* parent)
    : ViewModelWithEvents(std::move(services), parent), drawAttention_(std::move(drawAttention)) {}

std::vector<FileItem> FileTransferViewModel::visibleFiles(const FileTransferModel& model) {
  std::vector<FileItem> visible;
  for (const auto& file : model.files) {
    switch (file.status.kind) {
      case FileItemStatus::Kind::progress:
      case FileItemStatus::Kind::error:
      case FileItemStatus::Kind::ready:
      case FileItemStatus::Kind::done:
        visible.push_back(file);
        break;
      case FileItemStatus::Kind::requestDownload:
      case FileItemStatus::Kind::canceled:
        break;
    }
  }
  return visible;
}

std::vector<FileItem> FileTransferViewModel::downloadedFiles(const std::vector<FileItem>& files) {
  std::vector<FileItem> received;
  for (const auto& file : files) {
    if (file.localFilePath && file.status.kind == FileItemStatus::Kind::done &&
        file.type == FileItem::FileType::download)
      received.push_back(file);
  }
  return received;
}

std::vector<FileItem> FileTransferViewModel::downloadedFiles() const {
  return downloadedFiles(files_);
}

void FileTransferViewModel::update(const FileTransferModel& model) {
  setDataModel(model);
  auto visible = visibleFiles(model);
  const bool grew = visible.size() > files_.size();
  if (grew && drawAttention_)
    drawAttention_();
  files_ = std::move(visible);
  Q_EMIT filesChanged();
}

const FileItem* FileTransferViewModel::row(int index) const {
  if (index < 0 || index >= count())
    return nullptr;
  return &files_[static_cast<std::size_t>(index)];
}

void FileTransferViewModel::downloadFile(int index) {
  if (auto file = row(index))
    send(FileTransferUserEvent{FileTransferUserEvent::DownloadFile{*file}});
}

void FileTransferViewModel::retryUpload(int index) {
  if (auto file = row(index))
    send(FileTransferUserEvent{FileTransferUserEvent::UploadFiles{{*file}}});
}

void FileTransferViewModel::cancelFileTransfer(int index) {
  if (auto file = row(index))
    send(FileTransferUserEvent{FileTransferUserEvent::CancelFileTransfer{*file}});
}

void FileTransferViewModel::uploadFilesFromURL(const QList<QUrl>& urls) {
  std::vector<std::filesystem::path> paths;
  for (const auto& url : urls) {
    if (url.isLocalFile())
      paths.emplace_back(url.toLocalFile().toStdString());
  }
  if (!paths.empty())
    send(FileTransferUserEvent{FileTransferUserEvent::UploadFilesFromURL{std::move(paths)}});
}

}  // namespace orvanta
