#include "agent/service/the_tarsel_socket_service.h"

#include <gtest/gtest.h>

#include <future>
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
    deps.connectionOptions = connectionOptions_;
    deps.proxy = proxy_;
    deps.proxyCredentials = proxyCredentials_;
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

  std::function<platform::net::ConnectionOptions(const std::string&)> connectionOptions_;
  RequestProxyResolver proxy_;
  RequestProxyCredentials proxyCredentials_;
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

TEST_F(TheTarselSocketServiceTest, EachStartConnectsThroughItsOwnResolvedProxy) {
  namespace net = platform::net;
  std::vector<std::pair<std::string, RequestProxyAnswer>> asked;
  proxy_ = [&](const std::string& url, RequestProxyAnswer answer) {
    std::lock_guard guard(mutex_);
    asked.emplace_back(url, std::move(answer));
  };
  proxyCredentials_ = [](const std::string& host, uint16_t port) -> std::optional<net::ProxyCredentials> {
    if (host == "proxy.example" && port == 3128)
      return net::ProxyCredentials{"proxyuser", "proxypass"};
    return std::nullopt;
  };
  connectionOptions_ = [](const std::string&) {
    net::ConnectionOptions options;
    options.tls.extraTrustAnchorsPem = {"ANCHOR"};
    return options;
  };
  auto service = make();
  service->start();
  // No connection before the proxy is known: the handler queue, where it would be made, has run all it had.
  ASSERT_EQ(clientCount(), 1u);
  auto handled = std::make_shared<std::promise<void>>();
  service->performOnHandleQueue([handled] { handled->set_value(); });
  ASSERT_EQ(handled->get_future().wait_for(10s), std::future_status::ready);
  EXPECT_EQ(client(0)->connectCalls(), 0);
  service->start();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].first, "https://agent.example.com");
  // The first start's late answer connects nothing; the second's connects the second client.
  asked[0].second(net::ProxySettings{net::ProxyType::http, "old.example", 8080, std::nullopt});
  asked[1].second(net::ProxySettings{net::ProxyType::http, "proxy.example", 3128, std::nullopt});
  connected(1);
  EXPECT_EQ(client(0)->connectCalls(), 0);

  std::lock_guard guard(mutex_);
  ASSERT_TRUE(options_.at(1).connectionProvider);
  // Every engine connection of this client (reconnections too) goes through that proxy, TLS kept.
  for (int connection = 0; connection < 2; ++connection) {
    const auto options = options_.at(1).connectionProvider();
    EXPECT_EQ(options.proxy, (net::ProxySettings{net::ProxyType::http, "proxy.example", 3128, std::nullopt}));
    EXPECT_EQ(options.tls.extraTrustAnchorsPem, std::vector<std::string>{"ANCHOR"});
    ASSERT_TRUE(options.proxyAuthentication);
    struct Challenge {
      std::string host;
      uint16_t port;
      int failures;
      bool answered;
    };
    // The stored credentials answer the first challenge only; another proxy gets none.
    for (const auto& c :
         {Challenge{"proxy.example", 3128, 0, true}, Challenge{"proxy.example", 3128, 1, false},
          Challenge{"other.example", 3128, 0, false}}) {
      std::optional<net::ProxyCredentials> given;
      options.proxyAuthentication(
          net::ProxyChallenge{c.host, c.port, "realm", c.failures},
          [&](std::optional<net::ProxyCredentials> credentials) { given = credentials; });
      EXPECT_EQ(given.has_value(), c.answered) << c.host << " " << c.failures;
      if (given)
        EXPECT_EQ(given->password, "proxypass");
    }
  }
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
  socket->injectEvent("error",
                      Json::array({"protocol failure: a long-polling answer is larger than 1 bytes"}));
  const std::vector<TarselSocketDisconnectReason> expected = {
      TarselSocketDisconnectReason::serverConnectionError, TarselSocketDisconnectReason::serverError,
      TarselSocketDisconnectReason::serverError};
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
