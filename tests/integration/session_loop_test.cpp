// The session loop's effects reaching the Node peer's session server through the real socket service and
// channels: ending the meeting, a grant after the revocation of every earlier one, and the pause request.
#include <gtest/gtest.h>

#include <any>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

#include "client/control/session/session_controller.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/transport/events/transport_events.h"
#include "tests/integration/joined_session_fixture.h"

namespace orvanta {
namespace {

// Counts the transport loop's stops; every other event for other loops is dropped.
class TransportStops final : public EventDispatchService {
 public:
  int count() {
    std::lock_guard guard(lock_);
    return stops_;
  }
  void sendUserEvent(std::type_index, std::any) override {}
  void sendUserEventAsync(std::type_index, std::any, Completion) override {}
  void sendExternalEvent(std::type_index type, std::any event) override { record(type, event); }
  void sendExternalEventAsync(std::type_index type, std::any event, Completion) override {
    record(type, event);
  }

 private:
  void record(std::type_index type, const std::any& event) {
    if (type != typeid(TransportExternalEvent))
      return;
    if (std::holds_alternative<TransportExternalEvent::Stop>(
            std::any_cast<const TransportExternalEvent&>(event).value)) {
      std::lock_guard guard(lock_);
      ++stops_;
    }
  }
  std::mutex lock_;
  int stops_ = 0;
};

class SessionLoopWireTest : public test::JoinedSessionTest {
 protected:
  void startLoop() {
    join(SessionModel{});
    controller_ = makeController<SessionController>(
        SessionController::Options{.services = registry_, .eventDispatch = stops_});
    controller_->start();
    controller_->dispatchEventSync(
        SessionEffectsFeedbackEvent{SessionEffectsFeedbackEvent::DidUpdateSessionID{"S-wire"}});
  }
  void TearDown() override {
    if (controller_)
      controller_->stop();
    test::JoinedSessionTest::TearDown();
  }

  // The arguments of every event named `event` on `channel` that the peer received, in order.
  std::vector<Json> received(const std::string& event, const std::string& channel) {
    std::vector<Json> found;
    for (const auto& entry : peer_->log(nsp_))
      if (entry.value("event", "") == event && entry["args"].is_array() && entry["args"][0] == channel)
        found.push_back(Json::parse(entry["args"].dump()));
    return found;
  }

  std::shared_ptr<TransportStops> stops_ = std::make_shared<TransportStops>();
  std::shared_ptr<SessionController> controller_;
};

TEST_F(SessionLoopWireTest, EndingTheMeetingTellsTheServerThenStopsTheTransport) {
  startLoop();
  controller_->dispatchEventSync(SessionUserEvent{SessionUserEvent::EndSession{}});
  // Other host commands may reach the peer first: the wait is for the end of the meeting itself.
  const auto endMeeting = [&] {
    for (const auto& args : received("command", "host_commands"))
      if (args[1] == "endMeeting" && args[2] == true)
        return true;
    return false;
  };
  EXPECT_TRUE(test::eventually(endMeeting));
  EXPECT_TRUE(test::eventually([&] { return stops_->count() == 1; })) << "after the server's acknowledgement";
}

TEST_F(SessionLoopWireTest, AGrantFollowsTheRevocationOfEveryEarlierOne) {
  peer_->script({{"nsp", nsp_}, {"acks", {{"command", Json::array({Json{{"success", true}}})}}}});
  startLoop();
  const PermissionRequest remote{"v-7", "Alex", PermissionPrivilege::remotecontrol, {}};
  controller_->dispatchEventSync(SessionUserEvent{SessionUserEvent::ApprovePermissionRequest{remote, false}});
  ASSERT_TRUE(test::eventually([&] { return controller_->model().approvedPermissionRequests.size() == 1; }));
  const auto commands = received("command", "permission_grants");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0][1], "revokeAll");
  EXPECT_EQ(commands[1][1], "grant");
  EXPECT_EQ(commands[1][2], (Json{{"cid", "v-7"}, {"operation", "remote-control"}}));
}

TEST_F(SessionLoopWireTest, PausingAsksTheServerToPauseTheStream) {
  startLoop();
  controller_->dispatchEventSync(SessionUserEvent{SessionUserEvent::PauseSession{}});
  ASSERT_TRUE(test::eventually([&] { return !received("request-set", "state").empty(); }));
  const auto request = received("request-set", "state")[0];
  // [values, time, source]
  EXPECT_EQ(request[1][0], (Json{{"room", "open"}, {"stream", "paused"}, {"broadcast", "paused"}}));
  EXPECT_EQ(request[1][2], "test");
  EXPECT_EQ(controller_->model().state, SessionModel::SessionState::pausing());
}

}  // namespace
}  // namespace orvanta
