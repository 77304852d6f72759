#include "agent/service/tarsel_client_model.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace tarsel {
namespace {

using Payload = orvanta::InterProcessPayload;

Payload fullReport() {
  return {{"notstarted", false}, {"streaming", true},      {"paused", false},
          {"initiating", false}, {"failedtostart", false}, {"failedtoinititate", false},
          {"stopped", false},    {"awaitsConsent", true},  {"sessioncode", std::string("123")}};
}

TEST(TarselClientModelTest, AFreshModelHasTheStartValues) {
  TarselClientModel model;
  EXPECT_TRUE(std::holds_alternative<TarselClientModel::GroupKeyState::Initial>(model.groupKeyState.value));
  EXPECT_EQ(model.stateDescription(), "initial");
  EXPECT_EQ(model.supportAppState, TarselClientModel::SupportAppStatus::unknown);
  EXPECT_EQ(model.socketState, platform::socketio::SocketIoStatus::notConnected);
  EXPECT_EQ(model.sessionPin, "");
  EXPECT_EQ(model.policyOverride, std::nullopt);
  EXPECT_TRUE(model.hideUI);
  EXPECT_EQ(model.launchMode, std::nullopt);
}

TEST(TarselClientModelTest, PolicyRawTextsMatchExactly) {
  struct Case {
    const char* raw;
    std::optional<SessionPromptPolicy> policy;
  };
  const Case cases[] = {
      {"always-prompt", SessionPromptPolicy::alwaysPrompt},
      {"auto-prompt", SessionPromptPolicy::autoPrompt},
      {"never-prompt", SessionPromptPolicy::neverPrompt},
      {"Always-Prompt", std::nullopt},
      {"never prompt", std::nullopt},
      {"auto-prompt ", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sessionPromptPolicy(c.raw), c.policy) << c.raw;
  for (auto policy :
       {SessionPromptPolicy::alwaysPrompt, SessionPromptPolicy::autoPrompt, SessionPromptPolicy::neverPrompt})
    EXPECT_EQ(sessionPromptPolicy(rawValue(policy)), policy);
}

TEST(TarselClientModelTest, SessionStateReportsDecodeOnlyWithEveryRequiredBoolean) {
  auto decoded = SupportAppState::decode(fullReport());
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->streaming);
  EXPECT_TRUE(decoded->awaitsConsent);
  EXPECT_EQ(decoded->supportSessionCode, "123");

  struct Case {
    const char* name;
    std::function<void(Payload&)> change;
    bool decodes;
    bool awaitsConsent;
    std::optional<std::string> code;
  };
  const Case cases[] = {
      {"awaitsConsent missing", [](Payload& p) { p.erase("awaitsConsent"); }, true, false, "123"},
      {"awaitsConsent a text", [](Payload& p) { p["awaitsConsent"] = std::string("true"); }, true, false,
       "123"},
      {"sessioncode a number", [](Payload& p) { p["sessioncode"] = int64_t{123}; }, true, true, std::nullopt},
      {"sessioncode missing", [](Payload& p) { p.erase("sessioncode"); }, true, true, std::nullopt},
      {"stopped missing", [](Payload& p) { p.erase("stopped"); }, false, false, std::nullopt},
      {"paused a text", [](Payload& p) { p["paused"] = std::string("false"); }, false, false, std::nullopt},
      {"streaming a number", [](Payload& p) { p["streaming"] = int64_t{1}; }, false, false, std::nullopt},
      {"the correct spelling",
       [](Payload& p) {
         p.erase("failedtoinititate");
         p["failedtoinitiate"] = false;
       },
       false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    auto payload = fullReport();
    c.change(payload);
    auto state = SupportAppState::decode(payload);
    ASSERT_EQ(state.has_value(), c.decodes) << c.name;
    if (state) {
      EXPECT_EQ(state->awaitsConsent, c.awaitsConsent) << c.name;
      EXPECT_EQ(state->supportSessionCode, c.code) << c.name;
    }
  }
  EXPECT_FALSE(SupportAppState::decode({}));

  // A dropped report is logged without its session code.
  orvanta::test::LogCapture capture;
  auto broken = fullReport();
  broken.erase("stopped");
  broken["sessioncode"] = std::string("987654321");
  EXPECT_FALSE(SupportAppState::fromMessage(broken));
  ASSERT_TRUE(capture.waitForContaining("TarselClient Controller", "Dropped a sessionStateResponse"));
  for (const auto& entry : capture.entries())
    EXPECT_EQ(entry.message.find("987654321"), std::string::npos);
}

TEST(TarselClientModelTest, TextForms) {
  SupportAppState state;
  state.supportSessionCode = "123";
  state.notstarted = true;
  state.stopped = true;
  EXPECT_EQ(state.description(), "Sessioon 123. Not started. Not streaming. Stopped. ");
  EXPECT_EQ(SupportAppState{}.description(), "Not streaming. ");
  SupportAppState all{true, false, true, true, true, true, true, true, std::nullopt};
  EXPECT_EQ(all.description(),
            "Not started. Not streaming. Paused. Still initiating. Failed to start. Failed to inititate. "
            "Stopped. ");

  TarselClientModel model;
  model.state.value = TarselClientModel::TarselClientState::HandshakeFailed{
      {"Conflicting clients", TarselSocketHandshakeErrorCode::conflict}};
  EXPECT_EQ(model.stateDescription(), "handshakeFailed Conflicting clients");
  model.state.value = TarselClientModel::TarselClientState::DoingHandshake{};
  EXPECT_EQ(model.stateDescription(), "doingHandshake");

  // Equality goes by payloads.
  TarselClientModel::GroupKeyState a{TarselClientModel::GroupKeyState::ValidatedGroupKey{{"Ann", 42}}};
  TarselClientModel::GroupKeyState b{TarselClientModel::GroupKeyState::ValidatedGroupKey{{"Ann", 43}}};
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tarsel
