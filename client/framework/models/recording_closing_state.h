#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// What becomes of the session recording in the technician's storage.
enum class RecordingStorageChoice {
  // The recording stays available to the technician.
  saveForAgent,
  deleteFromAgentStorage,
};

constexpr std::string_view caseName(RecordingStorageChoice choice) {
  switch (choice) {
    case RecordingStorageChoice::saveForAgent:
      return "saveForAgent";
    case RecordingStorageChoice::deleteFromAgentStorage:
      return "deleteFromAgentStorage";
  }
  return "deleteFromAgentStorage";
}

// The user's choices for the session recording at the end of the session.
struct RecordingClosingState {
  RecordingStorageChoice storageChoice = RecordingStorageChoice::deleteFromAgentStorage;
  // The user asks for a copy of the recording to download.
  bool downloadCopy = false;
  std::optional<std::string> shareURL;

  bool operator==(const RecordingClosingState&) const = default;

  // "RecordingClosingState(storageChoice: deleteFromAgentStorage, downloadCopy: false, shareURL: nil)".
  std::string description() const;
};

}  // namespace orvanta
