#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvanta {

// One entry of the server's file list on the "files" channel.
struct FileTransferItem {
  struct Value {
    struct Uploader {
      std::string id;
      std::string name;
      // "host" is the local user's own upload; anything else is the technician.
      std::string type;

      bool operator==(const Uploader&) const = default;
    };

    std::string mimetype;
    std::string name;
    std::int64_t size = 0;
    std::int64_t uploadTime = 0;
    Uploader uploader;

    bool operator==(const Value&) const = default;
  };

  // Milliseconds since 1970-01-01 UTC.
  std::int64_t timestamp = 0;
  Value value;

  bool operator==(const FileTransferItem&) const = default;

  nlohmann::json toJSON() const;
};

// The outcome of decoding: the items, or a description of the first fault.
struct FileTransferItemsDecoding {
  std::vector<FileTransferItem> items;
  std::optional<std::string> error;
};

// Strict: every key of the entry, its value and its uploader is required with its JSON type (integers must be
// integers that fit 64 signed bits); extra keys are ignored. One faulty entry fails the whole list.
FileTransferItemsDecoding decodeFileTransferItems(const nlohmann::json& list);
// The same from JSON text.
FileTransferItemsDecoding decodeFileTransferItems(std::string_view jsonText);

}  // namespace orvanta
