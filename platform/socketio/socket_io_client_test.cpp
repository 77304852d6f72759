// Integration tests of the Socket.IO client against the reference server (tests/peer, npm socket.io 4).

#include "platform/socketio/socket_io_client.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_dispatch_queue.h"
#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"
#include "tests/support/eventually.h"

namespace platform::socketio {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 15s;

// A JSON answer of the peer's control routes (null when none came).
Json getJson(const std::string& url) {
  net::HttpRequest request;
  request.url = url;
  auto answer = std::make_shared<std::promise<std::string>>();
  auto future = answer->get_future();
  auto call = net::sendHttpRequest(
      std::move(request), [answer](net::HttpResponse response) { answer->set_value(response.body); });
  if (future.wait_for(kWait) != std::future_status::ready)
    return Json();
  return Json::parse(future.get(), nullptr, false);
}

// Everything the client reported, in order, with a way to wait for what a test expects.
class EventLog {
 public:
  // Notified under the lock: a waiter that sees its condition met may destroy the log as soon as it can take
  // the lock.
  void add(const std::string& event, const Json& items) {
    std::lock_guard lock(mutex_);
    events_.emplace_back(event, items);
    changed_.notify_all();
  }

  void addLog(const std::string& line) {
    std::lock_guard lock(mutex_);
    logs_.push_back(line);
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

// Waits for the answer of an emit with acknowledgement. Held through a shared pointer by its callback: a
// waiter on the stack could be gone (its wait timed out, or it saw the result before the callback had
// notified) while the callback still touches it.
class AckWaiter {
 public:
  SocketAckCallback callback() {
    return [state = state_](const SocketAckResult& result) {
      std::lock_guard lock(state->mutex);
      state->result = result;
      ++state->calls;
      state->done.notify_all();
    };
  }
  std::optional<SocketAckResult> waitResult(std::chrono::seconds timeout = kWait) {
    std::unique_lock lock(state_->mutex);
    state_->done.wait_for(lock, timeout, [&] { return state_->result.has_value(); });
    return state_->result;
  }
  std::optional<Json> wait(std::chrono::seconds timeout = kWait) {
    auto result = waitResult(timeout);
    if (!result)
      return std::nullopt;
    return result->items;
  }
  int calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<SocketAckResult> result;
    int calls = 0;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

class SocketIoClientTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new orvanta::test::PeerProcess();
    // Short heartbeats: a client that failed to answer them would be dropped within a second.
    ASSERT_TRUE(peer_->start({.pingIntervalMs = 300, .pingTimeoutMs = 500}))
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
    o.handleQueue = [this](std::function<void()> work) { queue_.async(std::move(work)); };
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
    // The log holds the connects of earlier clients of the same test: wait for this client's own.
    const int earlier = events_.count("connect");
    client->connect(std::move(auth));
    EXPECT_TRUE(events_.waitFor("connect", earlier + 1)) << "no connect";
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

  // The transport the server sees once the upgrade to WebSocket went through (asked every 50 ms, for 5 s at
  // most).
  std::string serverTransportOnceUpgraded(SocketIoClient& client) {
    std::string transport;
    orvanta::test::eventually(
        [&] {
          transport = serverTransport(client);
          return transport == "websocket";
        },
        5s, 50ms);
    return transport;
  }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  EventLog events_;
  orvanta::ThreadDispatchQueue queue_{"Socket Handler Queue"};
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
  // Room for an upgrade attempt that must not happen: a wrong probe would go to the server, and nothing on this
  // side says when its answer is in.
  std::this_thread::sleep_for(300ms);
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

// Binary messages sent back to back over the WebSocket, of the sizes where a frame's length field changes form
// (7, 16 and 64 bits) and around them, with text events between them: each comes back whole and in its place.
// Every payload has bytes of its own, so a message that went out with another's bytes shows; the frames of
// the burst are still in the socket's hands when the next ones are built, and the last is larger than a frame
// buffer that is kept for reuse.
TEST_F(SocketIoClientTest, BinaryMessagesOfEveryFrameLengthFormInABurst) {
  const std::vector<size_t> sizes = {0,     1,     7,      125,    126,       127,       65535,
                                     65536, 65537, 300001, 300001, 1'048'579, 1'048'576, 5'000'003};
  auto client = connected(options(true));
  std::vector<Json> sent;
  for (size_t n = 0; n < sizes.size(); ++n) {
    Bytes payload(sizes[n]);
    for (size_t i = 0; i < payload.size(); ++i)
      payload[i] = static_cast<uint8_t>(i * 31 + n * 17 + (i >> 9));
    sent.push_back(Json::array({static_cast<int>(n), Json::binary(std::move(payload))}));
    client->emit("binary-echo", sent.back());
    client->emit("echo", Json::array({"between", static_cast<int>(n)}));
  }
  for (size_t n = 0; n < sizes.size(); ++n) {
    auto echoed = events_.waitFor("binary-echo", static_cast<int>(n + 1));
    ASSERT_TRUE(echoed) << "no echo of message " << n << " (" << sizes[n] << " bytes)";
    EXPECT_TRUE(*echoed == sent[n]) << "message " << n << " (" << sizes[n] << " bytes) came back as "
                                    << echoed->dump().substr(0, 120);
    auto text = events_.waitFor("echo", static_cast<int>(n + 1));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, Json::array({"between", static_cast<int>(n)}));
  }
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
  EXPECT_EQ(events_.count("disconnect"), 0);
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

// On WebSocket the server's engine ends with a WebSocket close and no Engine.IO close packet, as when the
// server shuts down: a lost connection, which reconnects without an error.
TEST_F(SocketIoClientTest, ReconnectsAfterTheServerDropsTheEngine) {
  auto client = connected(options(true));
  client->emit("drop-engine");
  ASSERT_TRUE(events_.waitFor("reconnect"));
  ASSERT_TRUE(events_.waitFor("connect", 2));
  EXPECT_EQ(events_.count("error"), 0);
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

// A connection cut without any close (a network change, a proxy's idle time-out, a server that dies) is lost,
// not closed by the server: it reconnects, and no "error" says otherwise, on either transport.
TEST_F(SocketIoClientTest, AnAbruptEndIsALostConnectionThatReconnects) {
  for (const bool websocketOnly : {true, false}) {
    SCOPED_TRACE(websocketOnly ? "websocket" : "polling");
    auto o = options(websocketOnly);
    if (!websocketOnly)
      o.path = "/polling-only/";
    auto client = connected(o);
    client->emit("destroy");
    EXPECT_TRUE(events_.waitFor("reconnect"));
    EXPECT_TRUE(events_.waitFor("connect", 2));
    EXPECT_EQ(events_.count("error"), 0);
    EXPECT_EQ(events_.count("disconnect"), 0);
    client.reset();
    events_.clear();
  }
}

// Only an orderly close is the server's: an Engine.IO close packet (here on long-polling, where the server's
// engine.close() sends one) reports "connection closed by server".
TEST_F(SocketIoClientTest, AnEngineClosePacketIsAClosedByServer) {
  auto o = options(false);
  o.path = "/polling-only/";
  auto client = connected(o);
  client->emit("drop-engine");
  EXPECT_TRUE(events_.waitForText("error", "connection closed by server"));
}

// A frame whose header announces 200 MB is refused by its header: the connection ends as a protocol failure,
// nothing reconnects (it would only be sent the frame again), and the client read next to none of it.
// A server that stops reading: what the client sent waits in the connection, and is counted until it was
// written to the network. A peer of its own, whose heartbeats outlast the pause.
TEST_F(SocketIoClientTest, WhatAServerDoesNotReadIsCountedAsUnsentUntilWritten) {
  orvanta::test::PeerProcess patient;
  ASSERT_TRUE(patient.start({}));
  auto o = options(true);
  o.url = patient.url();
  auto client = connected(std::move(o));
  auto stopped = call(*client, "stop-reading");
  ASSERT_TRUE(stopped && (*stopped)[0] == "stopped") << (stopped ? stopped->dump() : "no answer");
  EXPECT_EQ(client->unsentBytes(), 0u);
  // Far more than the kernel's buffers of a loopback connection take.
  const std::vector<uint8_t> chunk(1u << 20, 7);
  for (int i = 0; i < 64; ++i)
    client->emit("no-ack", Json::array({Json::binary(chunk)}));
  EXPECT_TRUE(orvanta::test::eventually([&] { return client->unsentBytes() > (16u << 20); }, kWait))
      << client->unsentBytes();
  EXPECT_EQ(getJson(patient.url() + "/resume-reading").value("resumed", 0), 1);
  EXPECT_TRUE(orvanta::test::eventually([&] { return client->unsentBytes() == 0; }, 60s))
      << client->unsentBytes();
  // Drained, not dropped: the same connection goes on.
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
  EXPECT_EQ(events_.count("disconnect"), 0);
}

TEST_F(SocketIoClientTest, AnOversizedFrameEndsTheConnectionWithoutReconnecting) {
  auto client = connected(options(true));
  client->emit("send-huge-frame", Json::array({200}));
  auto error = events_.waitFor("error");
  ASSERT_TRUE(error);
  EXPECT_NE((*error)[0].get<std::string>().find("protocol failure"), std::string::npos) << error->dump();
  EXPECT_TRUE(orvanta::test::eventually([&] { return client->status() == SocketIoStatus::disconnected; }));
  Json stats = Json::object();
  orvanta::test::eventually(
      [&] {
        stats = getJson(peer_->url() + "/huge-frame-stats");
        if (!stats.is_object())
          stats = Json::object();
        return stats.value("done", false);
      },
      kWait, 100ms);
  ASSERT_TRUE(stats.value("done", false)) << stats.dump();
  // What the kernel's buffers took before the client hung up, far from the 200 MB announced.
  EXPECT_LT(stats.value("written", 0), 32'000'000) << stats.dump();
  // A reconnection would have started within 2 s: its timer is the client's own and real, so only its time
  // shows it did not start.
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(events_.count("reconnectAttempt"), 0);
  EXPECT_EQ(events_.count("connect"), 1);
}

// On long-polling an answer over the limit is refused the same way.
TEST_F(SocketIoClientTest, AnOversizedLongPollingAnswerEndsTheConnectionWithoutReconnecting) {
  auto o = options(false);
  o.path = "/polling-only/";
  o.maxIncomingMessageBytes = 64 * 1024;
  auto client = connected(o);
  auto echo = call(*client, "ack", Json::array({std::string(30'000, 'y')}));
  ASSERT_TRUE(echo);  // below the limit, all is well
  client->emit("send-large-event", Json::array({100}));
  EXPECT_TRUE(events_.waitForText("error", "protocol failure"));
  EXPECT_TRUE(orvanta::test::eventually([&] { return client->status() == SocketIoStatus::disconnected; }));
  std::this_thread::sleep_for(2500ms);  // past the client's real reconnection timer, as above
  EXPECT_EQ(events_.count("reconnectAttempt"), 0);
  EXPECT_EQ(events_.count("large"), 0);
}

// A server that takes no message as large as one the client sent it closes the WebSocket with code 1009, the
// code the client's own refusal of a large incoming message has. Here it is the server's refusal: logged as
// such, a transport closed by the server, which is lost and taken again, not a protocol failure that ends the
// client for good with the client's own limit as its reason. The npm server's own cap on a client's messages
// (whose close Qt reports while the message is still being written), and its close with that code on request.
TEST_F(SocketIoClientTest, AServersRefusalOfALargeOutgoingMessageIsALostConnectionThatReconnects) {
  const struct {
    const char* name;
    std::function<void(SocketIoClient&)> refuse;
    bool closeSeen;  // the client read the server's close frame
  } cases[] = {
      {"a message past the server's cap",
       [](SocketIoClient& client) {
         client.emit("no-ack", Json::array({std::string((4u << 20) + 1000, 'z')}));
       },
       false},
      {"a close with 1009", [](SocketIoClient& client) { client.emit("close-1009"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = options(true);
    o.path = "/small-messages/";
    auto client = connected(o);
    ASSERT_EQ(serverTransport(*client), "websocket");
    c.refuse(*client);
    ASSERT_TRUE(events_.waitFor("reconnect"));
    ASSERT_TRUE(events_.waitFor("connect", 2));
    EXPECT_EQ(events_.count("error"), 0);
    if (c.closeSeen)
      EXPECT_GE(events_.logsContaining(
                    "the server refused a message sent to it as too large (WebSocket close 1009)"),
                1);
    EXPECT_EQ(events_.logsContaining("larger than"), 0);
    auto answer = call(*client, "ack", Json::array({"after"}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Json::array({"after"}));
    client.reset();
    events_.clear();
  }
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
        // The answer under test comes later, on a thread of its own.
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

// An event an unparsed handler takes reaches it as the server's text, in order with the others, and no
// other handler; another first argument, or the same once the handler is gone, is parsed as before.
TEST_F(SocketIoClientTest, UnparsedHandlersTakeTheirEventsAsTheServersText) {
  auto client = connected(options(true));
  std::mutex lock;
  std::vector<std::string> seen;
  client->on("echo", [&](const Json& items, const SocketAckEmitter&) {
    std::lock_guard guard(lock);
    seen.push_back("parsed " + items.dump());
  });
  const auto id =
      client->onUnparsed("echo", "chat", [&](const SocketUnparsedEvent& event, const SocketAckEmitter&) {
        std::lock_guard guard(lock);
        seen.push_back(event.event + " " + event.first + " " + event.data);
      });
  ASSERT_NE(id, 0u);
  client->emit("echo", Json::array({"chat", {{"a", 1}}}));
  client->emit("echo", Json::array({"other", 2}));
  ASSERT_TRUE(call(*client, "ack"));  // the queue is serial: the echo handlers ran before this answer
  client->off(id);
  client->emit("echo", Json::array({"chat", 3}));
  ASSERT_TRUE(call(*client, "ack"));
  std::lock_guard guard(lock);
  EXPECT_EQ(seen, (std::vector<std::string>{R"(echo chat ["echo","chat",{"a":1}])", R"(parsed ["other",2])",
                                            R"(parsed ["chat",3])"}));
}

// A burst of events an unparsed handler takes is handed over together while the handler queue is busy, but
// never past an event handed over after them: the order stays the server's.
TEST_F(SocketIoClientTest, UnparsedEventsOfABurstKeepTheirOrderAmongTheOthers) {
  auto client = connected(options(true));
  std::mutex lock;
  std::vector<std::string> seen;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  client->on("echo", [&](const Json& items, const SocketAckEmitter&) {
    std::lock_guard guard(lock);
    seen.push_back(items[0].dump());
  });
  client->onUnparsed("echo", "chat", [&](const SocketUnparsedEvent& event, const SocketAckEmitter&) {
    // The first one holds the queue until the whole burst has come in behind it.
    released.wait();
    std::lock_guard guard(lock);
    seen.push_back(Json::parse(event.data)[2].dump());
  });
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i) {
    if (i == 4 || i == 9) {
      client->emit("echo", Json::array({"other", i}));
      expected.push_back(R"("other")");
    } else {
      client->emit("echo", Json::array({"chat", i}));
      expected.push_back(std::to_string(i));
    }
  }
  // Room for the burst to come in behind the held handler; nothing on this side tells when it is all in.
  std::this_thread::sleep_for(300ms);
  release.set_value();
  ASSERT_TRUE(call(*client, "ack"));  // the queue is serial: the echo handlers ran before this answer
  std::lock_guard guard(lock);
  EXPECT_EQ(seen, expected);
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
  ASSERT_TRUE(call(*client, "ack"));  // the queue is serial: the echo was handed over before this answer
  EXPECT_EQ(events_.count("echo"), 1);
  EXPECT_EQ(kept, 1);
}

// Every way an acknowledged emit can end, each reported exactly once with its own outcome: a peer that
// answers the very text "NO ACK" is told apart from a time-out.
TEST_F(SocketIoClientTest, AcknowledgementOutcomes) {
  auto client = connected(options(true));
  struct Case {
    const char* name;
    std::function<void(AckWaiter&)> start;
    SocketAckOutcome outcome;
    Json items;
  };
  const Case cases[] = {
      {"answer", [&](AckWaiter& w) { client->emitWithAck("ack", Json::array({7}), 5s, w.callback()); },
       SocketAckOutcome::answered, Json::array({7})},
      {"peer answers NO ACK",
       [&](AckWaiter& w) { client->emitWithAck("answers-no-ack", Json::array(), 5s, w.callback()); },
       SocketAckOutcome::answered, Json::array({"NO ACK"})},
      {"time-out", [&](AckWaiter& w) { client->emitWithAck("no-ack", Json::array(), 0.2s, w.callback()); },
       SocketAckOutcome::timedOut, Json::array({"NO ACK"})},
      {"answer after the time-out",
       [&](AckWaiter& w) { client->emitWithAck("late-ack", Json::array({400}), 0.1s, w.callback()); },
       SocketAckOutcome::timedOut, Json::array({"NO ACK"})},
      {"no time limit",
       [&](AckWaiter& w) { client->emitWithAck("late-ack", Json::array({300}), 0s, w.callback()); },
       SocketAckOutcome::answered, Json::array({"late"})},
  };
  std::vector<AckWaiter> waiters(std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    auto& waiter = waiters[i];
    c.start(waiter);
    auto result = waiter.waitResult();
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->outcome, c.outcome) << c.name;
    EXPECT_EQ(result->items, c.items) << c.name;
    EXPECT_EQ(waiter.calls(), 1) << c.name;
  }
  // The late answer of the time-out case comes and goes without a second call.
  EXPECT_TRUE(
      orvanta::test::eventually([&] { return events_.logsContaining("came after its time-out") > 0; }));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(waiters[i].calls(), 1) << cases[i].name;
}

// Without a time limit an acknowledgement still ends when its connection does: on disconnect, on a lost
// connection and on a reconnect, each pending callback runs once with the time-out answer.
TEST_F(SocketIoClientTest, PendingAcknowledgementsEndWithTheirConnection) {
  struct Case {
    const char* name;
    std::function<void(SocketIoClient&)> end;
  };
  const Case cases[] = {
      {"disconnect", [](SocketIoClient& c) { c.disconnect(); }},
      {"reconnect", [](SocketIoClient& c) { c.reconnect(); }},
      {"server drops the engine", [](SocketIoClient& c) { c.emit("drop-engine"); }},
      {"transport ends abruptly", [](SocketIoClient& c) { c.emit("destroy"); }},
  };
  for (const auto& c : cases) {
    auto client = connected(options(true));
    AckWaiter waiting;
    AckWaiter limited;
    client->emitWithAck("no-ack", Json::array(), 0s, waiting.callback());
    client->emitWithAck("no-ack", Json::array(), 60s, limited.callback());
    ASSERT_TRUE(call(*client, "ack")) << c.name;  // both are out and pending
    c.end(*client);
    for (auto* waiter : {&waiting, &limited}) {
      auto result = waiter->waitResult(5s);
      ASSERT_TRUE(result) << c.name;
      EXPECT_EQ(result->outcome, SocketAckOutcome::timedOut) << c.name;
      EXPECT_EQ(result->items, Json::array({"NO ACK"})) << c.name;
    }
    client.reset();
    EXPECT_EQ(waiting.calls(), 1) << c.name;
    EXPECT_EQ(limited.calls(), 1) << c.name;
    events_.clear();
  }
}

TEST_F(SocketIoClientTest, EmitReportsWhetherThePacketWentOut) {
  auto client = makeClient(options(true));
  std::promise<bool> before;
  client->emit("echo", Json::array({"early"}), [&](bool sent) { before.set_value(sent); });
  EXPECT_FALSE(before.get_future().get());

  AckWaiter notSent;
  client->emitWithAck("ack", Json::array({1}), 0s, notSent.callback());
  auto result = notSent.waitResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->outcome, SocketAckOutcome::notSent);

  client->connect();
  ASSERT_TRUE(events_.waitFor("connect"));
  std::promise<bool> after;
  client->emit("echo", Json::array({"late"}), [&](bool sent) { after.set_value(sent); });
  EXPECT_TRUE(after.get_future().get());
  auto echo = events_.waitFor("echo");
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo, Json::array({"late"}));
}

// A refusal's details (CONNECT_ERROR {"message", "data"}) reach the application beside its text.
TEST_F(SocketIoClientTest, RefusedConnectionDeliversTextAndData) {
  const struct {
    const char* nsp;
    Json error;
  } cases[] = {
      {"/refused", Json::array({"not authorized", Json{{"reason", "expired"}, {"retry", false}}})},
      {"/refused-plain", Json::array({"not authorized"})},
  };
  for (const auto& c : cases) {
    auto o = options(false);
    o.nsp = c.nsp;
    auto client = makeClient(o);
    client->connect();
    auto error = events_.waitFor("error");
    ASSERT_TRUE(error) << c.nsp;
    EXPECT_EQ(*error, c.error) << c.nsp;
    EXPECT_EQ(client->status(), SocketIoStatus::disconnected) << c.nsp;
    client.reset();
    events_.clear();
  }
}

// The server lists the upgrade but refuses the probe's request: the probe is dropped at once and the
// connection stays on long-polling.
TEST_F(SocketIoClientTest, RefusedProbeIsDroppedAndPollingGoesOn) {
  auto o = options(false);
  o.path = "/refuse-probe/";
  auto client = connected(o);
  orvanta::test::eventually([&] { return events_.logsContaining("WebSocket upgrade not possible") > 0; }, 5s);
  EXPECT_EQ(events_.logsContaining("WebSocket upgrade not possible"), 1);
  EXPECT_EQ(serverTransport(*client), "polling");
  auto echo = call(*client, "ack", Json::array({"polling"}));
  ASSERT_TRUE(echo);
  EXPECT_EQ(*echo, Json::array({"polling"}));
}

// The same refusal for a WebSocket-only connection ends the attempt at once with the error, instead of at
// the connect time-out.
TEST_F(SocketIoClientTest, RefusedWebSocketHandshakeFailsAtOnce) {
  auto o = options(true);
  o.path = "/refuse-probe/";
  o.reconnects = false;
  auto client = makeClient(o);
  const auto start = std::chrono::steady_clock::now();
  client->connect();
  auto error = events_.waitFor("error");
  ASSERT_TRUE(error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_EQ(error->dump().find("connect timeout"), std::string::npos) << error->dump();
  EXPECT_TRUE(events_.waitFor("disconnect"));
  EXPECT_EQ(events_.count("connect"), 0);
}

// A frame nested 20,000 deep used to overflow the stack; two placeholders for one attachment gave the second
// empty bytes. Both are refused with a log line, and the connection goes on.
TEST_F(SocketIoClientTest, HostileFramesAreRefusedAndTheConnectionGoesOn) {
  auto client = connected(options(true));
  client->emit("send-hostile");
  auto done = events_.waitFor("hostile-done");
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, Json::array({"sent"}));
  auto answer = call(*client, "ack", Json::array({"alive"}));
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, Json::array({"alive"}));
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
  EXPECT_EQ(events_.logsContaining("nests deeper"), 1);
  EXPECT_EQ(events_.logsContaining("two placeholders"), 1);
  EXPECT_EQ(events_.count("deep"), 0);
  EXPECT_EQ(events_.count("twice"), 0);
}

// On long-polling the Engine.IO session id is all it takes to act as the connection: it never reaches a log.
TEST_F(SocketIoClientTest, EngineSessionIdNeverReachesTheLog) {
  auto o = options(false);
  o.path = "/polling-only/";
  auto client = connected(o);
  auto who = call(*client, "whoami");
  ASSERT_TRUE(who);
  const std::string engineId = (*who)[0]["engineId"].get<std::string>();
  ASSERT_FALSE(engineId.empty());
  client->emit("drop-engine");  // the failure texts of the old session are logged too
  ASSERT_TRUE(events_.waitFor("connect", 2));
  client->disconnect();
  ASSERT_TRUE(events_.waitFor("disconnect"));
  EXPECT_GE(events_.logsContaining("Engine open"), 1);
  EXPECT_EQ(events_.logsContaining(engineId), 0);
}

// Once the destructor returns nothing of the client runs: neither a handler nor an acknowledgement that
// was already queued behind a slow handler.
TEST_F(SocketIoClientTest, NothingRunsAfterTheClientIsDestroyed) {
  auto client = connected(options(true));
  std::atomic<bool> inHandler{false};
  std::atomic<bool> destroyed{false};
  std::atomic<int> lateCalls{0};
  client->on("echo", [&](const Json&, const SocketAckEmitter&) {
    inHandler = true;
    // Meanwhile the acknowledgements below are queued: the answer comes from the server and the time-out
    // from a real timer, neither of which tells this side when it is in.
    std::this_thread::sleep_for(300ms);
  });
  client->on("echo", [&](const Json&, const SocketAckEmitter&) { lateCalls += destroyed ? 1 : 0; });
  client->emit("echo", Json::array({1}));
  client->emitWithAck("ack", Json::array({2}), 5s, [&](const SocketAckResult&) { lateCalls += destroyed; });
  client->emitWithAck("no-ack", Json::array(), 0.2s, [&](const SocketAckResult&) { lateCalls += destroyed; });
  EXPECT_TRUE(orvanta::test::eventually([&] { return inHandler.load(); }));
  client.reset();  // waits for the running handler
  destroyed = true;
  // Past the acknowledgement's real 0.2 s timer, which would fire after the destruction.
  std::this_thread::sleep_for(600ms);
  EXPECT_EQ(lateCalls, 0);
}

// A handler that throws (a number that came as a string, say) used to end the process. On the client's own
// handler queue and on a caller's queue alike, the exception is logged and the other handlers, the
// acknowledgements and later events go on.
TEST_F(SocketIoClientTest, HandlerThatThrowsIsLoggedAndEverythingElseGoesOn) {
  for (bool ownQueue : {true, false}) {
    auto o = options(true);
    if (ownQueue)
      o.handleQueue = nullptr;
    auto client = connected(o);
    std::atomic<int> others{0};
    client->on("echo", [](const Json& items, const SocketAckEmitter&) { (void)items[0].get<int>(); });
    client->on("echo", [&](const Json&, const SocketAckEmitter&) { ++others; });
    client->emit("echo", Json::array({"not a number"}));
    client->emitWithAck("ack", Json::array({1}), 5s, [](const SocketAckResult&) { throw 42; });
    auto answer = call(*client, "ack", Json::array({"after"}));
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, Json::array({"after"}));
    EXPECT_EQ(others, 1);
    EXPECT_EQ(events_.logsContaining("Socket Handler Queue: A handler of \"echo\" ended with an exception"),
              1);
    EXPECT_EQ(
        events_.logsContaining(
            "Socket Handler Queue: An acknowledgement callback ended with an exception of unknown type"),
        1);
    client.reset();
    events_.clear();
  }
}

// The last owner may let the client go inside one of its own handlers: the destructor does not wait for that
// handler (it would wait for itself), and nothing of the client runs afterwards.
TEST_F(SocketIoClientTest, ClientDestroyedInsideItsOwnHandler) {
  for (bool ownQueue : {true, false}) {
    auto o = options(true);
    if (ownQueue)
      o.handleQueue = nullptr;
    auto client = connected(o);
    std::promise<void> destroyed;
    std::atomic<int> afterwards{0};
    std::atomic<bool> gone{false};
    // The test thread still uses `client` for the second emit: the handler may not drop it before that.
    std::promise<void> bothSent;
    auto sent = bothSent.get_future().share();
    client->on("echo", [&, sent](const Json&, const SocketAckEmitter&) {
      if (gone) {
        ++afterwards;
        return;
      }
      sent.wait();
      client.reset();
      gone = true;
      destroyed.set_value();
    });
    client->emit("echo", Json::array({1}));
    client->emit("echo", Json::array({2}));
    bothSent.set_value();
    ASSERT_EQ(destroyed.get_future().wait_for(kWait), std::future_status::ready) << ownQueue;
    // The second echo may still be on its way from the server: room for it to come in after the destruction,
    // which leaves nothing on this side to wait on.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(afterwards, 0) << ownQueue;
    events_.clear();
  }
}

// The peer process dies and comes back on the same port: the client keeps trying and gets back in.
TEST(SocketIoRestartTest, ReconnectsAfterPeerIsKilledAndRestarted) {
  orvanta::test::PeerProcess peer;
  ASSERT_TRUE(peer.start({}));
  const uint16_t port = peer.port();
  EventLog events;
  orvanta::ThreadDispatchQueue queue{"Socket Handler Queue"};
  SocketIoOptions o;
  o.url = peer.url();
  o.forceWebsockets = true;
  o.handleQueue = [&](std::function<void()> work) { queue.async(std::move(work)); };
  auto client = SocketIoClient::create(o);
  client->onAny([&](const std::string& event, const Json& items) { events.add(event, items); });
  client->connect();
  ASSERT_TRUE(events.waitFor("connect"));

  peer.kill();
  ASSERT_TRUE(events.waitFor("reconnect"));
  ASSERT_TRUE(events.waitFor("reconnectAttempt", 2));
  EXPECT_EQ(client->status(), SocketIoStatus::connecting);

  ASSERT_TRUE(peer.start({.port = port}));
  ASSERT_TRUE(events.waitFor("connect", 2, 30s));
  EXPECT_EQ(events.count("reconnect"), 1);
  // The dead server closed nothing: the connection was lost, never closed by the server.
  EXPECT_FALSE(events.waitForText("error", "closed by server", 0s));
  EXPECT_EQ(client->status(), SocketIoStatus::connected);
  client.reset();
}

}  // namespace
}  // namespace platform::socketio
