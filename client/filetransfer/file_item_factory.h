#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "client/filetransfer/events/file_item.h"
#include "client/filetransfer/events/file_transfer_item.h"

namespace orvanta {

// The two ways a file record is made. `userName` is the name the rows show for the local user (the text of
// "User"); the callers in the program pass the translated text.
struct FileItemFactory {
  // From a server entry, with the name and path of a local copy when one exists. The exact uploader type
  // "host" marks the user's own upload (`upload`, `done`); any other is the technician's file (`download`,
  // `done` with a local copy, else `ready`).
  static FileItem fromTransferItem(const FileTransferItem& item,
                                   const std::optional<std::string>& localName,
                                   const std::optional<std::filesystem::path>& localFile,
                                   const std::string& userName);

  // From a file the user picked or dropped, dated `nowSeconds`; the size is read from the file system and
  // left unknown when it cannot be read.
  static FileItem fromLocalFile(const std::filesystem::path& file,
                                double nowSeconds,
                                const std::string& userName);
};

}  // namespace orvanta
