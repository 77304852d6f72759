#pragma once

#include <vector>

namespace orvanta {

struct FileTransferItem;

// The file-transfer loop as the "files" channel feeds it. Called on the socket queue; the loop carries the
// lists over to its own thread.
class FileTransferChannelDelegate {
 public:
  virtual ~FileTransferChannelDelegate() = default;

  // Just before a complete list from a subscription: returns once the loop has taken its `clear`.
  virtual void clearServerFileList() = 0;
  // The complete list received with the subscription.
  virtual void initiateServerFileList(const std::vector<FileTransferItem>& items) = 0;
  // Entries published later.
  virtual void insertServerFileList(const std::vector<FileTransferItem>& items) = 0;
};

}  // namespace orvanta
