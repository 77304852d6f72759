#include "agent/service/the_tarsel_socket_service.h"

#include <gtest/gtest.h>

#include <mutex>

#include "base/manual_scheduler.h"
#include "platform/socketio/fake_socket_io_connection.h"
#include "tests/support/eventually.h"

namespace tarsel {
namespace {

using namespace std::chrono_literals;
using orvanta::test::eventually;
using platform::socketio::FakeSocketIoConnection;
using platform::socketio::SocketIoStatus;

class RecordingDelegate final : public TarselSocketServiceDelegate {
 public:
  void socketStatusChanged(SocketIoStatus status) override {
    std::lock_guard guard(mutex_);
    statuses.push_back(status);
  }
  void socketForceEndSession(TarselSocketDisconnectReason reason) override {
    std::lock_guard guard(mutex_);
    ends.push_back(reason);
  }
  std::vector<TarselSocketDisconnectReason> endsSoFar() {
    std::lock_guard guard(mutex_);
    return ends;
  }

  std::mutex mutex_;
  std::vector<SocketIoStatus> statuses;
  std::vector<TarselSocketDisconnectReason> ends;
};

class TheTarselSocketServiceTest : public testing::Test {
 protected:
  std::shared_ptr<TheTarselSocketService> make(std::optional<std::string> url = "https://agent.example.com") {
    TheTarselSocketService::Dependencies deps;
    deps.makeClient = [this](platform::socketio::SocketIoOptions options) {
      std::lock_guard guard(mutex_);
      options_.push_back(options);
      clients_.push_back(std::make_shared<FakeSocketIoConnection>());
      return clients_.back();
    };
    deps.socketURL = [url] { return url; };
    deps.fatal = [this](std::string_view message) {
      std::lock_guard guard(mutex_);
      fatal_ = std::string(message);
    };
    deps.scheduler = scheduler_;
    auto service = std::make_shared<TheTarselSocketService>(std::move(deps));
    service->setDelegate(delegate_);
    return service;
  }

  std::shared_ptr<FakeSocketIoConnection> client(std::size_t index) {
    std::lock_guard guard(mutex_);
    return index < clients_.size() ? clients_[index] : nullptr;
  }
  std::size_t clientCount() {
    std::lock_guard guard(mutex_);
    return clients_.size();
  }
  // Waits until the handler queue installed the handlers of client `index` and connected it.
  std::shared_ptr<FakeSocketIoConnection> connected(std::size_t index) {
    EXPECT_TRUE(eventually([&] { return client(index) && client(index)->connectCalls() == 1; }));
    return client(index);
  }

  std::mutex mutex_;
  std::vector<platform::socketio::SocketIoOptions> options_;
  std::vector<std::shared_ptr<FakeSocketIoConnection>> clients_;
  std::optional<std::string> fatal_;
  std::shared_ptr<orvanta::ManualScheduler> scheduler_ = std::make_shared<orvanta::ManualScheduler>();
  std::shared_ptr<RecordingDelegate> delegate_ = std::make_shared<RecordingDelegate>();
};

TEST_F(TheTarselSocketServiceTest, AMissingOrShortAddressStopsTheProgram) {
  for (const auto& url : {std::optional<std::string>(), std::optional<std::string>("abcd")}) {
    fatal_.reset();
    make(url)->start();
    EXPECT_EQ(fatal_, std::string(TheTarselSocketService::kMissingURLMessage));
  }
  EXPECT_EQ(clientCount(), 0u);
}

TEST_F(TheTarselSocketServiceTest, TheClientJoinsClientOverWebSocketAndReconnectsWithoutLimit) {
  auto service = make();
  service->start();
  connected(0);
  std::lock_guard guard(mutex_);
  const auto& options = options_.at(0);
  EXPECT_EQ(options.url, "https://agent.example.com");
  EXPECT_EQ(options.nsp, "/client");
  EXPECT_TRUE(options.forceWebsockets);
  EXPECT_TRUE(options.reconnects);
  EXPECT_EQ(options.reconnectAttempts, -1);
  EXPECT_EQ(options.reconnectWait.count(), 3.0);
  EXPECT_EQ(options.reconnectWaitMax.count(), 10.0);
}

TEST_F(TheTarselSocketServiceTest, SendsBeforeTheFirstStartAreDropped) {
  auto service = make();
  service->emitKeepAlive();
  service->start();
  auto first = connected(0);
  first->setStatus(SocketIoStatus::connected);
  service->emitKeepAlive();
  EXPECT_TRUE(eventually([&] { return first->emitted().size() == 1; }));
  EXPECT_EQ(first->emitted()[0].event, "client");
}

TEST_F(TheTarselSocketServiceTest, ARestartSilencesTheOldClientFirst) {
  auto service = make();
  service->start();
  auto first = connected(0);
  service->start();
  auto second = connected(1);
  EXPECT_EQ(first->disconnectCalls(), 1);
  first->injectEvent("disconnect", Json::array({"Got Disconnect"}));
  first->injectEvent("statusChange", Json::array({1, "disconnected"}));
  second->injectEvent("terminate", Json::array());
  EXPECT_EQ(delegate_->endsSoFar(),
            std::vector<TarselSocketDisconnectReason>{TarselSocketDisconnectReason::terminated});
  EXPECT_TRUE(delegate_->statuses.empty());
}

TEST_F(TheTarselSocketServiceTest, AFirstAttemptStalledFor12SecondsIsRebuiltAReconnectionIsNot) {
  auto service = make();
  service->setResetWhenConnectingIndefinitely(12);
  service->start();
  auto first = connected(0);
  first->injectEvent("statusChange", Json::array({2, "connecting"}));
  scheduler_->advance(11s);
  first->injectEvent("statusChange", Json::array({3, "connected"}));
  scheduler_->advance(5s);
  EXPECT_EQ(clientCount(), 1u);

  // The client's own reconnection never arms the reset, and ends the reconnecting mark.
  first->injectEvent("reconnect", Json::array({"transport close"}));
  first->injectEvent("statusChange", Json::array({2, "connecting"}));
  scheduler_->advance(30s);
  EXPECT_EQ(clientCount(), 1u);
  first->injectEvent("statusChange", Json::array({3, "connected"}));

  // A connecting that is no reconnection arms it again.
  first->injectEvent("statusChange", Json::array({2, "connecting"}));
  scheduler_->advance(12s);
  EXPECT_TRUE(eventually([&] { return clientCount() == 2; }));
}

TEST_F(TheTarselSocketServiceTest, ErrorsThatEndASession) {
  auto service = make();
  service->start();
  auto socket = connected(0);
  socket->injectEvent("error", Json::array({"Tried emitting when not connected"}));
  socket->injectEvent("error", Json::array({"something else"}));
  EXPECT_TRUE(delegate_->endsSoFar().empty());
  socket->injectEvent("error", Json::array({"Invalid namespace"}));
  socket->injectEvent("error", Json::array({"connection closed by server"}));
  const std::vector<TarselSocketDisconnectReason> expected = {
      TarselSocketDisconnectReason::serverConnectionError, TarselSocketDisconnectReason::serverError};
  EXPECT_EQ(delegate_->endsSoFar(), expected);
}

TEST_F(TheTarselSocketServiceTest, EachConnectMakesANewIdentifierAndADisconnectClearsIt) {
  auto service = make();
  service->start();
  auto socket = connected(0);
  socket->setStatus(SocketIoStatus::connected);
  socket->injectEvent("connect", Json::array({"/client", {{"sid", "s"}}}));
  const auto first = service->id();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), 24u);
  EXPECT_TRUE(service->connectedAt().has_value());
  socket->injectEvent("connect", Json::array({"/client", {{"sid", "s"}}}));
  EXPECT_NE(service->id(), first);
  // One "ping" with an empty list per connect.
  std::size_t pings = 0;
  for (const auto& emitted : socket->emitted())
    pings += emitted.event == "ping" && emitted.items == Json::array({Json::array()});
  EXPECT_EQ(pings, 2u);
  socket->injectEvent("disconnect", Json::array({"Got Disconnect"}));
  EXPECT_EQ(service->id(), std::nullopt);
  EXPECT_EQ(service->connectedAt(), std::nullopt);
}

}  // namespace
}  // namespace tarsel
