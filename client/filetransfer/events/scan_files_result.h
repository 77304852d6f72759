#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/filetransfer/events/file_item.h"

namespace orvanta {

// Why a picked file is not sent. The limits travel with the reason so the notice can show them.
struct BlockFileReason {
  enum class Kind { sizeTooLarge, fileNameLengthExceeded, extensionNotAllowed };

  Kind kind = Kind::extensionNotAllowed;
  std::int64_t limit = 0;  // bytes for sizeTooLarge, characters for fileNameLengthExceeded

  bool operator==(const BlockFileReason&) const = default;
};

struct BlockedFileItem {
  std::string id;     // new for each blocked file
  FileItem fileItem;  // as it was screened
  BlockFileReason reason;

  bool operator==(const BlockedFileItem& other) const {
    return id == other.id && fileItem == other.fileItem && reason == other.reason;
  }
};

struct ScanFilesResult {
  std::vector<FileItem> allowed;
  // Files blocked for their extension first, then those blocked by a limit, each group in the given order.
  std::vector<BlockedFileItem> blocked;

  bool operator==(const ScanFilesResult&) const = default;
};

}  // namespace orvanta
