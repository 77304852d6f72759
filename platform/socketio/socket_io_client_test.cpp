// Integration tests of the Socket.IO client against the reference server (tests/peer, npm socket.io 4).

#include "platform/socketio/socket_io_client.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/socketio/serial_queue.h"
#include "tests/peer/peer_process.h"

namespace platform::socketio {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 15s;

// Everything the client reported, in order, with a way to wait for what a test expects.
class EventLog {
 public:
  void add(const std::string& event, const Json& items) {
    {
      std::lock_guard lock(mutex_);
      events_.emplace_back(event, items);
    }
    changed_.notify_all();
  }

  void addLog(const std::string& line) {
    {
      std::lock_guard lock(mutex_);
      logs_.push_back(line);
    }
    changed_.notify_all();
  }

  void clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    logs_.clear();
  }

  int count(const std::string& event) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& e : events_)
      n += e.first == event;
    return n;
  }

  // Waits until `event` was seen `times` times in all; returns the items of that occurrence.
  std::optional<Json> waitFor(const std::string& event, int times = 1, std::chrono::seconds timeout = kWait) {
    std::unique_lock lock(mutex_);
    std::optional<Json> found;
    changed_.wait_for(lock, timeout, [&] {
      int n = 0;
      for (const auto& e : events_)
        if (e.first == event && ++n == times) {
          found = e.second;
          return true;
        }
      return false;
    });
    return found;
  }

  bool waitForText(const std::string& event, const std::string& text, std::chrono::seconds timeout = kWait) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
      for (const auto& e : events_)
        if (e.first == event && e.second.dump().find(text) != std::string::npos)
          return true;
      return false;
    });
  }

  int logsContaining(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : logs_)
      n += line.find(text) != std::string::npos;
    return n;
  }

  std::vector<std::string> statuses() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : events_)
      if (e.first == "statusChange")
        out.push_back(e.second[1].get<std::string>());
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<std::string> logs_;
};

// Waits for the answer of an emit with acknowledgement.
class AckWaiter {
 public:
  SocketAckCallback callback() {
    return [this](const Json& items) {
      {
        std::lock_guard lock(mutex_);
        items_ = items;
      }
      done_.notify_all();
    };
  }
  std::optional<Json> wait(std::chrono::seconds timeout = kWait) {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, timeout, [&] { return items_.has_value(); });
    return items_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<Json> items_;
};

class SocketIoClientTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new orvanta::test::PeerProcess();
    // Short heartbeats: a client that failed to answer them would be dropped within a second.
    ASSERT_TRUE(peer_->start({0, 300, 500, {}}))
        << "the Node test peer did not start (npm ci in tests/peer?)";
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  SocketIoOptions options(bool websocketOnly) {
    SocketIoOptions o;
    o.url = peer_->url();
    o.forceWebsockets = websocketOnly;
    o.handleQueue = [this](std::function<void()> work) { queue_.post(std::move(work)); };
    o.log = [this](LogLevel, const std::string& text) { events_.addLog(text); };
    return o;
  }

  std::shared_ptr<SocketIoClient> makeClient(SocketIoOptions o) {
    auto client = SocketIoClient::create(std::move(o));
    client->onAny([this](const std::string& event, const Json& items) { events_.add(event, items); });
    return client;
  }

  std::shared_ptr<SocketIoClient> connected(SocketIoOptions o, std::optional<Json> auth = std::nullopt) {
    auto client = makeClient(std::move(o));
    client->connect(std::move(auth));
    EXPECT_TRUE(events_.waitFor("connect")) << "no connect";
    return client;
  }

  std::optional<Json> call(SocketIoClient& client,
                           const std::string& event,
                           Json items = Json::array(),
                           std::chrono::duration<double> timeout = 10s) {
    AckWaiter waiter;
    client.emitWithAck(event, std::move(items), timeout, waiter.callback());
    return waiter.wait();
  }

  std::string serverTransport(SocketIoClient& client) {
    auto who = call(client, "whoami");
    if (!who || !(*who)[0].is_object())
      return "?";
    return (*who)[0]["transport"].get<std::string>();
  }

  // The transport the server sees once the upgrade to WebSocket went through (asked every 50 ms, 100 times at
  // most).
  std::string serverTransportOnceUpgraded(SocketIoClient& client) {
    std::string transport;
    for (int i = 0; i < 100 && transport != "websocket"; ++i) {
      transport = serverTransport(client);
      if (transport != "websocket")
        std::this_thread::sleep_for(50ms);
    }
    return transport;
  }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  EventLog events_;
  SerialQueue queue_;
};

TEST_F(SocketIoClientTest, StartsOnPollingThenUpgradesToWebSocket) {
  auto o = options(false);
  o.connectParams = {{"roomId", "room-42"}};
  auto client = connected(o, Json{{"token", "abc"}});
  auto connect = events_.waitFor("connect");
  ASSERT_TRUE(connect);
  EXPECT_EQ((*connect)[0], "/");
  EXPECT_EQ((*connect)[1]["sid"], client->sid());

  auto who = call(*client, "whoami");
  ASSERT_TRUE(who);
  EXPECT_EQ((*who)[0]["auth"], (Json{{"token", "abc"}}));
  EXPECT_EQ((*who)[0]["query"]["roomId"], "room-42");
  EXPECT_EQ((*who)[0]["id"], client->sid());

  EXPECT_EQ(serverTransportOnceUpgraded(*client), "websocket");
  EXPECT_EQ(events_.statuses(), (std::vector<std::string>{"connecting", "connected"}));
}

TEST_F(SocketIoClientTest, WebSocketOnlyAndPollingOnly) {
  {
    auto client = connected(options(true));
    EXPECT_EQ(serverTransport(*client), "websocket");
    EXPECT_EQ(client->transport(), "websocket");
  }
  // A server that refuses the upgrade keeps the client on long-polling, and everything still works there.
  auto o = options(false);
  o.path = "/polling-only/";
  auto client = connected(o);
  std::this_thread::sleep_for(300ms);  // room for an upgrade attempt that must not happen
  EXPECT_EQ(serverTransport(*client), "polling");
  auto echo = call(*client, "ack", Json::array({"still", 2}));
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo, Json::array({"still", 2}));
}

TEST_F(SocketIoClientTest, BinaryAttachmentsBothWaysOnBothTransports) {
  Bytes small(1000);
  Bytes large(200000);
  for (size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < small.size(); ++i)
    small[i] = static_cast<uint8_t>(255 - i);
  Json items = Json::array({Json{{"name", "tile"}, {"data", Json::binary(small)}}, Json::binary(large), 5});

  for (bool websocket : {true, false}) {
    auto o = options(websocket);
    o.path = websocket ? "/socket.io/" : "/polling-only/";
    auto client = connected(o);
    auto answer = call(*client, "binary-echo", items);
    ASSERT_TRUE(answer) << (websocket ? "websocket" : "polling");
    EXPECT_TRUE(*answer == items) << (websocket ? "websocket: " : "polling: ")
                                  << answer->dump().substr(0, 200);
    auto echoed = events_.waitFor("binary-echo");
    ASSERT_TRUE(echoed) << (websocket ? "websocket" : "polling");
    EXPECT_TRUE(*echoed == items);
    client->disconnect();
    EXPECT_TRUE(events_.waitFor("disconnect"));
    client.reset();
    events_.clear();
  }
}

TEST_F(SocketIoClientTest, AcknowledgementsAndNoAckAfterTimeOut) {
  auto client = connected(options(true));
  auto answer = call(*client, "ack", Json::array({1, "two", Json{{"three", 3}}}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json::array({1, "two", Json{{"three", 3}}}));

  auto none = call(*client, "no-ack", Json::array(), 0.3s);
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, Json::array({"NO ACK"}));

  // The server asks with an acknowledgement; the handler answers "pong" as the session's "_ping" handler
  // does.
  client->on("_ping", [](const Json&, const SocketAckEmitter& ack) {
    EXPECT_TRUE(ack.expected());
    ack(Json::array({"pong"}));
  });
  client->emit("request-ping");
  auto pingAnswer = events_.waitFor("ping-answer");
  ASSERT_TRUE(pingAnswer);
  EXPECT_EQ(*pingAnswer, Json::array({Json::array({"pong"})}));
}

TEST_F(SocketIoClientTest, EmitWhileNotConnectedIsAnErrorAndItsAckTimesOut) {
  auto client = makeClient(options(true));
  AckWaiter waiter;
  client->emitWithAck("ack", Json::array({1}), 0.2s, waiter.callback());
  auto answer = waiter.wait();
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json::array({"NO ACK"}));
  auto error = events_.waitFor("error");
  ASSERT_TRUE(error);
  EXPECT_EQ(*error, Json::array({"Tried emitting when not connected"}));

  // Nothing was buffered: after connecting, the server never sees that emit (its ack already timed out).
  client->connect();
  ASSERT_TRUE(events_.waitFor("connect"));
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
}

TEST_F(SocketIoClientTest, ReconnectsAfterTheServerDropsTheEngine) {
  auto client = connected(options(true));
  client->emit("drop-engine");
  ASSERT_TRUE(events_.waitFor("reconnect"));
  ASSERT_TRUE(events_.waitFor("connect", 2));
  EXPECT_EQ(events_.count("reconnect"), 1);
  EXPECT_GE(events_.count("reconnectAttempt"), 1);
  EXPECT_EQ(*events_.waitFor("reconnectAttempt"), Json::array({-1}));
  EXPECT_EQ(events_.count("disconnect"), 0);
  EXPECT_EQ(events_.statuses(),
            (std::vector<std::string>{"connecting", "connected", "connecting", "connected"}));
  auto answer = call(*client, "ack", Json::array({"after"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json::array({"after"}));

  // An engine-level reconnect keeps the client and its handlers.
  client->reconnect();
  ASSERT_TRUE(events_.waitFor("connect", 3));
  EXPECT_EQ(events_.count("reconnect"), 2);
}

TEST_F(SocketIoClientTest, AbruptEndReportsConnectionClosedByServerThenReconnects) {
  auto client = connected(options(true));
  client->emit("destroy");
  EXPECT_TRUE(events_.waitForText("error", "connection closed by server"));
  EXPECT_TRUE(events_.waitFor("reconnect"));
  EXPECT_TRUE(events_.waitFor("connect", 2));
}

TEST_F(SocketIoClientTest, ServerDisconnectEndsWithoutReconnecting) {
  auto client = connected(options(true));
  client->emit("server-disconnect");
  ASSERT_TRUE(events_.waitFor("disconnect"));
  EXPECT_EQ(client->status(), SocketIoStatus::disconnected);
  // Give a wrong reconnection time to show up: the first attempt would come after 1 s.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(events_.count("reconnectAttempt"), 0);
  EXPECT_EQ(events_.count("connect"), 1);
}

TEST_F(SocketIoClientTest, UnknownNamespaceReportsInvalidNamespace) {
  auto o = options(false);
  o.nsp = "/no-such-room";
  auto client = makeClient(o);
  client->connect();
  EXPECT_TRUE(events_.waitForText("error", "Invalid namespace"));
  EXPECT_EQ(events_.count("connect"), 0);
}

TEST_F(SocketIoClientTest, NamespaceOtherThanRoot) {
  auto o = options(true);
  o.nsp = "/room";
  auto client = connected(o);
  auto who = call(*client, "whoami");
  ASSERT_TRUE(who);
  EXPECT_EQ((*who)[0]["nsp"], "/room");
}

TEST_F(SocketIoClientTest, ConnectsThroughBasicProxyAfterChallengeAnsweredLater) {
  for (bool websocket : {true, false}) {
    std::atomic<int> challenges{0};
    std::vector<std::thread> answerers;
    auto o = options(websocket);
    o.connection.proxy = {net::ProxyType::http, "127.0.0.1", peer_->proxyPort(), std::nullopt};
    o.connection.proxyAuthentication = [&](const net::ProxyChallenge& challenge,
                                           net::ProxyAuthAnswer answer) {
      ++challenges;
      EXPECT_EQ(challenge.proxyPort, peer_->proxyPort());
      answerers.emplace_back([answer] {
        std::this_thread::sleep_for(100ms);
        answer(net::ProxyCredentials{"proxyuser", "proxypass"});
      });
    };
    auto client = connected(o);
    EXPECT_GE(challenges.load(), 1);
    // Polling requests and the WebSocket upgrade go through the proxy with the answered credentials.
    EXPECT_EQ(serverTransportOnceUpgraded(*client), "websocket");
    client.reset();
    for (auto& t : answerers)
      t.join();
    events_.clear();
  }
}

TEST_F(SocketIoClientTest, MalformedFramesAreLoggedAndDropped) {
  auto client = connected(options(true));
  client->emit("send-malformed");
  auto done = events_.waitFor("malformed-done");
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, Json::array({"sent"}));
  auto answer = call(*client, "ack", Json::array({"alive"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json::array({"alive"}));
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
  EXPECT_GE(events_.logsContaining("Dropped a malformed"), 6);
  EXPECT_GE(events_.logsContaining("Dropped an attachment"), 1);
  EXPECT_EQ(events_.count("bad type"), 0);
  EXPECT_EQ(events_.count("bad json"), 0);
}

TEST_F(SocketIoClientTest, HeartbeatsGoOnWhileAHandlerBlocks) {
  auto client = connected(options(true));
  std::atomic<bool> blocked{false};
  client->on("echo", [&](const Json&, const SocketAckEmitter&) {
    blocked = true;
    // Longer than ping interval plus ping time-out of the peer (0.8 s): unanswered heartbeats would end it.
    std::this_thread::sleep_for(2s);
  });
  client->emit("echo", Json::array({"block"}));
  auto answer = call(*client, "ack", Json::array({"after block"}));
  ASSERT_TRUE(answer);
  EXPECT_TRUE(blocked);
  EXPECT_EQ(*answer, Json::array({"after block"}));
  EXPECT_EQ(events_.count("reconnect"), 0);
  EXPECT_EQ(events_.count("disconnect"), 0);
}

TEST_F(SocketIoClientTest, RemovedHandlersAreNotCalled) {
  auto client = connected(options(true));
  std::atomic<int> kept{0};
  std::atomic<int> removed{0};
  client->on("echo", [&](const Json&, const SocketAckEmitter&) { ++kept; });
  auto id = client->on("echo", [&](const Json&, const SocketAckEmitter&) { ++removed; });
  client->off(id);
  client->emit("echo", Json::array({1}));
  ASSERT_TRUE(events_.waitFor("echo"));
  ASSERT_TRUE(call(*client, "ack"));  // the queue is serial: the echo handlers ran before this answer
  EXPECT_EQ(kept, 1);
  EXPECT_EQ(removed, 0);
  client->removeAllHandlers();
  client->emit("echo", Json::array({2}));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(events_.count("echo"), 1);
  EXPECT_EQ(kept, 1);
}

// The peer process dies and comes back on the same port: the client keeps trying and gets back in.
TEST(SocketIoRestartTest, ReconnectsAfterPeerIsKilledAndRestarted) {
  orvanta::test::PeerProcess peer;
  ASSERT_TRUE(peer.start({}));
  const uint16_t port = peer.port();
  EventLog events;
  SerialQueue queue;
  SocketIoOptions o;
  o.url = peer.url();
  o.forceWebsockets = true;
  o.handleQueue = [&](std::function<void()> work) { queue.post(std::move(work)); };
  auto client = SocketIoClient::create(o);
  client->onAny([&](const std::string& event, const Json& items) { events.add(event, items); });
  client->connect();
  ASSERT_TRUE(events.waitFor("connect"));

  peer.kill();
  EXPECT_TRUE(events.waitForText("error", "connection closed by server"));
  ASSERT_TRUE(events.waitFor("reconnect"));
  ASSERT_TRUE(events.waitFor("reconnectAttempt", 2));
  EXPECT_EQ(client->status(), SocketIoStatus::connecting);

  ASSERT_TRUE(peer.start({port, 25000, 20000, {}}));
  ASSERT_TRUE(events.waitFor("connect", 2, 30s));
  EXPECT_EQ(events.count("reconnect"), 1);
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
  client.reset();
}

}  // namespace
}  // namespace platform::socketio
