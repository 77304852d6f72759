#include "client/transport/channels/permission_requests_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/fake_transport_registry.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;
constexpr std::string_view kPermissionRequestsChannelComponent = "Permissions Requests Channel";

SessionModel sessionWithTechnicians() {
  SessionModel model;
  model.configuration.attendeeList["c1"].name = "Ada";
  model.configuration.archivedAttendeeList["c2"].name = "Grace";
  return model;
}

class PermissionRequestsChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.models->providesSession = true;
    registry.models->session->set(sessionWithTechnicians());
    channel->setDelegate(delegate);
  }

  bool logged(LoggerVerbosity verbosity, const std::string& message) const {
    test::settle(log);
    for (const auto& entry : log.entries())
      if (entry.component == kPermissionRequestsChannelComponent && entry.verbosity == verbosity &&
          entry.message == message)
        return true;
    return false;
  }

  test::FakeTransportRegistry registry;
  std::shared_ptr<PermissionRequestsChannel> channel =
      std::make_shared<PermissionRequestsChannel>(registry.provider());
  std::shared_ptr<test::RecordingChannelDelegates> delegate =
      std::make_shared<test::RecordingChannelDelegates>();
  test::LogCapture log;
};

TEST_F(PermissionRequestsChannelTest, PublishedRequestsReachTheSessionLoopDatedAtReceipt) {
  struct Case {
    const char* message;
    std::vector<std::string> calls;
    LoggerVerbosity verbosity;
    std::string line;
  };
  const std::vector<Case> cases = {
      {R"(["permission_requests", {"value": "remote-control", "s": "c1", "ts": 5}, "c1"])",
       {"requested:c1|Ada|remote-control"},
       LoggerVerbosity::info,
       "[PermissionRequests] SERVER→CLIENT pub: permission requested | operation=remote-control | "
       "connectionId=c1 | type=remote-control"},
      {R"(["permission_requests", {"value": "privacy-curtain", "s": "c2"}, "c2"])",
       {"requested:c2|Grace|privacy-curtain"},
       LoggerVerbosity::info,
       "[PermissionRequests] SERVER→CLIENT pub: permission requested | operation=privacy-curtain | "
       "connectionId=c2 | type=annotation/laser-pointer"},
      {R"(["permission_requests", {"value": "laser-pointer", "s": "c9"}])",
       {"requested:c9|Agent|laser-pointer"},
       LoggerVerbosity::info,
       "[PermissionRequests] SERVER→CLIENT pub: permission requested | operation=laser-pointer | "
       "connectionId=c9 | type=annotation/laser-pointer"},
      {R"(["permission_requests", {"value": "screen", "s": "c1"}, "c1"])",
       {},
       LoggerVerbosity::warning,
       "Failed to create PermissionPrivlege from request data: screen"},
      {R"(["permission_requests", {"value": "remote-control", "s": 7}, "c1"])",
       {},
       LoggerVerbosity::warning,
       R"(Failed to extract request from data: {"value":"remote-control","s":7})"},
      {R"(["permission_requests", {"s": "c1"}, "c1"])",
       {},
       LoggerVerbosity::warning,
       R"(Failed to extract request from data: {"s":"c1"})"},
      {R"(["permission_requests", "remote-control", "c1"])",
       {},
       LoggerVerbosity::warning,
       R"(Failed to extract request from data: "remote-control")"},
      {R"(["permission_requests"])",
       {},
       LoggerVerbosity::warning,
       "Failed to extract request from data: nil"},
  };
  for (const auto& c : cases) {
    delegate->clear();
    const auto before = std::chrono::system_clock::now();
    channel->pubEventHandler(Json::parse(c.message), {});
    const auto after = std::chrono::system_clock::now();
    EXPECT_EQ(delegate->calls(), c.calls) << c.message;
    EXPECT_TRUE(logged(c.verbosity, c.line)) << c.message;
    for (const auto& request : delegate->requests()) {
      EXPECT_GE(request.date, before);
      EXPECT_LE(request.date, after);
    }
  }
}

TEST_F(PermissionRequestsChannelTest, InitialRequestsGoInWireOrderDatedAtTheirWholeSecond) {
  channel->handleSubscribeAck(Json::parse(R"([null, {"sharedData": {
      "k2": {"value": "privacy-curtain", "s": "c2", "ts": 1700000001999},
      "k1": {"value": "remote-control", "s": "c1", "ts": 1700000000000},
      "k3": {"value": "keyboard", "s": "c1", "ts": 1},
      "k4": {"value": "remote-control", "s": "c1", "ts": "1"},
      "k5": {"value": "remote-control", "s": "c1", "ts": 1.5},
      "k6": {"value": "remote-control", "ts": 1},
      "k7": "remote-control"}}])"));
  EXPECT_EQ(delegate->calls(), (std::vector<std::string>{"requested:c2|Grace|privacy-curtain",
                                                         "requested:c1|Ada|remote-control"}));
  const auto requests = delegate->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].date.time_since_epoch().count(), 1700000001.0);
  EXPECT_EQ(requests[1].date.time_since_epoch().count(), 1700000000.0);
  EXPECT_TRUE(
      logged(LoggerVerbosity::info,
             "[PermissionRequests] SERVER→CLIENT childSubscribe: initial shared data with 7 request(s)"));
  EXPECT_TRUE(logged(LoggerVerbosity::warning, "Unable to construct PermissionPrivilege from keyboard"));
}

TEST_F(PermissionRequestsChannelTest, ASubscriptionWithoutSharedDataLogsNothing) {
  channel->handleSubscribeAck(Json::parse(R"([null, {"options": {}}])"));
  EXPECT_TRUE(delegate->calls().empty());
  test::settle(log);
  for (const auto& entry : log.entries())
    EXPECT_NE(entry.component, kPermissionRequestsChannelComponent) << entry.message;
}

TEST_F(PermissionRequestsChannelTest, ARemovedItemWithdrawsEveryRequestOfTheTechnician) {
  channel->removedEventHandler(Json::parse(R"(["permission_requests", "c1"])"), {});
  channel->removedEventHandler(Json::parse(R"(["permission_requests", {"s": "c1"}])"), {});
  channel->removedEventHandler(Json::parse(R"(["permission_requests"])"), {});
  EXPECT_EQ(delegate->calls(), std::vector<std::string>{"removed:c1|any"});
  EXPECT_TRUE(
      logged(LoggerVerbosity::info,
             "[PermissionRequests] SERVER→CLIENT removed: permission request canceled | connectionId=c1"));
  EXPECT_TRUE(logged(LoggerVerbosity::warning, "Failed to extract id from removeEvent message."));
}

TEST_F(PermissionRequestsChannelTest, WithoutASessionLoopRequestsAreDropped) {
  delegate.reset();
  channel->pubEventHandler(
      Json::parse(R"(["permission_requests", {"value": "remote-control", "s": "c1"}, "c1"])"), {});
  channel->removedEventHandler(Json::parse(R"(["permission_requests", "c1"])"), {});
  EXPECT_TRUE(
      logged(LoggerVerbosity::info,
             "[PermissionRequests] SERVER→CLIENT removed: permission request canceled | connectionId=c1"));
}

}  // namespace
}  // namespace orvanta
