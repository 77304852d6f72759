#include "client/transport/channels/privacy_curtain_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/transport/channels/permission_reading.h"
#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

class PrivacyCurtainChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The user approved Ada's curtain request: the published values decide what shows.
    registry.models->providesSession = true;
    registry.models->session->set(sessionWith(true));
    channel->setDelegate(curtain);
    channel->setPermissionsDelegate(session);
  }

  static SessionModel sessionWith(bool curtainApproved) {
    SessionModel model;
    model.configuration.attendeeList["c1"].name = "Ada";
    if (curtainApproved)
      model.approvedPermissionRequests.push_back(
          {"c1", "Ada", PermissionPrivilege::privacycurtain, permission_reading::now()});
    return model;
  }

  // The calls of both loops in one list: the session loop's marked "session:".
  std::vector<std::string> calls() const {
    std::vector<std::string> all = curtain->calls();
    for (const auto& call : session->calls())
      all.push_back("session:" + call);
    return all;
  }
  void clear() {
    curtain->clear();
    session->clear();
  }

  test::FakeTransportRegistry registry;
  std::shared_ptr<PrivacyCurtainChannel> channel =
      std::make_shared<PrivacyCurtainChannel>(registry.provider());
  std::shared_ptr<test::RecordingChannelDelegates> curtain =
      std::make_shared<test::RecordingChannelDelegates>();
  std::shared_ptr<test::RecordingChannelDelegates> session =
      std::make_shared<test::RecordingChannelDelegates>();
  test::LogCapture log;
};

TEST_F(PrivacyCurtainChannelTest, PublishedValuesRequestWithdrawShowAndHide) {
  struct Case {
    const char* message;
    std::vector<std::string> calls;
    bool error;
  };
  const std::vector<Case> cases = {
      {R"(["privacycurtain", {"value": 1, "s": "c1", "ts": 5}, "requested"])",
       {"requestor:Ada", "session:requested:c1|Ada|privacy-curtain"},
       false},
      {R"(["privacycurtain", {"value": 0, "s": "c1"}, "requested"])",
       {"session:removed:c1|privacy-curtain"},
       false},
      {R"(["privacycurtain", {"value": 2, "s": "c9"}, "requested"])",
       {"session:removed:c9|privacy-curtain"},
       false},
      {R"(["privacycurtain", {"value": 1, "s": "c1"}, "enabled"])", {"show"}, false},
      {R"(["privacycurtain", {"value": 0, "s": "c1"}, "enabled"])", {"hide"}, false},
      {R"(["privacycurtain", {"value": 2, "s": "c1"}, "enabled"])", {}, false},
      {R"(["privacycurtain", {"value": 1, "s": "c1"}, "other"])", {}, false},
      {R"(["privacycurtain", {"value": true, "s": "c1"}, "enabled"])", {}, true},
      {R"(["privacycurtain", {"value": "1", "s": "c1"}, "enabled"])", {}, true},
      {R"(["privacycurtain", {"value": 1}, "enabled"])", {}, true},
      {R"(["privacycurtain", {"value": 1, "s": "c1"}, 3])", {}, true},
      {R"(["privacycurtain", {"value": 1, "s": "c1"}])", {}, true},
      {R"(["privacycurtain", [1], "enabled"])", {}, true},
  };
  for (const auto& c : cases) {
    clear();
    test::LogCapture caseLog;
    channel->pubEventHandler(Json::parse(c.message), {});
    EXPECT_EQ(calls(), c.calls) << c.message;
    test::settle(caseLog);
    bool error = false;
    bool debugLine = false;
    for (const auto& entry : caseLog.entries()) {
      error |= entry.component == "privacycurtain" && entry.verbosity == LoggerVerbosity::error &&
               entry.message == "Incorrect JSON in PrivacyCurtainChannel pubEventHandler";
      debugLine |= entry.component == "Privacy Curtain Channel" &&
                   entry.message == "Data from PrivacyCurtainChannel: " + Json::parse(c.message).dump();
    }
    EXPECT_EQ(error, c.error) << c.message;
    EXPECT_TRUE(debugLine) << c.message;
  }
}

TEST_F(PrivacyCurtainChannelTest, ASubscriptionRequestsAndShowsOnlyWithBothValuesComplete) {
  struct Case {
    const char* sharedData;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {R"({"requested": {"value": 1, "s": "c1", "ts": 1700000000999}, "enabled": {"value": 1}})",
       {"requestor:Ada", "show", "session:requested:c1|Ada|privacy-curtain"}},
      {R"({"requested": {"value": 1, "s": "c1", "ts": 1700000000999}, "enabled": {"value": 0}})",
       {"session:requested:c1|Ada|privacy-curtain"}},
      {R"({"requested": {"value": 0, "s": "c2", "ts": 1}, "enabled": {"value": 1}})",
       {"requestor:Agent", "show"}},
      {R"({"enabled": {"value": 1}})", {}},
      {R"({"requested": {"value": 1, "s": "c1"}, "enabled": {"value": 1}})", {}},
      {R"({"requested": {"value": 1, "s": "c1", "ts": 1}, "enabled": {"value": true}})", {}},
      {R"({"requested": [1], "enabled": {"value": 1}})", {}},
  };
  for (const auto& c : cases) {
    clear();
    channel->childSubscribeHandler(
        Json::parse(std::string(R"([null, {"sharedData": )") + c.sharedData + "}]"));
    EXPECT_EQ(calls(), c.calls) << c.sharedData;
  }
  clear();
  channel->childSubscribeHandler(Json::parse(
      R"([null, {"sharedData": {"requested": {"value": 1, "s": "c1", "ts": 1700000000999}, "enabled": {"value": 0}}}])"));
  const auto requests = session->requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].date.time_since_epoch().count(), 1700000000.0);
}

// The service's "enabled" alone used to show the curtain and shut out local input; now only a curtain the user
// approved (or a session that approves by itself) is shown. Hiding is always allowed.
TEST_F(PrivacyCurtainChannelTest, TheCurtainShowsOnlyWhenTheUserApprovedIt) {
  struct Case {
    const char* what;
    SessionModel model;
    std::vector<std::string> published;
    std::vector<std::string> subscribed;
  };
  SessionModel automatic = sessionWith(false);
  automatic.permissionsApprovalType = SessionModel::PermissionRequestApprovalType::autoApprove;
  const std::vector<Case> cases = {
      {"never approved", sessionWith(false), {}, {"session:requested:c1|Ada|privacy-curtain"}},
      {"approved",
       sessionWith(true),
       {"show"},
       {"requestor:Ada", "show", "session:requested:c1|Ada|privacy-curtain"}},
      {"approving by itself",
       automatic,
       {"show"},
       {"requestor:Ada", "show", "session:requested:c1|Ada|privacy-curtain"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    registry.models->session->set(c.model);
    clear();
    test::LogCapture caseLog;
    channel->pubEventHandler(Json::parse(R"(["privacycurtain", {"value": 1, "s": "c1"}, "enabled"])"), {});
    EXPECT_EQ(calls(), c.published);
    clear();
    channel->childSubscribeHandler(Json::parse(
        R"([null, {"sharedData": {"requested": {"value": 1, "s": "c1", "ts": 1}, "enabled": {"value": 1}}}])"));
    EXPECT_EQ(calls(), c.subscribed);
    clear();
    channel->pubEventHandler(Json::parse(R"(["privacycurtain", {"value": 0, "s": "c1"}, "enabled"])"), {});
    EXPECT_EQ(calls(), std::vector<std::string>{"hide"});
    test::settle(caseLog);
    bool refusal = false;
    for (const auto& entry : caseLog.entries())
      refusal |= entry.verbosity == LoggerVerbosity::warning &&
                 entry.message == "Refused to show the privacy curtain: the user did not approve it";
    EXPECT_EQ(refusal, c.published.empty());
  }
}

TEST_F(PrivacyCurtainChannelTest, TheWritesPublishTheirValueAndReadTheAcknowledgement) {
  std::vector<std::string> results;
  auto record = [&](const char* name) {
    return [&results, name](bool ok) { results.push_back(std::string(name) + (ok ? ":true" : ":false")); };
  };
  channel->sendEnabled(record("sendEnabled"));
  channel->sendEnabled(record("sendEnabled"));
  channel->confirmEnabled(record("confirmEnabled"));
  channel->clearRequested(record("clearRequested"));
  channel->confirmEnabled();
  auto emitted = registry.socket->emitted();
  ASSERT_EQ(emitted.size(), 5u);
  const std::vector<std::pair<const char*, const char*>> expected = {{"enabled", "false"},
                                                                     {"enabled", "false"},
                                                                     {"enabled", "true"},
                                                                     {"requested", "false"},
                                                                     {"enabled", "true"}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(emitted[i].event, "request-set");
    const Json& items = emitted[i].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], "privacycurtain");
    ASSERT_EQ(items[1].size(), 4u);
    EXPECT_EQ(items[1][0], expected[i].first);
    EXPECT_EQ(items[1][1].dump(), expected[i].second);
    EXPECT_TRUE(items[1][2].is_number_integer());
    EXPECT_EQ(items[1][3], "test");
  }
  emitted[0].completion(Json::array());
  emitted[1].completion(Json::parse(R"(["NO ACK"])"));
  emitted[2].completion(Json::parse(R"(["NO ACK"])"));
  emitted[3].completion(Json::parse(R"([{"ok": true}])"));
  emitted[4].completion(Json::array());
  EXPECT_EQ(results, (std::vector<std::string>{"sendEnabled:true", "sendEnabled:false", "confirmEnabled:true",
                                               "clearRequested:true"}));
}

TEST_F(PrivacyCurtainChannelTest, WithoutTheLoopsValuesAreDropped) {
  curtain.reset();
  session.reset();
  channel->pubEventHandler(Json::parse(R"(["privacycurtain", {"value": 1, "s": "c1"}, "requested"])"), {});
  channel->pubEventHandler(Json::parse(R"(["privacycurtain", {"value": 1, "s": "c1"}, "enabled"])"), {});
  channel->childSubscribeHandler(Json::parse(
      R"([null, {"sharedData": {"requested": {"value": 1, "s": "c1", "ts": 1}, "enabled": {"value": 1}}}])"));
  test::settle(log);
  for (const auto& entry : log.entries())
    EXPECT_NE(entry.component, "Privacy Curtain Delegate") << entry.message;
}

}  // namespace
}  // namespace orvanta
