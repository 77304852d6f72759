#include "client/filetransfer/download_consent.h"

#include <algorithm>

#include "client/filetransfer/events/file_transfer_model.h"

namespace orvanta {

DownloadConsent::Step DownloadConsent::firstStep(bool hasSessionID,
                                                 bool unattended,
                                                 std::optional<bool> alwaysAllowStored) {
  if (!hasSessionID)
    return Step::noSession;
  if (unattended || alwaysAllowStored.value_or(false))
    return Step::approve;
  return Step::ask;
}

std::string DownloadConsent::question(const std::string& uploaderName, const std::string& downloadFileText) {
  return uploaderName + " " + downloadFileText;
}

DownloadConsent::Outcome DownloadConsent::answer(bool allow,
                                                 bool alwaysAllow,
                                                 const std::vector<FileItem>& requested,
                                                 const std::vector<FileItem>& currentFiles) {
  Outcome outcome;
  if (!allow) {
    outcome.deny = requested;
    outcome.reportRejected = true;
    outcome.addToCancelled = true;
    return outcome;
  }
  outcome.storeAlwaysAllow = alwaysAllow;
  outcome.approve = requested;
  if (alwaysAllow) {
    outcome.withdrawOtherRequests = true;
    for (const auto& waiting : FileTransferModel::pendingDownloadRequests(currentFiles)) {
      const bool isRequested = std::any_of(requested.begin(), requested.end(),
                                           [&](const FileItem& file) { return file.id == waiting.id; });
      if (!isRequested)
        outcome.approve.push_back(waiting);
    }
  }
  return outcome;
}

}  // namespace orvanta
