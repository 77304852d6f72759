#include "client/ui/session/session_ended_rules.h"

#include <algorithm>

namespace orvanta {

SessionEndedValues sessionEndedValues(const SessionModel& model) {
  SessionEndedValues values;
  values.hasRecording = model.sessionData && model.sessionData->settings &&
                        model.sessionData->settings->recording &&
                        !model.configuration.isRecordingOptOutConfirm;
  values.recordingStorageChoice = model.recordingClosing.storageChoice;
  values.downloadRecordingCopy = model.recordingClosing.downloadCopy;
  values.recordingShareURL = model.recordingShareURL();
  values.deleteTransferredFiles = model.fileDeletionPolicy;
  return values;
}

SessionEndedLayout sessionEndedLayout(bool hasRecording, bool hasReceivedFiles, bool autoClosing) {
  SessionEndedLayout layout;
  layout.hasSections = hasRecording || hasReceivedFiles;
  layout.hasBothSections = hasRecording && hasReceivedFiles;
  if (layout.hasBothSections)
    layout.promptKey = "SessionEndedPromptBoth";
  else if (hasRecording)
    layout.promptKey = "SessionEndedPromptRecording";
  else if (hasReceivedFiles)
    layout.promptKey = "SessionEndedPromptFiles";
  layout.buttonKey = layout.hasSections ? "ButtonDone" : "ButtonClose";
  layout.titleAndCountdownInOneRow = autoClosing && layout.hasBothSections;
  layout.dividerUnderCountdown = autoClosing && !layout.hasBothSections && layout.hasSections;
  layout.sectionHeaders = layout.hasBothSections;
  return layout;
}

std::string sessionEndedIntro(const std::string& localizedTitle, const std::string& localizedPrompt) {
  if (localizedPrompt.empty())
    return localizedTitle;
  return localizedTitle + ". " + localizedPrompt;
}

double sessionEndedContentWidth(double offeredWidth) {
  return std::min(0.82 * offeredWidth, offeredWidth - 48);
}

double sessionEndedSectionWidth(double offeredWidth) {
  return std::min(std::max(0.72 * sessionEndedContentWidth(offeredWidth), 340.0), offeredWidth - 64);
}

int recordingChoiceIndex(RecordingStorageChoice choice) {
  return choice == RecordingStorageChoice::saveForAgent ? 0 : 1;
}

RecordingStorageChoice recordingChoiceFromIndex(int index) {
  return index == 0 ? RecordingStorageChoice::saveForAgent : RecordingStorageChoice::deleteFromAgentStorage;
}

}  // namespace orvanta
