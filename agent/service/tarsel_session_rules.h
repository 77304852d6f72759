#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "agent/service/tarsel_client_model.h"
#include "agent/service/tarsel_socket_messages.h"
#include "agent/service/tarsel_socket_service.h"
#include "client/backend/transport_error.h"
#include "platform/presence/user_presence.h"

// The rules of session requests and of following the support client, as pure functions: what the agent
// decides from a request, the stored settings, the presence facts and the support client's reports.
namespace tarsel::session_rules {

inline constexpr int64_t kDefaultConsentTimeout = 60;
inline constexpr int64_t kDefaultPresenceThreshold = 180;
inline constexpr double kMinimumIdleSeconds = 10;
inline constexpr std::size_t kMaximumCodeLength = 64;

// A stored decimal integer: an optional "+" or "-", then digits only, within 64 bits; none otherwise.
std::optional<int64_t> storedInteger(const std::optional<std::string>& text);

// How a request's password is checked.
enum class AuthCheck {
  none,      // "noauth", or no mode and no stored password
  password,  // "password" or "native" or no mode, with a stored password
  refuse,    // "password" or "native" without a password, or a mode this agent does not know: 400
};
AuthCheck authCheck(const std::optional<std::string>& authMode, bool passwordStored);

// A code that may reach the support client's command line: not empty, at most 64 characters, no control
// character.
bool acceptableSessionCode(std::string_view code);

// What a request (or a recovery) asks for, after the override, the stored values and the defaults.
struct SessionSettings {
  std::string policyText;  // as chosen; stored as it is
  SessionPromptPolicy policy = SessionPromptPolicy::neverPrompt;
  int64_t consentTimeout = kDefaultConsentTimeout;
  int64_t presenceThreshold = kDefaultPresenceThreshold;
  bool operator==(const SessionSettings&) const = default;
};
SessionSettings chooseSettings(const std::optional<SessionPromptPolicy>& override,
                               const Json& request,
                               const std::optional<std::string>& storedTimeout,
                               const std::optional<std::string>& storedThreshold);

// What the decision does.
enum class SessionDecision {
  launchUnattended,          // never-prompt
  launchUnattendedUserAway,  // auto-prompt, nobody at the machine: "user-not-present" first
  launchAttended,
  refuseNobodyLoggedIn,  // always-prompt without a logged-in user: "user-not-present", the code removed
};
bool userAway(const platform::presence::UserPresenceState& presence, int64_t threshold);
SessionDecision decide(SessionPromptPolicy policy,
                       const platform::presence::UserPresenceState& presence,
                       int64_t threshold);

// The descriptor on which the launched support client finds the session code ("codefd=3"): a command line is
// readable by every local user, an inherited pipe only by the client.
inline constexpr int kInheritedCodeDescriptor = 3;

// The support client's arguments, one token each. The code itself is not among them: the launcher hands it
// over on kInheritedCodeDescriptor.
std::vector<std::string> launchArguments(bool unattended, bool hideUI, int64_t consentTimeout, bool prelogin);
bool launchesPrelogin(bool ownArgumentsHavePrelogin, bool runsAsRoot, bool isServiceRun);
// The consent time-out of the launch line from the stored value: 60 when missing, unreadable or not above 0.
int64_t launchConsentTimeout(const std::optional<std::string>& storedTimeout);

// What a "sessionStateResponse" report means for the session with the stored code.
struct StateReportOutcome {
  std::optional<TarselClientModel::SupportAppStatus> post;
  std::optional<std::string> infoLine;
  std::optional<std::string> warningLine;
  bool removeCode = false;
  // The notice "Could not start stream. " + the report's text form.
  bool notice = false;
  bool operator==(const StateReportOutcome&) const = default;
};
StateReportOutcome classifyStateReport(const SupportAppState& report, const std::string& storedCode);

// What a "sessionStartCompletedStatus" means.
struct StartStatusOutcome {
  std::optional<AttendedConsentStatus> consentReply;
  std::optional<int> authValidationCode;  // unattended, with a request attached
  bool endSession = false;                // the code removed, sessionEnded posted
  std::optional<std::string> notice;
  bool operator==(const StartStatusOutcome&) const = default;
};
// None when "status" is missing or no integer: nothing may be done on a guessed status.
std::optional<StartStatusOutcome> classifyStartStatus(bool attended,
                                                      const orvanta::InterProcessPayload& payload,
                                                      bool requestAttached);

// Session recovery after the service answered (or failed) for `askedCode`.
enum class RecoveryAction { skipNewerSession, forgetClosedSession, keep, relaunch };
RecoveryAction recoveryAction(const std::string& askedCode,
                              const std::optional<std::string>& storedCode,
                              bool answered,
                              const std::optional<orvanta::TransportError>& error);
// Whether a published support state starts a recovery.
bool startsRecovery(TarselClientModel::SupportAppStatus state, bool connected, bool codeStored);

}  // namespace tarsel::session_rules
