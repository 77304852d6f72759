#include "client/filetransfer/file_transfer_policy.h"

namespace orvanta {

FileTransferPolicy fileTransferPolicyOrDisabled(std::optional<std::string_view> feature) {
  if (!feature)
    return FileTransferPolicy::disabled;
  return fileTransferPolicyFromRaw(*feature).value_or(FileTransferPolicy::disabled);
}

bool uploadsAllowed(FileTransferPolicy policy) {
  return policy == FileTransferPolicy::full || policy == FileTransferPolicy::pull;
}

}  // namespace orvanta
