#include "client/transport/channels/laser_pointer_channel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/transport/channels/recording_channel_delegates.h"
#include "client/transport/fake_transport_registry.h"

namespace orvanta {
namespace {

using Json = platform::socketio::Json;

class LaserPointerChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.models->providesSession = true;
    grant(PermissionPrivilege::laserpointer);
    channel->setDelegate(delegate);
  }
  void grant(std::optional<PermissionPrivilege> privilege) {
    SessionModel model;
    if (privilege)
      model.approvedPermissionRequests.push_back({"c1", "Ada", *privilege, {}});
    registry.models->session->set(model);
  }
  std::vector<std::string> send(const char* message) {
    delegate->clear();
    channel->pubEventHandler(Json::parse(message), {});
    return delegate->calls();
  }

  test::FakeTransportRegistry registry;
  std::shared_ptr<LaserPointerChannel> channel = std::make_shared<LaserPointerChannel>(registry.provider());
  std::shared_ptr<test::RecordingChannelDelegates> delegate =
      std::make_shared<test::RecordingChannelDelegates>();
};

TEST_F(LaserPointerChannelTest, MovesAndClicksGoToTheLoopUntilTheFirstBadItem) {
  struct Case {
    const char* message;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {R"(["lp", {"value": {"ev": "mousemove", "x": 10, "y": 0}}, "k"])", {"move(10,0)"}},
      {R"(["lp", {"value": {"ev": "leftmouseup", "x": 1.5, "y": 2}}, "k"])", {"pulse(1.5,2)"}},
      {R"(["lp", {"value": {"ev": "mousemove", "x": 1, "y": 1}}, 3, {"value": {"ev": "leftmouseup", "x": 2, "y": 2}}, "k"])",
       {"move(1,1)", "pulse(2,2)"}},
      {R"(["lp", {"value": {"ev": "leftmousedown", "x": 1, "y": 1}}, {"value": {"ev": "mousemove", "x": 2, "y": 2}}, "k"])",
       {}},
      {R"(["lp", {"value": {"ev": "mousemove", "x": 1, "y": 1}}, {"value": {"ev": "mousemove", "x": 2}}, {"value": {"ev": "mousemove", "x": 3, "y": 3}}, "k"])",
       {"move(1,1)"}},
      {R"(["lp", {"value": {"ev": "mousemove", "x": "1", "y": 1}}, "k"])", {}},
      {R"(["lp", {"value": {"ev": 1, "x": 1, "y": 1}}, "k"])", {}},
      {R"(["lp", {"value": "mousemove"}, {"value": {"ev": "mousemove", "x": 1, "y": 1}}, "k"])", {}},
      {R"(["lp", {"value": {"ev": "mousemove", "x": 1, "y": 1}}, 5])", {}},
      {R"(["lp", {"value": {"ev": "mousemove", "x": 1, "y": 1}}])", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(send(c.message), c.calls) << c.message;
}

TEST_F(LaserPointerChannelTest, NothingIsDrawnWithoutALaserPointerGrant) {
  const char* move = R"(["lp", {"value": {"ev": "mousemove", "x": 1, "y": 1}}, "k"])";
  grant(std::nullopt);
  EXPECT_TRUE(send(move).empty());
  grant(PermissionPrivilege::remotecontrol);
  EXPECT_TRUE(send(move).empty());
  registry.models->providesSession = false;
  EXPECT_TRUE(send(move).empty());
  registry.models->providesSession = true;
  grant(PermissionPrivilege::laserpointer);
  EXPECT_EQ(send(move), std::vector<std::string>{"move(1,1)"});
  delegate.reset();
  channel->pubEventHandler(Json::parse(move), {});
}

}  // namespace
}  // namespace orvanta
