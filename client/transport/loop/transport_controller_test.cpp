#include "client/transport/loop/transport_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/framework/registry/the_services.h"
#include "client/media/media_bridge_links.h"
#include "client/media/media_service.h"
#include "client/transport/channels/system_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/the_communication_service.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using X = TransportExternalEvent;
using Type = TransportModel::StreamingTransportType;
using Rtc = MediaConnectionState;

// Records what the loop asks of the media service; a stop completes at once.
class RecordingMediaService final : public ServiceBase, public MediaService {
 public:
  void restart() override { record("restart"); }
  void stop(std::function<void(std::optional<nlohmann::json>)> completion) override {
    record("stop");
    if (completion)
      completion(std::nullopt);
  }
  void setStreamingMode(MediaStreamingMode mode) override {
    record(mode == MediaStreamingMode::tiles ? "tiles" : "webrtc");
  }
  void setDelegate(std::weak_ptr<MediaServiceDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setProxySource(std::shared_ptr<MediaProxySource> source) override { proxySource = std::move(source); }
  std::shared_ptr<MediaProxySource> proxySource;

  std::vector<std::string> calls() const {
    std::lock_guard guard(lock_);
    return calls_;
  }
  void clear() {
    std::lock_guard guard(lock_);
    calls_.clear();
  }
  std::weak_ptr<MediaServiceDelegate> delegate_;

 private:
  void record(std::string call) {
    std::lock_guard guard(lock_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};

// Fails every request: the probe must not be reached in these tests.
class UnreachableHttpClient final : public platform::net::HttpClient {
 public:
  std::shared_ptr<platform::net::HttpCall> send(platform::net::HttpRequest,
                                                platform::net::HttpCompletion) override {
    ADD_FAILURE() << "a probe was sent";
    return nullptr;
  }
};

class TransportControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket));
    };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication);
    };
    factories.slot<MediaService>() = [this] { return ServiceEntry<MediaService>::of(media); };
    registry = TheServices::create(factories);
    controller = makeController<TransportController>(
        TransportController::Options{.services = registry,
                                     .proxyManager = proxyManager,
                                     .probeClient = std::make_shared<UnreachableHttpClient>()});
    controller->start();
  }
  void TearDown() override {
    controller->stop();
    registry->dispose();
  }

  void send(X event) { controller->typedExternalEventHandler()->handle(std::move(event)); }

  std::shared_ptr<FakeSocketService> socket = std::make_shared<FakeSocketService>();
  std::shared_ptr<TheCommunicationService> communication = std::make_shared<TheCommunicationService>();
  std::shared_ptr<RecordingMediaService> media = std::make_shared<RecordingMediaService>();
  std::shared_ptr<ProxyManager> proxyManager = std::make_shared<ProxyManager>(ProxyManager::Options{});
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<TransportController> controller;
};

TEST_F(TransportControllerTest, StartMakesTheLoopTheMediaDelegate) {
  EXPECT_EQ(media->delegate_.lock().get(), static_cast<MediaServiceDelegate*>(controller.get()));
}

TEST_F(TransportControllerTest, OneWebrtcRestartThenTilesAndConnectedResetsTheCount) {
  send(X{X::ChangeTransportType{Type::webrtc, {TransportChangeReason::TransportInitialization{}}}});
  ASSERT_TRUE(test::eventually([&] { return controller->model().type == Type::webrtc; }));
  EXPECT_EQ(media->calls(), std::vector<std::string>({"restart", "webrtc"}));

  // A first failure restarts; connecting resets the count, so the next failure restarts again.
  media->clear();
  send(X{X::WebrtcStateChanged{Rtc::failed}});
  EXPECT_EQ(controller->webrtcReconnectAttempts(), 1);
  send(X{X::WebrtcStateChanged{Rtc::connected}});
  EXPECT_EQ(controller->webrtcReconnectAttempts(), 0);
  send(X{X::WebrtcStateChanged{Rtc::timedOut}});
  EXPECT_EQ(controller->webrtcReconnectAttempts(), 1);
  EXPECT_EQ(media->calls(), std::vector<std::string>({"stop", "restart", "stop", "restart"}));
  EXPECT_EQ(controller->model().type, Type::webrtc);

  // A second failure before connecting falls back to tiles.
  media->clear();
  send(X{X::WebrtcStateChanged{Rtc::failed}});
  ASSERT_TRUE(test::eventually([&] { return controller->model().type == Type::socket; }));
  EXPECT_EQ(controller->webrtcReconnectAttempts(), 0);
  EXPECT_EQ(media->calls(), std::vector<std::string>({"tiles"}));

  // Back on tiles, the same type again changes nothing.
  media->clear();
  send(X{X::ChangeTransportType{Type::socket, {TransportChangeReason::ServerRequest{}}}});
  send(X{X::WebrtcStateChanged{Rtc::failed}});
  EXPECT_TRUE(media->calls().empty());
}

TEST_F(TransportControllerTest, ConnectWebrtcLetsAConnectingAttemptFinish) {
  test::LogCapture log;
  send(X{X::WebrtcStateChanged{Rtc::connecting}});
  send(X{X::ChangeTransportType{Type::webrtc, {TransportChangeReason::ServerRequest{}}}});
  EXPECT_TRUE(log.waitFor("Transport Controller", "Letting webrtc finish its reconnect. Current state: 1 "));
  EXPECT_EQ(media->calls(), std::vector<std::string>({"webrtc"}));
}

TEST_F(TransportControllerTest, AReconnectTokenGoesToTheSocketAndStopResetsTheModel) {
  send(X{X::ReceivedReconnectToken{"token-1"}});
  EXPECT_EQ(socket->reconnectToken(), "token-1");
  send(X{X::ChangeTransportType{Type::socket, {TransportChangeReason::TransportInitialization{}}}});
  ASSERT_TRUE(test::eventually([&] { return controller->model().type == Type::socket; }));
  send(X{X::Stop{}});
  EXPECT_EQ(controller->model(), TransportModel{});
}

TEST_F(TransportControllerTest, AProxyChangeIsShownToTheServerAndReconnectsTheEngine) {
  controller->proxyStateChanged(Proxy{ProxyType::https, "p", 8080});
  EXPECT_EQ(communication->channel<SystemChannel>()->proxyInfo(), "p:8080");
  EXPECT_EQ((controller->model().proxy), (TransportModel::Proxy{"https", "p", 8080}));
  EXPECT_EQ(socket->reconnectEngineCalls, 1);
  EXPECT_EQ(media->calls(), std::vector<std::string>({"stop"}));
  controller->proxyStateChanged(std::nullopt);
  EXPECT_EQ(communication->channel<SystemChannel>()->proxyInfo(), "");
  EXPECT_EQ(controller->model().proxy, std::nullopt);
  EXPECT_EQ(socket->reconnectEngineCalls, 2);
}

TEST_F(TransportControllerTest, TheLoopAnswersProxyChallengesAndGivesTheMediaBridgeTheSameProxy) {
  EXPECT_EQ(proxyManager->credentialsDelegate().get(),
            static_cast<ProxyCredentialDelegate*>(controller.get()));
  ASSERT_NE(media->proxySource, nullptr);
  EXPECT_EQ(media->proxySource->activeProxy(), std::nullopt);
  proxyManager->handleResolution(true, ProxyResolution::through({ProxyType::http, "proxy.corp", 3128}), {});
  const auto shown = media->proxySource->activeProxy();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->host, "proxy.corp");
  EXPECT_EQ(shown->port, 3128u);
  EXPECT_EQ(media->proxySource->userAgent(), proxyManager->userAgent());

  std::vector<std::optional<platform::net::ProxyCredentials>> answers;
  auto answer = [&](std::optional<platform::net::ProxyCredentials> c) { answers.push_back(std::move(c)); };
  // Nobody to ask (no notifications loop in this registry): the challenge ends instead of waiting forever.
  controller->provideProxyCredentials({"proxy.corp", 3128}, answer);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].has_value());

  // A credential the proxy accepted before answers at once, and the media bridge reads it too.
  proxyManager->proxyCredentialsStorage().store({"proxy.corp", 3128}, {"CORP\\ann", "s3cret"});
  controller->provideProxyCredentials({"proxy.corp", 3128}, answer);
  ASSERT_EQ(answers.size(), 2u);
  ASSERT_TRUE(answers[1].has_value());
  EXPECT_EQ(answers[1]->user, "CORP\\ann");
  EXPECT_EQ(answers[1]->password, "s3cret");
  const auto stored = media->proxySource->keychainProxyCredentials("proxy.corp");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->user, "CORP\\ann");
}

}  // namespace
}  // namespace orvanta
