#include "client/filetransfer/file_transfer_session_store.h"

#include <algorithm>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr const char* kComponent = "FileTransfer Controller";

void warnNoSession() {
  Logging::shared().logger().warning(kComponent, "Unable to get current session ID.");
}

}  // namespace

FileTransferSessionStore::FileTransferSessionStore(std::shared_ptr<StorageService> storage)
    : storage_(std::move(storage)) {}

std::optional<bool> FileTransferSessionStore::alwaysAllowDownloads(const std::string& sessionID) const {
  return storage_->sessionValue<bool>(sessionID, SessionStorageKey::alwaysAllowDownloadFiles);
}

void FileTransferSessionStore::setAlwaysAllowDownloads(const std::string& sessionID, bool allow) {
  storage_->setSessionValue(sessionID, SessionStorageKey::alwaysAllowDownloadFiles, allow);
}

std::vector<std::string> FileTransferSessionStore::cancelledFileDownloads(
    const std::optional<std::string>& sessionID) const {
  if (!sessionID) {
    warnNoSession();
    return {};
  }
  return storage_
      ->sessionValue<std::vector<std::string>>(*sessionID, SessionStorageKey::cancelledFileDownloads)
      .value_or(std::vector<std::string>{});
}

void FileTransferSessionStore::addCancelledFileDownloads(const std::optional<std::string>& sessionID,
                                                         const std::vector<FileItem>& files) {
  if (!sessionID) {
    warnNoSession();
    return;
  }
  auto stored = cancelledFileDownloads(sessionID);
  std::vector<std::string> added;
  for (const auto& file : files) {
    auto key = file.matchKey();
    if (std::find(stored.begin(), stored.end(), key) == stored.end())
      added.push_back(std::move(key));
  }
  stored.insert(stored.end(), added.begin(), added.end());
  storage_->setSessionValue(*sessionID, SessionStorageKey::cancelledFileDownloads, stored);
}

}  // namespace orvanta
