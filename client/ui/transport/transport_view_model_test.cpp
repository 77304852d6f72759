#include "client/ui/transport/transport_view_model.h"

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/transport/loop/transport_controller.h"
#include "client/notifications/notifications_controller.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using Socket = platform::socketio::SocketIoStatus;
using Rtc = MediaConnectionState;
using Type = TransportModel::StreamingTransportType;
using X = TransportExternalEvent;

TransportModel modelOf(Socket socket, Rtc rtc, Type type) {
  TransportModel model;
  model.socketState = socket;
  model.webrtcState = rtc;
  model.type = type;
  return model;
}

TEST(TransportViewStateTest, FlagsFollowTheStatesAndTheTransportCarryingTheStream) {
  struct Case {
    TransportModel model;
    bool serverReconnecting, webrtcReconnecting, reconnecting, socketConnected, webrtcConnected;
  };
  const std::vector<Case> cases = {
      {TransportModel{}, false, false, false, false, false},
      {modelOf(Socket::connecting, Rtc::connected, Type::webrtc), true, false, true, false, true},
      {modelOf(Socket::disconnected, Rtc::newState, Type::socket), true, false, true, false, false},
      // A WebRTC failure interrupts the stream only while WebRTC carries it.
      {modelOf(Socket::connected, Rtc::failed, Type::socket), false, true, false, true, false},
      {modelOf(Socket::connected, Rtc::failed, Type::webrtc), false, true, true, true, false},
      {modelOf(Socket::connected, Rtc::timedOut, Type::notinited), false, true, false, true, false},
      {modelOf(Socket::connected, Rtc::connected, Type::webrtc), false, false, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model.description() + " type " + std::string(TransportModel::rawValue(c.model.type)));
    const auto state = TransportViewState::from(c.model);
    EXPECT_EQ(state.serverReconnecting, c.serverReconnecting);
    EXPECT_EQ(state.webrtcReconnecting, c.webrtcReconnecting);
    EXPECT_EQ(state.reconnecting, c.reconnecting);
    EXPECT_EQ(state.socketConnected, c.socketConnected);
    EXPECT_EQ(state.webrtcConnected, c.webrtcConnected);
  }
}

TEST(TransportViewStateTest, TextsNameEveryStateAndCopyTheModel) {
  const std::vector<std::pair<Socket, std::string>> sockets = {{Socket::notConnected, "not connected"},
                                                               {Socket::disconnected, "disconnected"},
                                                               {Socket::connecting, "connecting"},
                                                               {Socket::connected, "connected"}};
  for (const auto& [socket, text] : sockets)
    EXPECT_EQ(TransportViewState::from(modelOf(socket, Rtc::newState, Type::socket)).socketString, text);
  const std::vector<std::pair<Rtc, std::string>> rtcs = {
      {Rtc::newState, "new"},        {Rtc::connecting, "connecting"},
      {Rtc::connected, "connected"}, {Rtc::disconnected, "disconnected"},
      {Rtc::failed, "failed"},       {Rtc::closed, "closed"},
      {Rtc::timedOut, "timed out"}};
  for (const auto& [rtc, text] : rtcs)
    EXPECT_EQ(TransportViewState::from(modelOf(Socket::connected, rtc, Type::socket)).webrtcString, text);

  TransportModel model = modelOf(Socket::connected, Rtc::connected, Type::webrtc);
  model.socketStats = "Namespace: [\"/s-1\"]";
  model.webrtcStats = "rtc";
  model.proxy = TransportModel::Proxy{"http", "proxy.corp", 3128};
  const auto state = TransportViewState::from(model);
  EXPECT_EQ(state.socketStats, model.socketStats);
  EXPECT_EQ(state.webrtcStats, "rtc");
  EXPECT_EQ(state.transportType, Type::webrtc);
  EXPECT_EQ(state.proxy, model.proxy);

  EXPECT_EQ(TransportModel::streamingTransportTypeFromRaw("tiles"), Type::socket);
  EXPECT_EQ(TransportModel::streamingTransportTypeFromRaw("socket"), std::nullopt);
}

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_transport_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The real transport and notifications loops behind the registry (no socket or media service: the transport
// loop only keeps its model).
class TransportViewModelTest : public testing::Test {
 protected:
  TransportViewModelTest() {
    application();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] {
      controllers_ = std::make_shared<TheControllerService>(std::make_shared<test::FunctionControllerFactory>(
          [this](const std::shared_ptr<Services>& services) {
            notifications_ = makeController<NotificationsController>(
                NotificationsController::Options{.services = services});
            return std::vector<std::shared_ptr<ControllerBase>>{
                makeController<TransportController>(TransportController::Options{.services = services}),
                notifications_};
          }));
      return ServiceEntry<ControllerService>::of(controllers_);
    };
    factories.slot<DataModelService>() = [] {
      return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
    };
    services_ = TheServices::create(factories);
  }
  ~TransportViewModelTest() override { services_->dispose(); }

  void send(X event) { controllers_->eventDispatch()->send(std::move(event)); }

  std::shared_ptr<TheControllerService> controllers_;
  std::shared_ptr<NotificationsController> notifications_;
  std::shared_ptr<TheServices> services_;
};

TEST_F(TransportViewModelTest, FollowsTheLoopsModelAndPublishesEachValue) {
  TransportViewModel viewModel(services_);
  EXPECT_EQ(viewModel.state(), TransportViewState{});  // before the first model arrives
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.socketString() == "not connected"; }));
  EXPECT_EQ(viewModel.webrtcString(), "new");
  EXPECT_FALSE(viewModel.reconnecting());

  std::vector<bool> reconnecting;
  CancellableSet subscriptions;
  viewModel.reconnectingPublisher()
      .sink([&](bool value) { reconnecting.push_back(value); })
      .store(subscriptions);
  int updates = 0;
  QObject::connect(&viewModel, &TransportViewModel::stateChanged, [&] { ++updates; });

  send(X{X::SocketStateChanged{Socket::connecting, "Namespace: [\"/s-vm\"]\nStatus: connecting\n"}});
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.serverReconnecting(); }));
  EXPECT_TRUE(viewModel.reconnecting());
  EXPECT_EQ(viewModel.socketString(), "connecting");
  EXPECT_EQ(viewModel.socketStats(), "Namespace: [\"/s-vm\"]\nStatus: connecting\n");
  EXPECT_EQ(viewModel.state(), TransportViewState::from(viewModel.dataModel()));
  EXPECT_GE(updates, 1);
  ASSERT_GE(reconnecting.size(), 2u);
  EXPECT_FALSE(reconnecting.front());
  EXPECT_TRUE(reconnecting.back());
}

TEST_F(TransportViewModelTest, ShowInformationAsksTheNotificationsLoopToShowTheText) {
  TransportViewModel viewModel(services_);
  viewModel.showInformation("Proxy host: proxy.corp:3128");
  ASSERT_TRUE(processEventsUntil([&] {
    const auto& shown = notifications_->model().notifications;
    return !shown.empty() && shown.back().description == "Proxy host: proxy.corp:3128";
  }));
  EXPECT_EQ(notifications_->model().notifications.back().notificationType,
            AppNotification::NotificationType::information);
}

}  // namespace
}  // namespace orvanta
