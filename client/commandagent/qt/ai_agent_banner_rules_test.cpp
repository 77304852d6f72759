#include "client/commandagent/qt/ai_agent_banner_rules.h"

#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using State = AIAgentModel::ElevatedSessionState;
using D = AIAgentDebounce;

TEST(AIAgentBannerRulesTest, EachElevatedStateSetsTheFlagsAndTheWait) {
  const AIAgentBannerFlags passwordUp{true, false, std::nullopt};
  const AIAgentBannerFlags automationUp{false, true, std::nullopt};
  const AIAgentBannerFlags failedBefore{false, false, std::string("old")};
  struct Case {
    AIAgentBannerFlags before;
    State state;
    AIAgentBannerStep step;
  };
  const std::vector<Case> cases = {
      {passwordUp, State::idle(), {{}, D::cancel}},
      {passwordUp, State::launching(), {{}, D::cancel}},
      {automationUp, State::ready(), {{}, D::cancel}},
      // Waiting hides the automation banner but leaves the password flag and the message to the wait.
      {automationUp, State::waitingForPassword(), {{false, false, std::nullopt}, D::start}},
      {passwordUp, State::waitingForPassword(), {passwordUp, D::start}},
      {failedBefore, State::waitingForPassword(), {failedBefore, D::start}},
      {passwordUp, State::terminalAutomationDenied(), {automationUp, D::cancel}},
      {passwordUp, State::failed("denied"), {{false, false, std::string("denied")}, D::cancel}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(aiAgentBannerStep(c.before, c.state), c.step) << c.state.description();
}

TEST(AIAgentBannerRulesTest, TheWaitShowsThePasswordBannerOnlyWhileStillWaiting) {
  const AIAgentBannerFlags before{false, false, std::string("old")};
  EXPECT_EQ(aiAgentPasswordWaitElapsed(before, State::waitingForPassword()),
            (AIAgentBannerFlags{true, false, std::nullopt}));
  EXPECT_EQ(aiAgentPasswordWaitElapsed(before, State::ready()), before);
}

TEST(AIAgentBannerRulesTest, AtMostOneBannerAndNoneWithoutTheFeature) {
  EXPECT_EQ(aiAgentVisibleBanner(true, {true, true, std::nullopt}), AIAgentBanner::terminalAutomation);
  EXPECT_EQ(aiAgentVisibleBanner(true, {true, false, std::nullopt}), AIAgentBanner::elevatedPassword);
  EXPECT_EQ(aiAgentVisibleBanner(true, {}), AIAgentBanner::none);
  EXPECT_EQ(aiAgentVisibleBanner(false, {true, true, std::nullopt}), AIAgentBanner::none);

  EXPECT_FALSE(aiAgentFeatureEnabled(std::nullopt));
  SessionModel session;
  EXPECT_FALSE(aiAgentFeatureEnabled(session));
  session.sessionConfig.emplace();
  session.sessionConfig->sessionFeatures.aiAgent = true;
  EXPECT_TRUE(aiAgentFeatureEnabled(session));
}

}  // namespace
}  // namespace orvanta
