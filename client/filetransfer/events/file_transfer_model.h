#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The file-transfer loop's model (its fields come with that loop).
struct FileTransferModel {
  static constexpr std::string_view typeName = "FileTransferModel";

  bool operator==(const FileTransferModel&) const = default;

  std::string stateDescription() const { return "FileTransferModel"; }
};

}  // namespace orvanta
