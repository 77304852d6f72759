#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "client/filetransfer/events/file_item.h"

namespace orvanta {

// The file-transfer loop's model: every file of the session the loop tracks, in the loop's order.
struct FileTransferModel {
  static constexpr std::string_view typeName = "FileTransferModel";

  // A technician can send entries faster than anyone reads them. The list takes entries from the server up
  // to this many (the user's own picks always); the rest of a list or an offer is refused.
  static constexpr std::size_t kMaximumServerFiles = 1000;
  // Each offer of files is a question to the user: past this many offered files waiting for an answer, new
  // offers are refused.
  static constexpr std::size_t kMaximumWaitingOffers = 100;

  std::vector<FileItem> files;

  // How many more entries from the server the list takes.
  std::size_t roomForServerFiles() const;
  // How many more offered files may wait for the user's answer.
  std::size_t roomForOffers() const;

  // Every field of every entry counts: a progress or status change is a new model to publish, even though
  // the entries themselves compare equal by identity.
  bool operator==(const FileTransferModel& other) const;

  std::string stateDescription() const { return "File transfer list count: " + std::to_string(files.size()); }
  std::string description() const { return stateDescription(); }

  // Uploads not yet finished, in list order: they survive a new complete list from the server.
  static std::vector<FileItem> pendingUploads(const std::vector<FileItem>& files);
  // Downloads waiting for the user's consent, in list order.
  static std::vector<FileItem> pendingDownloadRequests(const std::vector<FileItem>& files);
  // For each given file in order, the first entry with its match key is removed; nothing else is compared.
  static std::vector<FileItem> removingMatches(std::vector<FileItem> list,
                                               const std::vector<FileItem>& given);
};

}  // namespace orvanta
