#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace orvanta {

// One line of the brief activity log: what the person at the computer is told about the session (a
// technician joined, remote control was allowed, a file arrived). A loop reports it, the logger writes its
// localised line at `status`, and the session loop collects the line for the session window.
//
// The payload is only ever a display name, a display number or a file name, so no session code, token or
// key can reach the brief log through it.
class BrieflogEvent final {
 public:
  // The payload cases first (names, display numbers, file names), then the plain ones.
  enum class Kind {
    agentJoins,
    agentLeaves,
    annotationRequest,
    rcRequested,
    curtainRequested,
    screenSelected,
    screenChanged,
    fileDownloaded,
    fileUploaded,
    fileUploadRejected,
    fileDoesNotExist,
    waitingForNetwork,
    lostNetwork,
    networkRestored,
    acceptedCompromisedSSL,
    connectedToServer,
    disconnectedFromServer,
    streamStarted,
    streamFailed,
    streamPaused,
    streamResumed,
    gaveInitialConsent,
    annotationRejected,
    annotationAllowed,
    annotationAllowedPersistently,
    annotationEnabled,
    annotationDisabledByUser,
    annotationDisabledByAgent,
    rcRejected,
    rcAllowed,
    rcAllowedPersistently,
    rcEnabled,
    rcDisabledByUser,
    rcDisabledByAgent,
    curtainAllowed,
    curtainEnabled,
    curtainDisabled,
    curtainRejected,
    switchedToTiles,
    switchedToWebRTC,
    executedCommand,
    rebootRequested,
    rebootCanceled,
    fileTransferRequested,
    fileTransferRejected,
    fileTransferAccepted,
    highContrastEnabled,
    highContrastEnabledSystem,
    highContrastDisabled,
    clipboardSyncOn,
    clipboardSyncOff,
    updateAvailable,
    changedUpdateSettings,
  };
  static constexpr std::size_t kCaseCount = 53;

  enum class PayloadKind { none, name, number, fileName };

  // What a translation lookup gives for a key; the program's is `localized`.
  using Translate = std::function<std::string(std::string_view key)>;

  static BrieflogEvent agentJoins(std::string name) { return {Kind::agentJoins, std::move(name)}; }
  static BrieflogEvent agentLeaves(std::string name) { return {Kind::agentLeaves, std::move(name)}; }
  static BrieflogEvent annotationRequest(std::string name) {
    return {Kind::annotationRequest, std::move(name)};
  }
  static BrieflogEvent rcRequested(std::string name) { return {Kind::rcRequested, std::move(name)}; }
  static BrieflogEvent curtainRequested(std::string name) {
    return {Kind::curtainRequested, std::move(name)};
  }
  static BrieflogEvent screenSelected(std::int64_t number) { return {Kind::screenSelected, number}; }
  static BrieflogEvent screenChanged(std::int64_t number) { return {Kind::screenChanged, number}; }
  static BrieflogEvent fileDownloaded(std::string fileName) {
    return {Kind::fileDownloaded, std::move(fileName)};
  }
  static BrieflogEvent fileUploaded(std::string fileName) {
    return {Kind::fileUploaded, std::move(fileName)};
  }
  static BrieflogEvent fileUploadRejected(std::string fileName) {
    return {Kind::fileUploadRejected, std::move(fileName)};
  }
  static BrieflogEvent fileDoesNotExist(std::string fileName) {
    return {Kind::fileDoesNotExist, std::move(fileName)};
  }

  // A case of the vocabulary; a payload case made this way carries an empty name or the number 0.
  explicit BrieflogEvent(Kind kind);

  Kind kind() const { return kind_; }
  static PayloadKind payloadKind(Kind kind);
  // The name or file name of a text-payload case; none otherwise.
  const std::string* text() const { return std::get_if<std::string>(&payload_); }
  // The display number of `screenSelected` / `screenChanged`; none otherwise.
  std::optional<std::int64_t> number() const;

  // "brieflog-" and the case name in lower-case words joined by "-".
  std::string_view localizationKey() const { return localizationKey(kind_); }
  static std::string_view localizationKey(Kind kind);

  // Whether the line is also spoken by the screen reader.
  bool isAnnounced() const { return isAnnounced(kind_); }
  static bool isAnnounced(Kind kind);

  // The line shown and logged: the translated text of the key (the key itself when it has no translation),
  // and for a payload case " (" + payload + ")". A placeholder in the text is never filled.
  std::string localizedMessage() const;
  std::string localizedMessage(const Translate& translate) const;

  // The case name only: the payload (a person's or file's name) stays out of the loop log.
  std::string description() const { return std::string(caseName(kind_)); }
  static std::string_view caseName(Kind kind);

  // Same case and, for payload cases, the same payload (text as text, numbers as numbers).
  bool operator==(const BrieflogEvent&) const = default;

 private:
  BrieflogEvent(Kind kind, std::string text) : kind_(kind), payload_(std::move(text)) {}
  BrieflogEvent(Kind kind, std::int64_t number) : kind_(kind), payload_(number) {}

  Kind kind_;
  std::variant<std::monostate, std::string, std::int64_t> payload_;
};

// Writes the event's line to the shared logger at `status` (without a component, or under `component`) and has
// the announced cases spoken.
void logBrief(const BrieflogEvent& event);
void logBrief(std::string_view component, const BrieflogEvent& event);

}  // namespace orvanta
