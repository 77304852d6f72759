#include "client/framework/models/brieflog_event.h"

#include "client/framework/text/localized.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

struct CaseInfo {
  std::string_view name;
  std::string_view key;
  bool announced;
};

// Indexed by Kind.
constexpr std::array<CaseInfo, BrieflogEvent::kCaseCount> kCases = {{
    {"agentJoins", "brieflog-agent-joins", true},
    {"agentLeaves", "brieflog-agent-leaves", true},
    {"annotationRequest", "brieflog-annotation-request", false},
    {"rcRequested", "brieflog-rc-requested", false},
    {"curtainRequested", "brieflog-curtain-requested", false},
    {"screenSelected", "brieflog-screen-selected", false},
    {"screenChanged", "brieflog-screen-changed", false},
    {"fileDownloaded", "brieflog-file-downloaded", false},
    {"fileUploaded", "brieflog-file-uploaded", false},
    {"fileUploadRejected", "brieflog-file-upload-rejected", false},
    {"fileDoesNotExist", "brieflog-file-does-not-exist", false},
    {"waitingForNetwork", "brieflog-waiting-for-network", false},
    {"lostNetwork", "brieflog-lost-network", true},
    {"networkRestored", "brieflog-network-restored", true},
    {"acceptedCompromisedSSL", "brieflog-accepted-compromised-ssl", false},
    {"connectedToServer", "brieflog-connected-to-server", false},
    {"disconnectedFromServer", "brieflog-disconnected-from-server", false},
    {"streamStarted", "brieflog-stream-started", true},
    {"streamFailed", "brieflog-stream-failed", true},
    {"streamPaused", "brieflog-stream-paused", true},
    {"streamResumed", "brieflog-stream-resumed", true},
    {"gaveInitialConsent", "brieflog-gave-initial-consent", false},
    {"annotationRejected", "brieflog-annotation-rejected", false},
    {"annotationAllowed", "brieflog-annotation-allowed", false},
    {"annotationAllowedPersistently", "brieflog-annotation-allowed-persistently", false},
    {"annotationEnabled", "brieflog-annotation-enabled", false},
    {"annotationDisabledByUser", "brieflog-annotation-disabled-by-user", false},
    {"annotationDisabledByAgent", "brieflog-annotation-disabled-by-agent", false},
    {"rcRejected", "brieflog-rc-rejected", false},
    {"rcAllowed", "brieflog-rc-allowed", false},
    {"rcAllowedPersistently", "brieflog-rc-allowed-persistently", false},
    {"rcEnabled", "brieflog-rc-enabled", false},
    {"rcDisabledByUser", "brieflog-rc-disabled-by-user", false},
    {"rcDisabledByAgent", "brieflog-rc-disabled-by-agent", false},
    {"curtainAllowed", "brieflog-curtain-allowed", false},
    {"curtainEnabled", "brieflog-curtain-enabled", false},
    {"curtainDisabled", "brieflog-curtain-disabled", false},
    {"curtainRejected", "brieflog-curtain-rejected", false},
    {"switchedToTiles", "brieflog-switched-to-tiles", false},
    {"switchedToWebRTC", "brieflog-switched-to-webrtc", false},
    {"executedCommand", "brieflog-executed-command", false},
    {"rebootRequested", "brieflog-reboot-requested", false},
    {"rebootCanceled", "brieflog-reboot-canceled", false},
    {"fileTransferRequested", "brieflog-file-transfer-requested", false},
    {"fileTransferRejected", "brieflog-file-transfer-rejected", false},
    {"fileTransferAccepted", "brieflog-file-transfer-accepted", false},
    {"highContrastEnabled", "brieflog-high-contrast-enabled", false},
    {"highContrastEnabledSystem", "brieflog-high-contrast-enabled-system", false},
    {"highContrastDisabled", "brieflog-high-contrast-disabled", false},
    {"clipboardSyncOn", "brieflog-clipboard-sync-on", false},
    {"clipboardSyncOff", "brieflog-clipboard-sync-off", false},
    {"updateAvailable", "brieflog-update-available", false},
    {"changedUpdateSettings", "brieflog-changed-update-settings", false},
}};

static_assert(static_cast<std::size_t>(BrieflogEvent::Kind::changedUpdateSettings) + 1 == kCases.size());

const CaseInfo& info(BrieflogEvent::Kind kind) {
  return kCases[static_cast<std::size_t>(kind)];
}

// The translation tables mark a missing key with "NT-[<key>]-"; the brief log shows the bare key instead.
std::string translatedOrKey(std::string_view key) {
  std::string text = localized(key);
  if (text == "NT-[" + std::string(key) + "]-")
    return std::string(key);
  return text;
}

}  // namespace

BrieflogEvent::BrieflogEvent(Kind kind) : kind_(kind) {
  switch (payloadKind(kind)) {
    case PayloadKind::none:
      break;
    case PayloadKind::name:
    case PayloadKind::fileName:
      payload_ = std::string();
      break;
    case PayloadKind::number:
      payload_ = std::int64_t{0};
      break;
  }
}

BrieflogEvent::PayloadKind BrieflogEvent::payloadKind(Kind kind) {
  switch (kind) {
    case Kind::agentJoins:
    case Kind::agentLeaves:
    case Kind::annotationRequest:
    case Kind::rcRequested:
    case Kind::curtainRequested:
      return PayloadKind::name;
    case Kind::screenSelected:
    case Kind::screenChanged:
      return PayloadKind::number;
    case Kind::fileDownloaded:
    case Kind::fileUploaded:
    case Kind::fileUploadRejected:
    case Kind::fileDoesNotExist:
      return PayloadKind::fileName;
    default:
      return PayloadKind::none;
  }
}

std::optional<std::int64_t> BrieflogEvent::number() const {
  if (const auto* value = std::get_if<std::int64_t>(&payload_))
    return *value;
  return std::nullopt;
}

std::string_view BrieflogEvent::localizationKey(Kind kind) {
  return info(kind).key;
}

bool BrieflogEvent::isAnnounced(Kind kind) {
  return info(kind).announced;
}

std::string_view BrieflogEvent::caseName(Kind kind) {
  return info(kind).name;
}

std::string BrieflogEvent::localizedMessage() const {
  return localizedMessage(&translatedOrKey);
}

std::string BrieflogEvent::localizedMessage(const Translate& translate) const {
  std::string line = translate(localizationKey());
  if (const auto* value = std::get_if<std::string>(&payload_))
    return line + " (" + *value + ")";
  // A number is a display's id, which tells the person reading the line nothing: the event keeps it, the line
  // does not.
  return line;
}

void logBrief(const BrieflogEvent& event) {
  Logging::shared().logBrief(event.localizedMessage(), event.isAnnounced());
}

void logBrief(std::string_view component, const BrieflogEvent& event) {
  Logging::shared().logBrief(component, event.localizedMessage(), event.isAnnounced());
}

}  // namespace orvanta
