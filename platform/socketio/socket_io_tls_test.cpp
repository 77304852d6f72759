// The TLS hooks of the HTTP layer apply to both Socket.IO transports: the certificate check decides before
// the handshake request goes out, on long-polling and on WebSocket.

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_dispatch_queue.h"
#include "platform/net/http_client.h"
#include "platform/socketio/engine_io_connection.h"
#include "platform/socketio/socket_io_client.h"
#include "tests/peer/peer_process.h"
#include "tests/peer/tls_peer.h"
#include "tests/support/eventually.h"

namespace platform::socketio {
namespace {

using namespace std::chrono_literals;

class SocketIoTlsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new orvanta::test::PeerProcess();
    ASSERT_TRUE(orvanta::test::startTlsPeer(*peer_));
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  static int tlsRequestsSeen() { return orvanta::test::tlsRequestsSeen(*peer_); }

  // Connects with a certificate check that answers `accept`; returns the transport of the first connection,
  // or the first error text when none came. `connected`, when given, is run with the client once it is on
  // WebSocket.
  std::string connect(bool websocketOnly,
                      bool accept,
                      int* checks,
                      const std::function<void(SocketIoClient&)>& connected = {}) {
    SocketIoOptions options;
    options.url = peer_->tlsUrl();
    options.forceWebsockets = websocketOnly;
    options.reconnects = false;
    options.handleQueue = [this](std::function<void()> work) { queue_.async(std::move(work)); };
    options.connection.tls.verifyPeer =
        false;  // self-signed: the check is the whole trust decision (pinning)
    options.connection.tls.serverCertificateCheck =
        [accept, checks](const std::string&, const std::vector<net::DerCertificate>& chain) {
          ++*checks;
          const std::string der(chain.at(0).begin(), chain.at(0).end());
          return accept && der.find("orvanta-test-server") != std::string::npos;
        };
    // Declared before the client, so that they outlive its handlers.
    std::mutex mutex;
    std::condition_variable changed;
    std::string outcome;
    auto client = SocketIoClient::create(options);
    client->on("connect", [&](const Json&, const SocketAckEmitter&) {
      std::lock_guard lock(mutex);
      outcome = "connected";
      changed.notify_all();
    });
    client->on("error", [&](const Json& items, const SocketAckEmitter&) {
      std::lock_guard lock(mutex);
      if (outcome.empty())
        outcome = "error: " + items.dump();
      changed.notify_all();
    });
    client->connect();
    std::unique_lock lock(mutex);
    changed.wait_for(lock, 15s, [&] { return !outcome.empty(); });
    if (outcome != "connected")
      return outcome;
    lock.unlock();
    // Long-polling upgrades to WebSocket once the probe has gone through the same check.
    orvanta::test::eventually([&] { return client->transport() == "websocket"; }, 10s);
    if (connected && client->transport() == "websocket")
      connected(*client);
    return client->transport();
  }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  orvanta::ThreadDispatchQueue queue_{"Socket Handler Queue"};
};

TEST_F(SocketIoTlsTest, AcceptedCertificateConnectsOverWebSocket) {
  int checks = 0;
  EXPECT_EQ(connect(true, true, &checks), "websocket");
  EXPECT_GE(checks, 1);
}

TEST_F(SocketIoTlsTest, AcceptedCertificateConnectsOverPolling) {
  int checks = 0;
  EXPECT_EQ(connect(false, true, &checks), "websocket");
  EXPECT_GE(checks, 2);  // the polling connection and the WebSocket probe
}

TEST_F(SocketIoTlsTest, RejectedCertificateStopsBothTransportsBeforeAnyRequest) {
  for (bool websocketOnly : {true, false}) {
    const int before = tlsRequestsSeen();
    int checks = 0;
    const auto outcome = connect(websocketOnly, false, &checks);
    EXPECT_EQ(outcome.rfind("error", 0), 0u) << outcome;
    EXPECT_GE(checks, 1);
    EXPECT_EQ(tlsRequestsSeen(), before) << (websocketOnly ? "websocket" : "polling");
  }
}

// Binary messages, small and large, sent back to back through the TLS socket under the WebSocket (forced, and
// after the upgrade from long-polling) each come back whole.
TEST_F(SocketIoTlsTest, BinaryMessagesTravelWholeOverTheTlsWebSocket) {
  const std::vector<size_t> sizes = {1, 126, 70000, 1'048'581};
  for (bool websocketOnly : {true, false}) {
    std::vector<Json> sent;
    std::vector<std::optional<Json>> answers;
    int checks = 0;
    const auto transport = connect(websocketOnly, true, &checks, [&](SocketIoClient& client) {
      std::vector<std::future<std::optional<Json>>> pending;
      for (size_t n = 0; n < sizes.size(); ++n) {
        Bytes payload(sizes[n]);
        for (size_t i = 0; i < payload.size(); ++i)
          payload[i] = static_cast<uint8_t>(i * 13 + n * 101);
        sent.push_back(Json::array({Json::binary(std::move(payload))}));
        auto answer = std::make_shared<std::promise<std::optional<Json>>>();
        pending.push_back(answer->get_future());
        client.emitWithAck("binary-echo", sent.back(), 15s, [answer](const SocketAckResult& result) {
          answer->set_value(result.answered() ? std::optional<Json>(result.items) : std::nullopt);
        });
      }
      for (auto& future : pending)
        answers.push_back(future.wait_for(20s) == std::future_status::ready ? future.get() : std::nullopt);
    });
    ASSERT_EQ(transport, "websocket") << (websocketOnly ? "forced" : "upgraded");
    ASSERT_EQ(answers.size(), sizes.size());
    for (size_t n = 0; n < sizes.size(); ++n) {
      ASSERT_TRUE(answers[n]) << "no answer to " << sizes[n] << " bytes";
      EXPECT_TRUE(*answers[n] == sent[n])
          << sizes[n] << " bytes came back as " << answers[n]->dump().substr(0, 80);
    }
  }
}

// Where the TLS socket under the WebSocket cannot be found, the certificate check cannot run: the connection
// fails rather than trusting a server that the check never saw.
TEST_F(SocketIoTlsTest, CertificateCheckThatCannotRunFailsTheWebSocket) {
  setTlsSocketFinderForTesting([](QWebSocket&) -> QSslSocket* { return nullptr; });
  int checks = 0;
  const auto outcome = connect(true, true, &checks);
  setTlsSocketFinderForTesting(nullptr);
  EXPECT_NE(outcome.find("certificate check cannot run"), std::string::npos) << outcome;
  EXPECT_EQ(checks, 0);
}

}  // namespace
}  // namespace platform::socketio
