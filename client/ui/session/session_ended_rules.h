#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "client/framework/models/recording_closing_state.h"
#include "client/framework/models/session_model.h"

namespace orvanta {

// What the session-ended screen shows of the session model. The user's choices only come from here: the
// screen sends a change to the session loop and shows it once the loop's model comes back.
struct SessionEndedValues {
  // Recorded, and the user did not opt out of the recording.
  bool hasRecording = false;
  RecordingStorageChoice recordingStorageChoice = RecordingStorageChoice::deleteFromAgentStorage;
  bool downloadRecordingCopy = false;
  // The recording's download page; the stored share address of the closing state is not used.
  std::optional<std::string> recordingShareURL;
  bool deleteTransferredFiles = true;

  bool operator==(const SessionEndedValues&) const = default;
};

SessionEndedValues sessionEndedValues(const SessionModel& model);

// The screen's layout for what there is to decide.
struct SessionEndedLayout {
  bool hasSections = false;
  bool hasBothSections = false;
  // "SessionEndedPromptBoth", "...Recording", "...Files", or "" (no prompt).
  std::string_view promptKey;
  // "ButtonDone" with something to decide, else "ButtonClose".
  std::string_view buttonKey;
  // While counting down with both sections the title and the countdown share one row.
  bool titleAndCountdownInOneRow = false;
  // A line under the countdown, when it stands alone above the sections.
  bool dividerUnderCountdown = false;
  // Headers on the sections and a line between them.
  bool sectionHeaders = false;

  bool operator==(const SessionEndedLayout&) const = default;
};

SessionEndedLayout sessionEndedLayout(bool hasRecording, bool hasReceivedFiles, bool autoClosing);

// What VoiceOver hears first: the title, then ". " and the prompt when there is a non-empty one.
std::string sessionEndedIntro(const std::string& localizedTitle, const std::string& localizedPrompt);

// Widths for an offered width W: the column takes min(0.82 W, W - 48); a section max(0.72 column, 340),
// never more than W - 64.
double sessionEndedContentWidth(double offeredWidth);
double sessionEndedSectionWidth(double offeredWidth);

// The choice a radio row stands for, as the views pass it (0 keep for the technician, 1 delete).
int recordingChoiceIndex(RecordingStorageChoice choice);
RecordingStorageChoice recordingChoiceFromIndex(int index);

}  // namespace orvanta
