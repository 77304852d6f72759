#include "client/transport/channels/permission_grants_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
constexpr std::string_view kPermissionGrantsChannelComponent = "Permissions Grants Channel";

class PermissionGrantsChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SessionModel model;
    model.configuration.attendeeList["c1"].name = "Ada";
    registry.models->providesSession = true;
    registry.models->session->set(model);
    channel->setDelegate(delegate);
  }

  bool logged(LoggerVerbosity verbosity, const std::string& message) const {
    test::settle(log);
    for (const auto& entry : log.entries())
      if (entry.component == kPermissionGrantsChannelComponent && entry.verbosity == verbosity &&
          entry.message == message)
        return true;
    return false;
  }
  bool warned() const {
    test::settle(log);
    for (const auto& entry : log.entries())
      if (entry.component == kPermissionGrantsChannelComponent && entry.verbosity == LoggerVerbosity::warning)
        return true;
    return false;
  }

  // The results a completion was called with.
  struct Results {
    std::vector<bool> values;
    PermissionGrantsChannel::Completion completion() {
      return [this](bool value) { values.push_back(value); };
    }
  };

  test::FakeTransportRegistry registry;
  std::shared_ptr<PermissionGrantsChannel> channel =
      std::make_shared<PermissionGrantsChannel>(registry.provider());
  std::shared_ptr<test::RecordingChannelDelegates> delegate =
      std::make_shared<test::RecordingChannelDelegates>();
  test::LogCapture log;
};

TEST_F(PermissionGrantsChannelTest, GrantAndDenySendTheirCommandAndEveryAnswerCompletesOnce) {
  const PermissionRequest request{"c1", "Ada", PermissionPrivilege::laserpointer, {}};
  struct Case {
    const char* answer;
    bool result;
    bool warning;
  };
  const std::vector<Case> cases = {
      {R"([{"success": true}])", true, false},
      {R"([{"success": false}, 1])", false, false},
      {R"([{"success": "true"}])", false, false},
      {R"([{}])", false, false},
      {R"(["NO ACK"])", false, true},
      {R"([])", false, true},
      {R"([null, {"success": true}])", false, true},
  };
  for (const std::string command : {"grant", "deny"}) {
    for (const auto& c : cases) {
      registry.socket->clearEmitted();
      Results results;
      if (command == "grant")
        channel->grant(request, results.completion());
      else
        channel->deny(request, results.completion());
      auto emitted = registry.socket->emitted();
      ASSERT_EQ(emitted.size(), 1u);
      EXPECT_EQ(emitted[0].event, "command");
      EXPECT_EQ(emitted[0].items.dump(),
                R"(["permission_grants",")" + command + R"(",{"cid":"c1","operation":"laser-pointer"}])");
      EXPECT_EQ(emitted[0].timeout, 2);
      test::LogCapture answerLog;
      emitted[0].completion(Json::parse(c.answer));
      EXPECT_EQ(results.values, std::vector<bool>{c.result}) << command << " " << c.answer;
      test::settle(answerLog);
      bool warning = false;
      for (const auto& entry : answerLog.entries())
        warning |= entry.verbosity == LoggerVerbosity::warning &&
                   entry.message == "Failed to extract ack in data: " + Json::parse(c.answer).dump();
      EXPECT_EQ(warning, c.warning) << command << " " << c.answer;
    }
  }
  EXPECT_TRUE(logged(LoggerVerbosity::info,
                     "[PermissionGrants] CLIENT→SERVER grant | operation=laser-pointer | connectionId=c1"));
  EXPECT_TRUE(logged(LoggerVerbosity::info,
                     "[PermissionGrants] CLIENT→SERVER deny | operation=laser-pointer | connectionId=c1"));
}

TEST_F(PermissionGrantsChannelTest, AGrantWithoutAConnectedSocketCompletesWithFalse) {
  registry.socket->manager = false;
  Results results;
  channel->grant({"c1", "Ada", PermissionPrivilege::remotecontrol, {}}, results.completion());
  channel->grant({"c1", "Ada", PermissionPrivilege::remotecontrol, {}});
  EXPECT_TRUE(registry.socket->emitted().empty());
  EXPECT_EQ(results.values, std::vector<bool>{false});
}

TEST_F(PermissionGrantsChannelTest, RevokeAllFailsOnlyOnATimeOut) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {R"(["NO ACK"])", false}, {R"([])", true}, {R"([{"ok": true}])", true}, {R"(["later"])", true}};
  for (const auto& [answer, result] : cases) {
    registry.socket->clearEmitted();
    Results results;
    channel->revokeAll(results.completion());
    auto emitted = registry.socket->emitted();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].items.dump(), R"(["permission_grants","revokeAll",null])");
    emitted[0].completion(Json::parse(answer));
    EXPECT_EQ(results.values, std::vector<bool>{result}) << answer;
  }
  EXPECT_TRUE(
      logged(LoggerVerbosity::info, "[PermissionGrants] CLIENT→SERVER revokeAll (revoking all permissions)"));
}

constexpr const char* kGrants = R"({
    "c3": {"value": {"privacy-curtain": 1, "remote-control": 1}},
    "c1": {"value": {"remote-control": 1}},
    "c2": {"value": {"laser-pointer": 0}},
    "c4": {"value": {}},
    "c5": 3,
    "c6": {"value": {"bogus": 1}},
    "c7": {"value": {"laser-pointer": 1, "remote-control": 1}},
    "c8": {"value": {"remote-control": true}},
    "c9": {"value": ["remote-control", 1]}})";

TEST_F(PermissionGrantsChannelTest, AFetchAnswerListsTheFirstGrantedPrivilegeOfEachItem) {
  struct Case {
    std::string answer;
    std::vector<std::string> requests;
  };
  const std::vector<Case> cases = {
      {std::string("[null, ") + kGrants + "]",
       {"c3|Agent|privacy-curtain", "c1|Ada|remote-control", "c7|Agent|laser-pointer"}},
      {std::string("[") + kGrants + "]",
       {"c3|Agent|privacy-curtain", "c1|Ada|remote-control", "c7|Agent|laser-pointer"}},
      {"[]", {}},
      {"[null]", {}},
      {R"(["NO ACK"])", {}},
      {R"([null, [1, 2]])", {}},
  };
  for (const auto& c : cases) {
    std::optional<std::vector<std::string>> received;
    channel->handleFetchResponse(Json::parse(c.answer), [&](std::vector<PermissionRequest> requests) {
      received.emplace();
      for (const auto& request : requests)
        received->push_back(test::RecordingChannelDelegates::text(request));
    });
    ASSERT_TRUE(received) << c.answer;
    EXPECT_EQ(*received, c.requests) << c.answer;
  }
  EXPECT_TRUE(
      logged(LoggerVerbosity::info, "[PermissionGrants] CLIENT→SERVER fetch response: 9 permission(s)"));
  EXPECT_TRUE(
      logged(LoggerVerbosity::info, "[PermissionGrants] CLIENT→SERVER fetch response: no data or error"));
  EXPECT_TRUE(delegate->calls().empty());
}

TEST_F(PermissionGrantsChannelTest, InitialGrantsOfRemoteControlAndLaserPointerAreApplied) {
  channel->childSubscribeHandler(Json::parse(std::string(R"([null, {"sharedData": )") + kGrants + "}]"));
  EXPECT_EQ(delegate->calls(),
            (std::vector<std::string>{"approved:c1|Ada|remote-control", "approved:c7|Agent|laser-pointer"}));
  EXPECT_TRUE(
      logged(LoggerVerbosity::info,
             "[PermissionGrants] SERVER→CLIENT childSubscribe: initial shared data with 9 permission(s)"));
  EXPECT_FALSE(warned());

  delegate->clear();
  channel->childSubscribeHandler(Json::parse(R"([null, {"sharedData": 1}])"));
  channel->childSubscribeHandler(Json::parse(R"([null])"));
  EXPECT_TRUE(delegate->calls().empty());
  EXPECT_TRUE(logged(LoggerVerbosity::warning, R"(Failed to extract data: {"sharedData":1})"));
  EXPECT_TRUE(logged(LoggerVerbosity::warning, "Failed to extract data: nil"));
}

TEST_F(PermissionGrantsChannelTest,
       PublishedGrantsAreLoggedAndOnlyGrantedRemoteControlOrLaserPointerApplied) {
  struct Case {
    const char* message;
    std::vector<std::string> calls;
    const char* info;  // null: no line
    bool warning;
  };
  const std::vector<Case> cases = {
      {R"(["permission_grants", {"value": {"remote-control": 1}}, "c1"])",
       {"approved:c1|Ada|remote-control"},
       "connectionId=c1 | operation=remote-control | state=1",
       false},
      {R"(["permission_grants", {"value": {"laser-pointer": 1, "remote-control": 0}}, "c2"])",
       {"approved:c2|Agent|laser-pointer"},
       "connectionId=c2 | operation=laser-pointer | state=1",
       false},
      {R"(["permission_grants", {"value": {"privacy-curtain": 1}}, "c1"])",
       {},
       "connectionId=c1 | operation=privacy-curtain | state=1",
       false},
      {R"(["permission_grants", {"value": {"remote-control": 0}}, "c1"])",
       {},
       "connectionId=c1 | operation=remote-control | state=0",
       false},
      {R"(["permission_grants", {"value": {"remote-control": "1"}}, "c1"])",
       {},
       "connectionId=c1 | operation=remote-control | state=-1",
       true},
      {R"(["permission_grants", {"value": {"remote-control": 1}}, 5])",
       {},
       "connectionId=unknown | operation=remote-control | state=1",
       true},
      {R"(["permission_grants", {"value": {}}, "c1"])",
       {},
       "connectionId=c1 | operation=unknown | state=-1",
       true},
      {R"(["permission_grants", {"value": {"screen": 1}}, "c1"])",
       {},
       "connectionId=c1 | operation=screen | state=1",
       true},
      {R"(["permission_grants", {"value": {"remote-control": 1}}])", {}, nullptr, false},
      {R"(["permission_grants", [1], "c1"])", {}, nullptr, false},
  };
  for (const auto& c : cases) {
    delegate->clear();
    test::LogCapture caseLog;
    channel->pubEventHandler(Json::parse(c.message), {});
    EXPECT_EQ(delegate->calls(), c.calls) << c.message;
    test::settle(caseLog);
    std::vector<std::string> infos;
    bool warning = false;
    for (const auto& entry : caseLog.entries()) {
      if (entry.component != kPermissionGrantsChannelComponent)
        continue;
      if (entry.verbosity == LoggerVerbosity::warning)
        warning = entry.message.rfind("Failed to access permissions event data: ", 0) == 0;
      if (entry.message.rfind("[PermissionGrants]", 0) == 0)
        infos.push_back(entry.message);
    }
    if (c.info)
      EXPECT_EQ(
          infos,
          std::vector<std::string>{
              std::string("[PermissionGrants] SERVER→CLIENT pub: permission granted/updated | ") + c.info})
          << c.message;
    else
      EXPECT_TRUE(infos.empty()) << c.message;
    EXPECT_EQ(warning, c.warning) << c.message;
  }
  bool approvedLine = false;
  test::settle(log);
  for (const auto& entry : log.entries())
    approvedLine |=
        entry.component == kPermissionGrantsChannelComponent &&
        entry.message.rfind(R"(markPermissionRequestApproved - PermissionRequest(id: "c1", name: "Ada", )"
                            R"(privilege: remotecontrol, date: )",
                            0) == 0;
  EXPECT_TRUE(approvedLine);
}

TEST_F(PermissionGrantsChannelTest, ARemovedItemRevokesTheTechniciansGrants) {
  channel->removedEventHandler(Json::parse(R"(["permission_grants", "c1"])"), {});
  channel->removedEventHandler(Json::parse(R"(["permission_grants", 4])"), {});
  EXPECT_EQ(delegate->calls(), std::vector<std::string>{"revoked:c1"});
  EXPECT_TRUE(
      logged(LoggerVerbosity::info,
             "[PermissionGrants] SERVER→CLIENT removed: permission canceled/revoked | connectionId=c1"));
  EXPECT_TRUE(logged(LoggerVerbosity::warning, R"(Failed to extract id in data: ["permission_grants",4])"));
}

}  // namespace
}  // namespace orvanta
