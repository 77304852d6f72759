#pragma once

// A session joined on the Node peer's session server through the real socket and communication services, with
// the channels subscribed: the fixture of the loops that talk to the technician over "command" events.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "base/thread_dispatch_queue.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/socket_service_delegate.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/session_peer.h"
#include "tests/support/eventually.h"

namespace orvanta::test {

class ConnectedFlag final : public SocketServiceDelegate {
 public:
  void socketConnectionFailed(SocketDisconnectReason, bool) override {}
  void socketDisconnected(SocketDisconnectReason) override {}
  void socketTerminationStarted() override {}
  void socketTerminated() override {}
  void socketStateChanged(platform::socketio::SocketIoStatus status) override {
    if (status == platform::socketio::SocketIoStatus::connected)
      connected = true;
  }
  std::atomic<bool> connected{false};
};

class JoinedSessionTest : public ::testing::Test {
 protected:
  using Json = platform::socketio::Json;

  static void SetUpTestSuite() {
    peer_ = new SessionPeer();
    ASSERT_TRUE(peer_->start()) << "the Node peer did not start";
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(peer_, nullptr);
    nsp_ = std::string("/s-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();

    TheSocketService::Dependencies deps;
    deps.makeClient = [](platform::socketio::SocketIoOptions options) {
      return platform::socketio::SocketIoClient::create(std::move(options));
    };
    auto socketQueue = socketQueue_;
    deps.socketQueue = [socketQueue](std::function<void()> task) { socketQueue->async(std::move(task)); };
    auto mainQueue = mainQueue_;
    deps.mainQueue = [mainQueue](std::function<void()> task) { mainQueue->async(std::move(task)); };
    deps.scheduler = Scheduler::system();
    deps.nowMilliseconds = [] { return int64_t{1765000000000}; };
    deps.newConnectionId = [] { return "WS-joined"; };
    service_ = std::make_shared<TheSocketService>(std::move(deps));
    service_->setDelegate(delegate_);

    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<FakeTransportServices>(service_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    models_->providesSession = true;
    registry_ = TheServices::create(factories);
  }

  void TearDown() override {
    if (service_)
      service_->disconnectSocket();
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
  }

  // Joins with `session` (its id and connection are filled in) and subscribes the channels.
  void join(SessionModel session) {
    session.sessionID = nsp_.substr(1);
    session.connectionInfo = SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport,
                                                   "HOST-TOKEN-joined", "DEVICE-joined"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    session.sessionData = data;
    models_->session->set(session);
    service_->start();
    ASSERT_TRUE(eventually([&] { return delegate_->connected.load(); }, std::chrono::seconds(15)));
    communication_->subscribeChannels();
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", communication_->channels().size()).size(),
              communication_->channels().size());
  }

  // The arguments of every "command" event the peer received, in order.
  Json commandsSent() {
    Json commands = Json::array();
    for (const auto& entry : peer_->log(nsp_))
      if (entry.value("event", "") == "command")
        commands.push_back(entry["args"]);
    return commands;
  }

  static inline SessionPeer* peer_ = nullptr;
  std::string nsp_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<ConnectedFlag> delegate_ = std::make_shared<ConnectedFlag>();
  std::shared_ptr<FakeDataModelService> models_ = std::make_shared<FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> service_;
  std::shared_ptr<TheServices> registry_;
};

}  // namespace orvanta::test
