// The transport and state loops over the real socket and communication services, against the Node peer's
// session server: how the session ends, the retry offered per outage, a proxy change, and the state channel.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/thread_dispatch_queue.h"
#include "client/backend/proxy/proxy_manager.h"
#include "client/control/events/session_events.h"
#include "client/control/state/state_controller.h"
#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/transport/channels/state_channel.h"
#include "client/transport/fake_transport_registry.h"
#include "client/transport/loop/transport_controller.h"
#include "client/transport/the_communication_service.h"
#include "client/transport/the_socket_service.h"
#include "platform/net/http_client.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/session_peer.h"
#include "tests/support/eventually.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::socketio::Json;
using platform::socketio::SocketIoStatus;
using X = TransportExternalEvent;

constexpr auto kWait = 15s;
constexpr const char* kHostToken = "HOST-TOKEN-loop-3b7e91d04c";
constexpr const char* kJoinToken = "RT-JOIN-loop-8f2a6c1d95e3";
constexpr const char* kStreamToken = "RT-STREAM-loop-47d0b9e2a61f";

// What the session loop is told, in order.
struct SessionLog {
  std::mutex mutex;
  std::vector<std::string> events;
  void add(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
  int count(const std::string& event) {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& e : events)
      n += e == event;
    return n;
  }
};

struct RecorderModel {
  static constexpr std::string_view typeName = "SessionRecorderModel";
  bool operator==(const RecorderModel&) const = default;
  std::string stateDescription() const { return ""; }
};

// Stands in for the session loop: records the events the transport loop posts to it.
class SessionRecorder final : public ControllerWithEventHandlers<RecorderModel,
                                                                 NoUserEvent,
                                                                 NoEffectsFeedbackEvent,
                                                                 SessionExternalEvent,
                                                                 test::CounterEffect> {
 public:
  SessionRecorder(ConstructionKey key, SessionLog& log) : ControllerWithEventHandlers(key), log_(log) {}
  ControllerKind kind() const override { return ControllerKind::session; }

 protected:
  bool enableLogger() const override { return false; }
  Result updateForExternalEvent(const RecorderModel&, const SessionExternalEvent& event) override {
    if (std::holds_alternative<SessionExternalEvent::EndSession>(event.value))
      log_.add("endSession");
    else if (std::holds_alternative<SessionExternalEvent::ShowRetrySession>(event.value))
      log_.add("showRetrySession");
    return {};
  }

 private:
  SessionLog& log_;
};

// One GET through the network thread; the body, or "" when none came.
std::string get(const std::string& url) {
  platform::net::HttpRequest request;
  request.url = url;
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  auto call = platform::net::sendHttpRequest(
      std::move(request), [answer](platform::net::HttpResponse r) { answer->set_value(r.body); });
  return future.wait_for(20s) == std::future_status::ready ? future.get() : std::string();
}

class TransportLoopTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new test::SessionPeer();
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
    deps.newConnectionId = [] { return "WS-loop"; };
    deps.session.dismissRetrySession = [this] { session_.add("dismissRetrySession"); };
    deps.session.endSession = [this] { session_.add("endSession"); };
    socket_ = std::make_shared<TheSocketService>(std::move(deps));
    socket_->setProxyManager(proxyManager_);

    ServiceFactories factories;
    factories.slot<TransportServices>() = [this] {
      return ServiceEntry<TransportServices>::of(std::make_shared<test::FakeTransportServices>(socket_));
    };
    factories.slot<DataModelService>() = [this] { return ServiceEntry<DataModelService>::of(models_); };
    factories.slot<CommunicationService>() = [this] {
      return ServiceEntry<CommunicationService>::of(communication_);
    };
    factories.slot<ControllerService>() = [this] {
      controllers_ = std::make_shared<TheControllerService>(std::make_shared<test::FunctionControllerFactory>(
          [this](const std::shared_ptr<Services>& services) {
            transport_ = makeController<TransportController>(
                TransportController::Options{.services = services, .proxyManager = proxyManager_});
            state_ = makeController<StateController>(StateController::Options{.services = services});
            return std::vector<std::shared_ptr<ControllerBase>>{
                transport_, state_, makeController<SessionRecorder>(std::ref(session_))};
          }));
      return ServiceEntry<ControllerService>::of(controllers_);
    };
    models_->providesSession = true;
    registry_ = TheServices::create(factories);
  }

  void TearDown() override {
    if (controllers_)
      controllers_->eventDispatch()->send(X{X::Stop{}});
    if (registry_)
      registry_->dispose();
    socketQueue_->stop();
    mainQueue_->stop();
  }

  // Starts the stream as the streaming loop does and waits until the loop sees the session joined and the
  // channels subscribed.
  void startStream() {
    SessionModel session;
    session.sessionID = nsp_.substr(1);
    session.connectionInfo =
        SessionConnectionInfo{peer_->url(), SessionPlatform::remoteSupport, kHostToken, "DEVICE-loop"};
    SupportData data;
    data.meeting_start_time = 1764999999000;
    session.sessionData = data;
    models_->session->set(session);
    send(X{X::Start{}});
    ASSERT_TRUE(connectedTimes(1));
    ASSERT_EQ(peer_->waitForEvents(nsp_, "child-subscribe", communication_->channels().size()).size(),
              communication_->channels().size());
  }
  // Whether the peer saw `n` joins and the loop's model shows the socket connected again.
  bool connectedTimes(std::size_t n) {
    return peer_->waitForEvents(nsp_, "child-connect", n).size() >= n &&
           test::eventually([&] { return transport_->model().socketState == SocketIoStatus::connected; },
                            kWait);
  }
  void send(X event) { controllers_->eventDispatch()->send(std::move(event)); }

  // The request-sets of the state channel the peer received: each one's [channel, items].
  Json stateSets(std::size_t atLeast) {
    Json sets = Json::array();
    for (const auto& entry : peer_->waitForChannelEvents(nsp_, "request-set", "state", atLeast))
      sets.push_back(entry["args"]);
    return sets;
  }

  static inline test::SessionPeer* peer_ = nullptr;
  test::LogCapture log_;
  std::string nsp_;
  SessionLog session_;
  std::shared_ptr<ThreadDispatchQueue> socketQueue_ =
      std::make_shared<ThreadDispatchQueue>("Socket Handler Queue");
  std::shared_ptr<ThreadDispatchQueue> mainQueue_ = std::make_shared<ThreadDispatchQueue>("Main");
  std::shared_ptr<ProxyManager> proxyManager_ = std::make_shared<ProxyManager>(ProxyManager::Options{});
  std::shared_ptr<test::FakeDataModelService> models_ = std::make_shared<test::FakeDataModelService>();
  std::shared_ptr<TheCommunicationService> communication_ = std::make_shared<TheCommunicationService>();
  std::shared_ptr<TheSocketService> socket_;
  std::shared_ptr<TheControllerService> controllers_;
  std::shared_ptr<TransportController> transport_;
  std::shared_ptr<StateController> state_;
  std::shared_ptr<TheServices> registry_;
};

TEST_F(TransportLoopTest, TheServerEndsTheSession) {
  struct Case {
    const char* name;
    std::function<int(const std::string& nsp)> serverSide;
    const char* logLine;  // its start
  };
  const std::vector<Case> cases = {
      {"disconnect", [](const std::string& nsp) { return peer_->disconnect(nsp); },
       "Received socket disconnect. Reason: "},
      {"terminate", [](const std::string& nsp) { return peer_->emit(nsp, "terminate"); },
       "Received socketTerminated"},
      {"termination-started", [](const std::string& nsp) { return peer_->emit(nsp, "termination-started"); },
       "Received socketTerminationStarted"},
  };
  const std::string base = nsp_;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    nsp_ = base + "-" + std::string(c.name);
    startStream();
    const int before = session_.count("endSession");
    ASSERT_EQ(c.serverSide(nsp_), 1);
    ASSERT_TRUE(test::eventually([&] { return session_.count("endSession") == before + 1; }, kWait));
    EXPECT_TRUE(log_.waitForContaining("Transport Controller", c.logLine));
    EXPECT_TRUE(log_.waitFor("Transport Controller", "Forcing end of session."));
    // The session loop's stop takes the connection down; the next case starts a new one.
    send(X{X::Stop{}});
  }
  EXPECT_EQ(session_.count("showRetrySession"), 0);
}

TEST_F(TransportLoopTest, EachOutageOffersTheRetryOnceAndTheRejoinCarriesTheStreamsToken) {
  peer_->script(
      {{"nsp", nsp_},
       {"joinAnswers", Json::array({{{"args", {{{"success", 1}, {"reconnect_token", kJoinToken}}}}}})}});
  startStream();
  send(X{X::ReceivedReconnectToken{kStreamToken}});
  ASSERT_TRUE(test::eventually([&] { return socket_->reconnectToken() == kStreamToken; }, kWait));

  for (int outage = 1; outage <= 2; ++outage) {
    SCOPED_TRACE(outage);
    ASSERT_EQ(peer_->drop(nsp_), 1);
    ASSERT_TRUE(test::eventually([&] { return session_.count("showRetrySession") == outage; }, kWait));
    ASSERT_TRUE(connectedTimes(outage + 1));
    ASSERT_TRUE(test::eventually([&] { return session_.count("dismissRetrySession") >= outage; }, kWait));
  }
  EXPECT_EQ(session_.count("showRetrySession"), 2);
  EXPECT_EQ(session_.count("endSession"), 0);

  const auto joins = peer_->waitForEvents(nsp_, "child-connect", 3);
  ASSERT_EQ(joins.size(), 3u);
  // The first rejoin carries the token the stream's start gave; later ones the latest join answer's.
  EXPECT_EQ(joins[1]["args"][0]["reconnect_token"], kStreamToken);
  EXPECT_EQ(joins[2]["args"][0]["reconnect_token"], kJoinToken);
  for (const auto& entry : log_.entries())
    for (const std::string secret : {kHostToken, kJoinToken, kStreamToken})
      EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.component << ": " << entry.message;
}

TEST_F(TransportLoopTest, AProxyChangeTakesTheNextEngineConnectionThroughTheNewProxy) {
  startStream();
  const std::string stats = "http://127.0.0.1:" + std::to_string(peer_->proxyPort()) + "/stats";
  const auto before = Json::parse(get(stats), nullptr, false);
  ASSERT_TRUE(before.is_object());
  // The proxy asks for Basic credentials; the loop answers from the credentials kept for it.
  const ProxySpace space{"127.0.0.1", peer_->proxyPort()};
  proxyManager_->proxyCredentialsStorage().store(space, {"proxyuser", "proxypass"});

  proxyManager_->handleResolution(
      true, ProxyResolution::through({ProxyType::http, "127.0.0.1", peer_->proxyPort()}), {});
  ASSERT_TRUE(test::eventually([&] { return transport_->model().proxy.has_value(); }, kWait));
  EXPECT_EQ(transport_->model().proxy->port, peer_->proxyPort());
  ASSERT_TRUE(connectedTimes(2));
  const auto after = Json::parse(get(stats), nullptr, false);
  ASSERT_TRUE(after.is_object());
  EXPECT_GT(after["challenges"].get<int>() + after["tunnels"].get<int>(),
            before["challenges"].get<int>() + before["tunnels"].get<int>());
  EXPECT_TRUE(log_.waitFor("Socket Service", "Reconnecting the engine through the current proxy"));
  EXPECT_NE(socket_->statusDescription().find("Proxy host: 127.0.0.1:"), std::string::npos);
}

TEST_F(TransportLoopTest, TheStateChannelSpeaksItsWireFormsAndStateModelFollowsTheTechnician) {
  peer_->script(
      {{"nsp", nsp_},
       {"subscribeAnswers",
        {{"state", Json::array({nullptr, {{"sharedData", {{"focus-on-chat", {{"value", false}}}}}}})}}}});
  startStream();
  ASSERT_TRUE(test::eventually([&] { return !state_->model().focusOnChat; }, kWait));

  auto channel = communication_->channel<StateChannel>();
  std::promise<bool> paused, resumed, interrupt;
  channel->sendStreamPausedState([&](bool ok) { paused.set_value(ok); });
  ASSERT_EQ(paused.get_future().wait_for(kWait), std::future_status::ready);
  channel->sendStreamState([&](bool ok) { resumed.set_value(ok); });
  channel->sendRcInterruptPolicy(true, [&](bool ok) { interrupt.set_value(ok); });
  controllers_->eventDispatch()->send(StateUserEvent{StateUserEvent::AddFocusOnChatValue{true}});

  const Json sets = stateSets(4);
  ASSERT_EQ(sets.size(), 4u);
  const Json expected = Json::parse(R"([
      ["state", [{"room": "open", "stream": "paused", "broadcast": "paused"}, "test"]],
      ["state", [{"room": "open", "stream": "broadcasting", "broadcast": "live"}, "test"]],
      ["state", [{"rcinterrupt": true}, "test"]],
      ["state", ["focus-on-chat", true, "test"]]])");
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Before the source goes the time of the change, in milliseconds since 1970.
    Json withoutTime = sets[i];
    auto& items = withoutTime[1];
    ASSERT_TRUE(items.is_array() && items.size() >= 2) << sets[i];
    const auto time = items[items.size() - 2];
    EXPECT_TRUE(time.is_number_integer() && time.get<int64_t>() > 1700000000000) << sets[i];
    items.erase(items.size() - 2);
    EXPECT_EQ(withoutTime, expected[i]);
  }
  auto resumedFuture = resumed.get_future();
  auto interruptFuture = interrupt.get_future();
  ASSERT_EQ(resumedFuture.wait_for(kWait), std::future_status::ready);
  ASSERT_EQ(interruptFuture.wait_for(kWait), std::future_status::ready);
  EXPECT_TRUE(resumedFuture.get());
  EXPECT_TRUE(interruptFuture.get());

  // The technician pauses and resumes: the state loop follows, and sends nothing back.
  ASSERT_EQ(peer_->emit(nsp_, "pub", Json::array({"state", {{"stream", {{"value", "paused"}}}}})), 1);
  ASSERT_TRUE(test::eventually([&] { return state_->model().streamPaused; }, kWait));
  ASSERT_EQ(peer_->emit(nsp_, "pub", Json::array({"state", {{"stream", {{"value", "broadcasting"}}}}})), 1);
  ASSERT_TRUE(test::eventually([&] { return !state_->model().streamPaused; }, kWait));
  EXPECT_TRUE(state_->model().focusOnChat);
  // What the loop sends goes through the socket's queue: once the loop and then that queue ran what they had,
  // a request of the test's own reaches the peer after anything the loop sent.
  ASSERT_TRUE(state_->dispatchQueue().sync([] {}));
  socket_->performOnSocketQueue([socket = socket_] {
    socket->emitRequestSet("test-marker", CustomData{std::nullopt, Json(true), Json(0), "test"}, {});
  });
  ASSERT_EQ(peer_->waitForChannelEvents(nsp_, "request-set", "test-marker", 1).size(), 1u);
  EXPECT_EQ(stateSets(4).size(), 4u);
}

TEST_F(TransportLoopTest, AnUnacknowledgedPauseReportsFailure) {
  peer_->script({{"nsp", nsp_}, {"silent", Json::array({"request-set"})}});
  startStream();
  std::promise<bool> paused;
  communication_->channel<StateChannel>()->sendStreamPausedState([&](bool ok) { paused.set_value(ok); });
  auto future = paused.get_future();
  ASSERT_EQ(future.wait_for(kWait), std::future_status::ready);
  EXPECT_FALSE(future.get());
}

}  // namespace
}  // namespace orvanta
