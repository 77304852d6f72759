#include "client/control/state/state_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/framework/registry/the_services.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/the_communication_service.h"
#include "tests/support/eventually.h"
#include "tests/support/reducer_table.h"

namespace orvanta {
namespace {

using U = StateUserEvent;
using F = StateEffectsFeedbackEvent;
using Json = platform::socketio::Json;
using Case = test::ReducerCase<StateModel, StateLoopEvent, StateEffect>;

StateModel state(bool focusOnChat, bool streamPaused) {
  return StateModel{.focusOnChat = focusOnChat, .streamPaused = streamPaused};
}

StateEffect save(bool focusOnChat) {
  return StateEffect{StateEffect::SaveFocusOnChatValue{focusOnChat}};
}

TEST(StateReducerTest, EveryEventOnEveryModel) {
  std::vector<Case> cases;
  for (bool focus : {true, false}) {
    for (bool paused : {true, false}) {
      const StateModel model = state(focus, paused);
      const std::string name = model.description();
      cases.push_back({name + " user focus true",
                       model,
                       U{U::AddFocusOnChatValue{true}},
                       state(true, paused),
                       {save(true)}});
      cases.push_back({name + " user focus false",
                       model,
                       U{U::AddFocusOnChatValue{false}},
                       state(false, paused),
                       {save(false)}});
      cases.push_back(
          {name + " shared focus true", model, F{F::InsertFocusOnChat{true}}, state(true, paused), {}});
      cases.push_back(
          {name + " shared focus false", model, F{F::InsertFocusOnChat{false}}, state(false, paused), {}});
      cases.push_back({name + " paused", model, F{F::StreamPaused{}}, state(focus, true), {}});
      cases.push_back({name + " resumed", model, F{F::StreamResumed{}}, state(focus, false), {}});
    }
  }
  test::expectReducerTable(&reduceState, cases);
}

// The loop over the real "state" channel on a fake socket.
class StateControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket));
    };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication);
    };
    registry = TheServices::create(factories);
    controller = makeController<StateController>(StateController::Options{.services = registry});
    controller->start();
  }
  void TearDown() override {
    controller->stop();
    registry->dispose();
  }

  std::shared_ptr<StateChannel> channel() const { return communication->channel<StateChannel>(); }
  bool modelBecomes(StateModel expected) {
    return test::eventually([&] { return controller->model() == expected; });
  }

  std::shared_ptr<FakeSocketService> socket = std::make_shared<FakeSocketService>();
  std::shared_ptr<TheCommunicationService> communication = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<StateController> controller;
};

TEST_F(StateControllerTest, TheChannelsMessagesChangeTheModelAndSendNothingBack) {
  EXPECT_EQ(channel()->stateDelegate().get(), static_cast<StateChannelDelegate*>(controller.get()));
  channel()->pubEventHandler(Json::parse(R"(["state", {"stream": {"value": "paused"}}])"), {});
  EXPECT_TRUE(modelBecomes(state(true, true)));
  channel()->childSubscribeHandler(
      Json::parse(R"([null, {"sharedData": {"focus-on-chat": {"value": false}}}])"));
  EXPECT_TRUE(modelBecomes(state(false, true)));
  channel()->pubEventHandler(Json::parse(R"(["state", {"stream": {"value": "broadcasting"}}])"), {});
  EXPECT_TRUE(modelBecomes(state(false, false)));
  EXPECT_TRUE(socket->emitted().empty());
}

TEST_F(StateControllerTest, TheUsersChoiceIsSavedAndSharedDataWithoutAValueRestoresTheFocus) {
  controller->typedUserEventHandler()->handle(U{U::AddFocusOnChatValue{false}});
  EXPECT_TRUE(modelBecomes(state(false, false)));
  ASSERT_TRUE(test::eventually([&] { return socket->emitted().size() == 1; }));
  const auto items = socket->emitted()[0].items;
  EXPECT_EQ(items[0], "state");
  EXPECT_EQ(items[1][0], "focus-on-chat");
  EXPECT_EQ(items[1][1], false);
  channel()->childSubscribeHandler(Json::parse(R"([null, {"sharedData": {}}])"));
  EXPECT_TRUE(modelBecomes(state(true, false)));
}

}  // namespace
}  // namespace orvanta
