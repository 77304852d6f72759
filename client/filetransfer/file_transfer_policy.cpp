#include "client/filetransfer/file_transfer_policy.h"

#include <array>

namespace orvanta {

namespace {
constexpr std::array<std::string_view, 4> kRaw = {"disabled", "full", "push", "pull"};
}

std::string_view rawValue(FileTransferPolicy policy) {
  return kRaw[static_cast<std::size_t>(policy)];
}

std::optional<FileTransferPolicy> fileTransferPolicyFromRaw(std::string_view raw) {
  for (std::size_t index = 0; index < kRaw.size(); ++index) {
    if (kRaw[index] == raw)
      return static_cast<FileTransferPolicy>(index);
  }
  return std::nullopt;
}

FileTransferPolicy fileTransferPolicyOrDisabled(std::optional<std::string_view> feature) {
  if (!feature)
    return FileTransferPolicy::disabled;
  return fileTransferPolicyFromRaw(*feature).value_or(FileTransferPolicy::disabled);
}

}  // namespace orvanta
