#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/filetransfer/events/file_item.h"
#include "client/framework/services/storage_service.h"

namespace orvanta {

// The file-transfer values kept per session: the user's "always allow downloads" choice and the match keys of
// files that were refused, cancelled or blocked, which come back as cancelled when the server sends its list
// again. Without a session identifier nothing is read or stored (a warning says so).
class FileTransferSessionStore final {
 public:
  explicit FileTransferSessionStore(std::shared_ptr<StorageService> storage);

  // Waits for the store: call it from the loop, never from the store's own queue.
  std::optional<bool> alwaysAllowDownloads(const std::string& sessionID) const;
  void setAlwaysAllowDownloads(const std::string& sessionID, bool allow);

  // The stored match keys; empty when none are stored or they do not decode.
  std::vector<std::string> cancelledFileDownloads(const std::optional<std::string>& sessionID) const;
  // Appends the keys of the given files that the list does not hold yet, in the given order.
  void addCancelledFileDownloads(const std::optional<std::string>& sessionID,
                                 const std::vector<FileItem>& files);

 private:
  std::shared_ptr<StorageService> storage_;
};

}  // namespace orvanta
