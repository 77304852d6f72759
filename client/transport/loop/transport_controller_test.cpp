#include "client/transport/loop/transport_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/framework/registry/the_services.h"
#include "client/media/media_service.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/channels/system_channel.h"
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
    controller = makeController<TransportController>(TransportController::Options{
        .services = registry, .reconnectSocketEngine = [this] { ++engineReconnects; }});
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
  std::shared_ptr<TheServices> registry;
  std::shared_ptr<TransportController> controller;
  std::atomic<int> engineReconnects{0};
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
  EXPECT_EQ(engineReconnects.load(), 1);
  EXPECT_EQ(media->calls(), std::vector<std::string>({"stop"}));
  controller->proxyStateChanged(std::nullopt);
  EXPECT_EQ(communication->channel<SystemChannel>()->proxyInfo(), "");
  EXPECT_EQ(controller->model().proxy, std::nullopt);
  EXPECT_EQ(engineReconnects.load(), 2);
}

}  // namespace
}  // namespace orvanta
