#include "agent/service/tarsel_session_rules.h"

#include <gtest/gtest.h>

namespace tarsel::session_rules {
namespace {

using platform::presence::UserPresenceState;
using S = TarselClientModel::SupportAppStatus;

TEST(TarselSessionRulesTest, StoredIntegers) {
  struct Case {
    std::optional<std::string> text;
    std::optional<int64_t> value;
  };
  const Case cases[] = {
      {"+90", 90},
      {"-5", -5},
      {"45", 45},
      {"90a", std::nullopt},
      {"", std::nullopt},
      {std::nullopt, std::nullopt},
      {"+", std::nullopt},
      {" 9", std::nullopt},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(storedInteger(c.text), c.value) << c.text.value_or("<none>");
}

TEST(TarselSessionRulesTest, AuthModes) {
  struct Case {
    std::optional<std::string> mode;
    bool passwordStored;
    AuthCheck check;
  };
  const Case cases[] = {
      {"noauth", true, AuthCheck::none},         {std::nullopt, false, AuthCheck::none},
      {std::nullopt, true, AuthCheck::password}, {"password", false, AuthCheck::refuse},
      {"native", true, AuthCheck::password},     {"native", false, AuthCheck::refuse},
      {"NoAuth", false, AuthCheck::refuse},      {"something", true, AuthCheck::refuse},
  };
  for (const auto& c : cases)
    EXPECT_EQ(authCheck(c.mode, c.passwordStored), c.check) << c.mode.value_or("<none>") << c.passwordStored;
}

TEST(TarselSessionRulesTest, SessionCodes) {
  EXPECT_TRUE(acceptableSessionCode("AB C;\"1"));
  EXPECT_TRUE(acceptableSessionCode(std::string(64, '7')));
  EXPECT_FALSE(acceptableSessionCode(std::string(65, '7')));
  EXPECT_FALSE(acceptableSessionCode(""));
  EXPECT_FALSE(acceptableSessionCode("12\n3"));
  EXPECT_FALSE(
      acceptableSessionCode(std::string("12\0"
                                        "3",
                                        4)));
}

TEST(TarselSessionRulesTest, SettingsFromOverrideRequestStoreAndDefaults) {
  struct Case {
    const char* name;
    std::optional<SessionPromptPolicy> override;
    Json request;
    std::optional<std::string> storedTimeout;
    std::optional<std::string> storedThreshold;
    SessionSettings expected;
  };
  const Case cases[] = {
      {"the override wins",
       SessionPromptPolicy::autoPrompt,
       Json{{"sessionPromptPolicy", "never-prompt"}},
       std::nullopt,
       std::nullopt,
       {"auto-prompt", SessionPromptPolicy::autoPrompt, 60, 180}},
      {"a policy of the request",
       std::nullopt,
       Json{{"sessionPromptPolicy", "always-prompt"}},
       std::nullopt,
       std::nullopt,
       {"always-prompt", SessionPromptPolicy::alwaysPrompt, 60, 180}},
      {"an unknown policy asks, and is stored as it came",
       std::nullopt,
       Json{{"sessionPromptPolicy", "Never"}},
       std::nullopt,
       std::nullopt,
       {"Never", SessionPromptPolicy::alwaysPrompt, 60, 180}},
      {"no policy never prompts",
       std::nullopt,
       Json::object(),
       std::nullopt,
       std::nullopt,
       {"never-prompt", SessionPromptPolicy::neverPrompt, 60, 180}},
      {"integers of the request",
       std::nullopt,
       Json{{"timeoutDurationSeconds", 45}, {"autoDetectThresholdSeconds", 5}},
       "90",
       "300",
       {"never-prompt", SessionPromptPolicy::neverPrompt, 45, 5}},
      {"texts in the request fall back to the store",
       std::nullopt,
       Json{{"timeoutDurationSeconds", "45"}, {"autoDetectThresholdSeconds", 5.5}},
       "+90",
       "300",
       {"never-prompt", SessionPromptPolicy::neverPrompt, 90, 300}},
      {"zero and less take the defaults",
       std::nullopt,
       Json{{"timeoutDurationSeconds", 0}, {"autoDetectThresholdSeconds", -3}},
       std::nullopt,
       std::nullopt,
       {"never-prompt", SessionPromptPolicy::neverPrompt, 60, 180}},
      {"unreadable stored values take the defaults",
       std::nullopt,
       Json::object(),
       "90a",
       "",
       {"never-prompt", SessionPromptPolicy::neverPrompt, 60, 180}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(chooseSettings(c.override, c.request, c.storedTimeout, c.storedThreshold), c.expected);
  }
}

TEST(TarselSessionRulesTest, DecisionByPolicyAndPresence) {
  const auto idle = [](double seconds) {
    UserPresenceState state;
    state.secondsSinceLastInput = seconds;
    return state;
  };
  UserPresenceState locked = idle(0);
  locked.isScreenLocked = true;
  UserPresenceState saver = idle(0);
  saver.isScreenSaverRunning = true;
  UserPresenceState dark = idle(0);
  dark.areAllDisplaysAsleep = true;
  UserPresenceState nobody = idle(0);
  nobody.hasLoggedInUser = false;
  struct Case {
    const char* name;
    SessionPromptPolicy policy;
    UserPresenceState presence;
    int64_t threshold;
    SessionDecision decision;
  };
  const Case cases[] = {
      {"never prompts", SessionPromptPolicy::neverPrompt, nobody, 180, SessionDecision::launchUnattended},
      {"threshold 5, idle 8 s: the 10 s minimum keeps the user present", SessionPromptPolicy::autoPrompt,
       idle(8), 5, SessionDecision::launchAttended},
      {"threshold 5, idle 10 s: away", SessionPromptPolicy::autoPrompt, idle(10), 5,
       SessionDecision::launchUnattendedUserAway},
      {"threshold 300, idle 200 s: present", SessionPromptPolicy::autoPrompt, idle(200), 300,
       SessionDecision::launchAttended},
      {"threshold 300, idle 300 s: away", SessionPromptPolicy::autoPrompt, idle(300), 300,
       SessionDecision::launchUnattendedUserAway},
      {"locked: away", SessionPromptPolicy::autoPrompt, locked, 300,
       SessionDecision::launchUnattendedUserAway},
      {"screen saver: away", SessionPromptPolicy::autoPrompt, saver, 300,
       SessionDecision::launchUnattendedUserAway},
      {"displays asleep: away", SessionPromptPolicy::autoPrompt, dark, 300,
       SessionDecision::launchUnattendedUserAway},
      {"nobody logged in: away", SessionPromptPolicy::autoPrompt, nobody, 300,
       SessionDecision::launchUnattendedUserAway},
      {"always prompts a locked user", SessionPromptPolicy::alwaysPrompt, locked, 300,
       SessionDecision::launchAttended},
      {"always prompt without anybody refuses", SessionPromptPolicy::alwaysPrompt, nobody, 300,
       SessionDecision::refuseNobodyLoggedIn},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decide(c.policy, c.presence, c.threshold), c.decision) << c.name;
}

TEST(TarselSessionRulesTest, LaunchLines) {
  EXPECT_EQ(launchArguments(true, true, 60, false),
            (std::vector<std::string>{"-c", "codefd=3", "-u", "unattended=true", "-h", "hideUI=true", "-cc",
                                      "confirmconsent=false"}));
  EXPECT_EQ(launchArguments(false, true, 45, true),
            (std::vector<std::string>{"-c", "codefd=3", "-u", "unattended=false", "-h", "hideUI=false",
                                      "-upt", "userPromptTimeoutSeconds=45", "-prelogin"}));
  EXPECT_EQ(launchConsentTimeout("+90"), 90);
  EXPECT_EQ(launchConsentTimeout("-5"), 60);
  EXPECT_EQ(launchConsentTimeout("90a"), 60);
  EXPECT_EQ(launchConsentTimeout(std::nullopt), 60);
  EXPECT_TRUE(launchesPrelogin(true, false, true));
  EXPECT_TRUE(launchesPrelogin(false, true, false));
  EXPECT_FALSE(launchesPrelogin(false, true, true));
  EXPECT_FALSE(launchesPrelogin(false, false, false));
}

SupportAppState report(std::function<void(SupportAppState&)> change, std::optional<std::string> code = "C1") {
  SupportAppState state;
  state.supportSessionCode = std::move(code);
  change(state);
  return state;
}

TEST(TarselSessionRulesTest, StateReports) {
  struct Case {
    const char* name;
    SupportAppState report;
    std::optional<S> post;
    bool removeCode;
    bool notice;
  };
  const Case cases[] = {
      {"streaming", report([](auto& r) { r.streaming = true; }), S::streaming, false, false},
      {"paused counts as streaming", report([](auto& r) { r.paused = true; }), S::streaming, false, false},
      {"awaits consent", report([](auto& r) { r.awaitsConsent = true; }), S::awaitsConsent, false, false},
      {"stopped ends the session", report([](auto& r) { r.stopped = true; }), S::sessionEnded, true, false},
      {"stopped with another code ends it too", report([](auto& r) { r.stopped = true; }, "C2"),
       S::sessionEnded, true, false},
      {"another code streaming is stalled", report([](auto& r) { r.streaming = true; }, "C2"), S::stalled,
       false, true},
      {"no code at all is stalled", report([](auto&) {}, std::nullopt), S::stalled, false, true},
      {"failed to start", report([](auto& r) { r.failedToStart = true; }), S::stalled, false, true},
      {"initiating with another code waits", report([](auto& r) { r.initiating = true; }, "C2"), std::nullopt,
       false, false},
      {"initiating waits", report([](auto& r) { r.initiating = true; }), std::nullopt, false, false},
      {"nothing at all is stuck", report([](auto&) {}), S::stalled, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = classifyStateReport(c.report, "C1");
    EXPECT_EQ(outcome.post, c.post);
    EXPECT_EQ(outcome.removeCode, c.removeCode);
    EXPECT_EQ(outcome.notice, c.notice);
  }
}

TEST(TarselSessionRulesTest, StartStatuses) {
  using Payload = orvanta::InterProcessPayload;
  EXPECT_EQ(classifyStartStatus(true, Payload{{"status", "200"}}, true), std::nullopt);
  EXPECT_EQ(classifyStartStatus(true, Payload{}, true), std::nullopt);
  const auto accepted = classifyStartStatus(true, Payload{{"status", int64_t{200}}}, false);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->consentReply, AttendedConsentStatus::userAcceptedConsent);
  EXPECT_FALSE(accepted->endSession);
  const auto denied = classifyStartStatus(
      true, Payload{{"status", int64_t{400}}, {"reason", std::string("user-deny-consent")}}, false);
  ASSERT_TRUE(denied);
  EXPECT_TRUE(denied->endSession);
  EXPECT_EQ(denied->consentReply, AttendedConsentStatus::userDeniedConsent);
  EXPECT_EQ(denied->notice, "user-deny-consent");
  const auto timedOut = classifyStartStatus(
      true, Payload{{"status", int64_t{400}}, {"reason", std::string("user-consent-timeout")}}, false);
  EXPECT_EQ(timedOut->consentReply, AttendedConsentStatus::userConsentTimeout);
  const auto failed =
      classifyStartStatus(true, Payload{{"status", int64_t{500}}, {"reason", std::string("crashed")}}, false);
  EXPECT_EQ(failed->consentReply, std::nullopt);
  EXPECT_EQ(failed->notice, "crashed");
  EXPECT_EQ(classifyStartStatus(false, Payload{{"status", int64_t{500}}}, true)->authValidationCode, 500);
  EXPECT_EQ(classifyStartStatus(false, Payload{{"status", int64_t{500}}}, false)->authValidationCode,
            std::nullopt);
}

TEST(TarselSessionRulesTest, Recovery) {
  using orvanta::PlatformError;
  using orvanta::TransportError;
  EXPECT_EQ(recoveryAction("C1", "C2", true, std::nullopt), RecoveryAction::skipNewerSession);
  EXPECT_EQ(recoveryAction("C1", "C1", true, std::nullopt), RecoveryAction::relaunch);
  EXPECT_EQ(recoveryAction("C1", std::nullopt, true, std::nullopt), RecoveryAction::relaunch);
  EXPECT_EQ(recoveryAction("C1", "C1", false, TransportError::serverError(404)),
            RecoveryAction::forgetClosedSession);
  EXPECT_EQ(recoveryAction("C1", "C1", false, TransportError::requestFailed(PlatformError{404, "x"})),
            RecoveryAction::forgetClosedSession);
  EXPECT_EQ(recoveryAction("C1", "C1", false, TransportError::serverError(500)), RecoveryAction::keep);
  EXPECT_EQ(recoveryAction("C1", "C1", false, TransportError::requestFailed(PlatformError{-1009, "x"})),
            RecoveryAction::keep);
  EXPECT_TRUE(startsRecovery(S::stalled, true, true));
  EXPECT_TRUE(startsRecovery(S::notrunning, true, true));
  EXPECT_FALSE(startsRecovery(S::stalled, false, true));
  EXPECT_FALSE(startsRecovery(S::stalled, true, false));
  EXPECT_FALSE(startsRecovery(S::streaming, true, true));
}

}  // namespace
}  // namespace tarsel::session_rules
