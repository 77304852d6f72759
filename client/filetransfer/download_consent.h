#pragma once

#include <optional>
#include <string>
#include <vector>

#include "client/filetransfer/events/file_item.h"

namespace orvanta {

// The rules of asking the user before the technician's files are downloaded, apart from the loop that carries
// them out.
struct DownloadConsent {
  enum class Step {
    noSession,  // no session identifier: ask nothing, download nothing
    approve,    // unattended, or the user allowed every download of this session
    ask,        // put the question to the user
  };

  // `alwaysAllowStored` is the session's stored choice; absent or undecodable counts as not allowed.
  static Step firstStep(bool hasSessionID, bool unattended, std::optional<bool> alwaysAllowStored);

  // The question: the uploader's name, one space, the translated "DownloadFile" text.
  static std::string question(const std::string& uploaderName, const std::string& downloadFileText);

  // What an answer leads to.
  struct Outcome {
    std::optional<bool> storeAlwaysAllow;  // written only when the user allowed
    bool withdrawOtherRequests = false;    // an always-allow answer withdraws the other open questions
    std::vector<FileItem> approve;
    std::vector<FileItem> deny;
    bool reportRejected = false;  // brief log "fileTransferRejected"
    bool addToCancelled = false;  // the denied files join the session's cancelled downloads
  };

  // `currentFiles` is the loop's list when the answer arrives: an always-allow answer also approves every
  // other entry still waiting for consent (by id), in list order, after the requested files.
  static Outcome answer(bool allow,
                        bool alwaysAllow,
                        const std::vector<FileItem>& requested,
                        const std::vector<FileItem>& currentFiles);
};

}  // namespace orvanta
