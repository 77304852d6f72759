#pragma once

#include "client/filetransfer/file_transfer_service.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Stands in the registry where no transfer service is wired; it does nothing and says so when it is created.
class PlaceholderFileTransferService final : public ServiceBase, public FileTransferService {
 public:
  PlaceholderFileTransferService();

  void setDelegate(std::weak_ptr<FileTransferServiceDelegate>) override {}
  void startDownload(const FileItem&) override {}
  void uploadFile(const std::optional<std::string>&, const FileItem&) override {}
  void cancelTask(const FileItem&) override {}
  std::optional<std::filesystem::path> findDownloadedFile(const std::string&) override {
    return std::nullopt;
  }
  std::filesystem::path downloadDirectory() override { return {}; }
  void deleteTransferredFiles() override {}
  void checkFileExists(const FileItem&) override {}
  bool localFileExists(const FileItem&) override { return false; }
};

}  // namespace orvanta
