#include "client/filetransfer/file_item_factory.h"

#include <sys/stat.h>

namespace orvanta {

FileItem FileItemFactory::fromTransferItem(const FileTransferItem& item,
                                           const std::optional<std::string>& localName,
                                           const std::optional<std::filesystem::path>& localFile,
                                           const std::string& userName) {
  FileItem file;
  file.id = newFileItemId();
  file.date = static_cast<double>(item.timestamp) / 1000.0;
  file.serverName = item.value.name;
  file.name = localName.value_or(item.value.name);
  file.size = item.value.size;
  file.localFilePath = localFile;
  const bool fromUser = item.value.uploader.type == "host";
  file.uploader.id = item.value.uploader.id;
  file.uploader.name = fromUser ? userName : item.value.uploader.name;
  file.uploader.type = fromUser ? FileItem::Uploader::Type::user : FileItem::Uploader::Type::agent;
  if (fromUser) {
    file.type = FileItem::FileType::upload;
    file.status = FileItemStatus::of(FileItemStatus::Kind::done);
  } else {
    file.type = FileItem::FileType::download;
    file.status = FileItemStatus::of(localFile ? FileItemStatus::Kind::done : FileItemStatus::Kind::ready);
  }
  return file;
}

FileItem FileItemFactory::fromLocalFile(const std::filesystem::path& path,
                                        double nowSeconds,
                                        const std::string& userName) {
  FileItem file;
  file.id = newFileItemId();
  file.date = nowSeconds;
  file.name = path.filename().string();
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0)
    file.size = static_cast<std::int64_t>(info.st_size);
  file.type = FileItem::FileType::upload;
  file.status = FileItemStatus::of(FileItemStatus::Kind::ready);
  file.localFilePath = path;
  file.uploader = {newFileItemId(), userName, FileItem::Uploader::Type::user};
  return file;
}

}  // namespace orvanta
