#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "client/filetransfer/events/file_transfer_item.h"

namespace orvanta {

// What the "files" channel does with a map of file entries before its delegate sees them: the map's keys are
// dropped, the entries put newest first and decoded all or nothing.
struct ServerFileList {
  // The map's values, ordered by their "ts" read as a signed 64-bit integer, newest first; a stable sort.
  // Entries without an integer "ts" go last (the decoding then rejects the list). Anything but an object
  // gives an empty list.
  static std::vector<nlohmann::json> ordered(const nlohmann::json& map);

  // The decoded entries, or nothing after logging "Error decoding server message: <fault>" (component
  // "File Channel").
  static std::optional<std::vector<FileTransferItem>> decode(const std::vector<nlohmann::json>& entries);
};

}  // namespace orvanta
