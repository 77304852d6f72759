#include "agent/service/tarsel_session_rules.h"

#include <charconv>

namespace tarsel::session_rules {
namespace {

std::optional<int64_t> jsonInteger(const Json& object, const char* key) {
  if (!object.is_object())
    return std::nullopt;
  auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer())
    return std::nullopt;
  if (found->is_number_unsigned() && found->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    return std::nullopt;
  return found->get<int64_t>();
}

}  // namespace

std::optional<int64_t> storedInteger(const std::optional<std::string>& text) {
  if (!text || text->empty())
    return std::nullopt;
  std::string_view digits = *text;
  bool negative = false;
  if (digits.front() == '+' || digits.front() == '-') {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty())
    return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9')
      return std::nullopt;
  // Read with the sign, so the smallest 64-bit value fits.
  const std::string signedText = (negative ? "-" : "") + std::string(digits);
  int64_t value = 0;
  auto [end, error] = std::from_chars(signedText.data(), signedText.data() + signedText.size(), value);
  if (error != std::errc() || end != signedText.data() + signedText.size())
    return std::nullopt;
  return value;
}

AuthCheck authCheck(const std::optional<std::string>& authMode, bool passwordStored) {
  if (!authMode)
    return passwordStored ? AuthCheck::password : AuthCheck::none;
  if (*authMode == "noauth")
    return AuthCheck::none;
  // A token over an empty password could be made by anybody who knows the device signature.
  if (*authMode == "password")
    return passwordStored ? AuthCheck::password : AuthCheck::refuse;
  if (*authMode == "native" && passwordStored)
    return AuthCheck::password;
  return AuthCheck::refuse;
}

bool acceptableSessionCode(std::string_view code) {
  if (code.empty() || code.size() > kMaximumCodeLength)
    return false;
  for (unsigned char c : code)
    if (c < 0x20 || c == 0x7F)
      return false;
  return true;
}

SessionSettings chooseSettings(const std::optional<SessionPromptPolicy>& override,
                               const Json& request,
                               const std::optional<std::string>& storedTimeout,
                               const std::optional<std::string>& storedThreshold) {
  SessionSettings settings;
  if (override) {
    settings.policyText = std::string(rawValue(*override));
    settings.policy = *override;
  } else if (auto text = textField(request, "sessionPromptPolicy")) {
    settings.policyText = *text;
    // A policy the agent does not know asks rather than starting unattended.
    settings.policy = sessionPromptPolicy(*text).value_or(SessionPromptPolicy::alwaysPrompt);
  } else {
    settings.policyText = std::string(rawValue(SessionPromptPolicy::neverPrompt));
    settings.policy = SessionPromptPolicy::neverPrompt;
  }
  auto timeout = jsonInteger(request, "timeoutDurationSeconds");
  if (!timeout)
    timeout = storedInteger(storedTimeout);
  settings.consentTimeout = timeout && *timeout > 0 ? *timeout : kDefaultConsentTimeout;
  auto threshold = jsonInteger(request, "autoDetectThresholdSeconds");
  if (!threshold)
    threshold = storedInteger(storedThreshold);
  settings.presenceThreshold = threshold && *threshold > 0 ? *threshold : kDefaultPresenceThreshold;
  return settings;
}

bool userAway(const platform::presence::UserPresenceState& presence, int64_t threshold) {
  return presence.isScreenLocked || presence.isScreenSaverRunning || presence.areAllDisplaysAsleep ||
         !presence.hasLoggedInUser ||
         (presence.secondsSinceLastInput >= kMinimumIdleSeconds &&
          presence.secondsSinceLastInput >= static_cast<double>(threshold));
}

SessionDecision decide(SessionPromptPolicy policy,
                       const platform::presence::UserPresenceState& presence,
                       int64_t threshold) {
  switch (policy) {
    case SessionPromptPolicy::neverPrompt:
      return SessionDecision::launchUnattended;
    case SessionPromptPolicy::autoPrompt:
      return userAway(presence, threshold) ? SessionDecision::launchUnattendedUserAway
                                           : SessionDecision::launchAttended;
    case SessionPromptPolicy::alwaysPrompt:
      return presence.hasLoggedInUser ? SessionDecision::launchAttended
                                      : SessionDecision::refuseNobodyLoggedIn;
  }
  return SessionDecision::launchAttended;
}

std::vector<std::string> launchArguments(bool unattended,
                                         bool hideUI,
                                         int64_t consentTimeout,
                                         bool prelogin) {
  std::vector<std::string> arguments = {
      "-c", "codefd=" + std::to_string(kInheritedCodeDescriptor),
      "-u", std::string("unattended=") + (unattended ? "true" : "false"),
      "-h", std::string("hideUI=") + (unattended && hideUI ? "true" : "false")};
  if (unattended) {
    arguments.push_back("-cc");
    arguments.push_back("confirmconsent=false");
  } else {
    arguments.push_back("-upt");
    arguments.push_back("userPromptTimeoutSeconds=" + std::to_string(consentTimeout));
  }
  if (prelogin)
    arguments.push_back("-prelogin");
  return arguments;
}

bool launchesPrelogin(bool ownArgumentsHavePrelogin, bool runsAsRoot, bool isServiceRun) {
  return ownArgumentsHavePrelogin || (runsAsRoot && !isServiceRun);
}

int64_t launchConsentTimeout(const std::optional<std::string>& storedTimeout) {
  auto value = storedInteger(storedTimeout);
  return value && *value > 0 ? *value : kDefaultConsentTimeout;
}

StateReportOutcome classifyStateReport(const SupportAppState& report, const std::string& storedCode) {
  using S = TarselClientModel::SupportAppStatus;
  const bool sameCode = report.supportSessionCode && !report.supportSessionCode->empty() &&
                        *report.supportSessionCode == storedCode;
  StateReportOutcome outcome;
  if (sameCode && (report.streaming || report.paused)) {
    outcome.post = S::streaming;
    outcome.infoLine = "Detected that session is running an streaming";
    return outcome;
  }
  if (sameCode && report.awaitsConsent) {
    outcome.post = S::awaitsConsent;
    outcome.infoLine = "Detected that Support app awaits user consent";
    return outcome;
  }
  if (report.stopped) {
    outcome.post = S::sessionEnded;
    outcome.infoLine = "Detected that Support app session has stopped";
    outcome.removeCode = true;
    return outcome;
  }
  if (report.notstarted || report.failedToStart || report.failedToInitiate ||
      (!sameCode && !report.initiating)) {
    outcome.post = S::stalled;
    outcome.warningLine =
        "Detected that Support app is launched but stuck in some state and not streaming. Can be streaming "
        "previous session.";
    outcome.notice = true;
    return outcome;
  }
  if (report.streaming || report.initiating || report.paused)
    return outcome;
  outcome.post = S::stalled;
  outcome.warningLine = "Detected that Support app is launched but stuck in some state and not streaming";
  outcome.notice = true;
  return outcome;
}

std::optional<StartStatusOutcome> classifyStartStatus(bool attended,
                                                      const orvanta::InterProcessPayload& payload,
                                                      bool requestAttached) {
  auto status = payload.find("status");
  if (status == payload.end() || !std::holds_alternative<int64_t>(status->second))
    return std::nullopt;
  const int64_t code = std::get<int64_t>(status->second);
  StartStatusOutcome outcome;
  if (!attended) {
    if (requestAttached)
      outcome.authValidationCode = static_cast<int>(code);
    return outcome;
  }
  if (code == 200) {
    outcome.consentReply = AttendedConsentStatus::userAcceptedConsent;
    return outcome;
  }
  outcome.endSession = true;
  auto reason = payload.find("reason");
  if (reason != payload.end() && std::holds_alternative<std::string>(reason->second)) {
    const auto& text = std::get<std::string>(reason->second);
    outcome.notice = text;
    if (text == "user-consent-timeout")
      outcome.consentReply = AttendedConsentStatus::userConsentTimeout;
    else if (text == "user-deny-consent")
      outcome.consentReply = AttendedConsentStatus::userDeniedConsent;
  }
  return outcome;
}

RecoveryAction recoveryAction(const std::string& askedCode,
                              const std::optional<std::string>& storedCode,
                              bool answered,
                              const std::optional<orvanta::TransportError>& error) {
  if (storedCode && *storedCode != askedCode)
    return RecoveryAction::skipNewerSession;
  if (answered)
    return RecoveryAction::relaunch;
  if (!error)
    return RecoveryAction::keep;
  using Kind = orvanta::TransportError::Kind;
  int code = 0;
  switch (error->kind) {
    case Kind::serverError:
      code = error->code;
      break;
    case Kind::requestFailed:
    case Kind::fileManagerError:
      code = error->error ? error->error->code : 0;
      break;
    case Kind::serializationFailed:
    case Kind::deserializationFailed:
    case Kind::fileSizeError:
      break;
  }
  return code == 404 ? RecoveryAction::forgetClosedSession : RecoveryAction::keep;
}

bool startsRecovery(TarselClientModel::SupportAppStatus state, bool connected, bool codeStored) {
  using S = TarselClientModel::SupportAppStatus;
  return (state == S::notrunning || state == S::stalled) && connected && codeStored;
}

}  // namespace tarsel::session_rules
