#include "platform/net/http_client.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "tests/peer/peer_process.h"
#include "tests/support/eventually.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;

class HttpClientTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new orvanta::test::PeerProcess();
    ASSERT_TRUE(peer_->start({})) << "the Node test peer did not start (npm ci in tests/peer?)";
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  static HttpResponse send(HttpRequest request) {
    std::promise<HttpResponse> promise;
    auto future = promise.get_future();
    auto call = sendHttpRequest(
        std::move(request), [&promise](HttpResponse response) { promise.set_value(std::move(response)); });
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  static HttpRequest get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    return request;
  }

  static std::string handshakeUrl() { return peer_->url() + "/socket.io/?EIO=4&transport=polling"; }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
};

TEST_F(HttpClientTest, GetReturnsStatusHeadersAndBody) {
  HttpRequest request;
  request.url = handshakeUrl();
  request.headers = {{"X-Probe", "1"}};
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.substr(0, 2), "0{");
  bool contentType = false;
  for (const auto& [name, value] : response.headers)
    contentType |= name == "Content-Type" || name == "content-type";
  EXPECT_TRUE(contentType);
}

TEST_F(HttpClientTest, ErrorStatusIsAResponseNotAFailure) {
  HttpRequest request;
  request.url = peer_->url() + "/socket.io/?EIO=4&transport=polling&sid=unknown";
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(response.status, 400);
}

TEST_F(HttpClientTest, FailuresAreReportedAsErrors) {
  struct Case {
    const char* name;
    std::string url;
    HttpError expected;
  } cases[] = {
      {"not a URL", "::nonsense", HttpError::invalidRequest},
      {"not http", "ftp://127.0.0.1/", HttpError::invalidRequest},
      // Port 1 on loopback has no listener.
      {"refused", "http://127.0.0.1:1/", HttpError::connectionRefused},
  };
  for (const auto& c : cases) {
    HttpRequest request;
    request.url = c.url;
    const auto response = send(request);
    EXPECT_EQ(response.error, c.expected) << c.name << ": " << response.errorText;
  }
}

TEST_F(HttpClientTest, TimeOutEndsAHangingRequest) {
  // A long-poll GET on an open session is held by the server until it has something to say.
  const auto open = send(get(handshakeUrl()));
  ASSERT_TRUE(open.ok());
  const auto sidStart = open.body.find("\"sid\":\"") + 7;
  const auto sid = open.body.substr(sidStart, open.body.find('"', sidStart) - sidStart);
  HttpRequest poll;
  poll.url = peer_->url() + "/socket.io/?EIO=4&transport=polling&sid=" + sid;
  poll.timeout = 300ms;
  EXPECT_EQ(send(poll).error, HttpError::timeout);
}

TEST_F(HttpClientTest, ProxyChallengeAnsweredLaterRetriesWithCredentials) {
  std::vector<ProxyChallenge> challenges;
  std::thread answerer;
  HttpRequest request;
  request.url = handshakeUrl();
  request.connection.proxy = {ProxyType::http, "127.0.0.1", peer_->proxyPort(), std::nullopt};
  request.connection.proxyAuthentication = [&](const ProxyChallenge& challenge, ProxyAuthAnswer answer) {
    challenges.push_back(challenge);
    // Answered from another thread after the handler has returned, as a user prompt would.
    answerer = std::thread([answer] {
      std::this_thread::sleep_for(50ms);
      answer(ProxyCredentials{"proxyuser", "proxypass"});
      answer(std::nullopt);  // ignored: only the first answer counts
    });
  };
  const auto response = send(request);
  answerer.join();
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body.substr(0, 2), "0{");
  ASSERT_EQ(challenges.size(), 1u);
  EXPECT_EQ(challenges[0].proxyHost, "127.0.0.1");
  EXPECT_EQ(challenges[0].proxyPort, peer_->proxyPort());
  EXPECT_EQ(challenges[0].realm, "orvanta-test-proxy");
  EXPECT_EQ(challenges[0].previousFailureCount, 0);
}

TEST_F(HttpClientTest, ProxyChallengeRefusedOrWrongCredentialsFails) {
  {
    HttpRequest request;
    request.url = handshakeUrl();
    request.connection.proxy = {ProxyType::http, "127.0.0.1", peer_->proxyPort(), std::nullopt};
    request.connection.proxyAuthentication = [](const ProxyChallenge&, ProxyAuthAnswer answer) {
      answer(std::nullopt);
    };
    EXPECT_EQ(send(request).error, HttpError::proxyAuthenticationRequired);
  }
  {
    std::vector<int> failureCounts;
    HttpRequest request;
    request.url = handshakeUrl();
    request.connection.proxy = {ProxyType::http, "127.0.0.1", peer_->proxyPort(), std::nullopt};
    request.connection.proxyAuthentication = [&](const ProxyChallenge& challenge, ProxyAuthAnswer answer) {
      failureCounts.push_back(challenge.previousFailureCount);
      answer(ProxyCredentials{"proxyuser", "wrong"});
    };
    EXPECT_EQ(send(request).error, HttpError::proxyAuthenticationRequired);
    EXPECT_EQ(failureCounts, (std::vector<int>{0, 1}));
  }
  {
    // A handler that throws counts as no credentials: the request ends instead of waiting for an answer.
    HttpRequest request;
    request.url = handshakeUrl();
    request.connection.proxy = {ProxyType::http, "127.0.0.1", peer_->proxyPort(), std::nullopt};
    request.connection.proxyAuthentication = [](const ProxyChallenge&, ProxyAuthAnswer) {
      throw std::runtime_error("no prompt available");
    };
    EXPECT_EQ(send(request).error, HttpError::proxyAuthenticationRequired);
  }
  {
    HttpRequest request;  // no handler at all
    request.url = handshakeUrl();
    request.connection.proxy = {ProxyType::http, "127.0.0.1", peer_->proxyPort(), std::nullopt};
    EXPECT_EQ(send(request).error, HttpError::proxyAuthenticationRequired);
  }
}

TEST_F(HttpClientTest, CancelledCallNeverCompletes) {
  std::atomic<bool> completed{false};
  const auto open = send(get(handshakeUrl()));
  const auto sidStart = open.body.find("\"sid\":\"") + 7;
  const auto sid = open.body.substr(sidStart, open.body.find('"', sidStart) - sidStart);
  HttpRequest poll;
  poll.url = peer_->url() + "/socket.io/?EIO=4&transport=polling&sid=" + sid;
  auto call = sendHttpRequest(poll, [&](HttpResponse) { completed = true; });
  call->cancel();
  // A request sent after the cancel completes; the network thread handles work in order, so by then the
  // cancelled call has been aborted.
  EXPECT_TRUE(send(get(handshakeUrl())).ok());
  EXPECT_FALSE(completed);
}

// An answer larger than the request allows ends it before it is read whole, whether its length is announced or
// it comes in chunks, and whether it is kept in memory or written to a file (straight over the socket, or
// through Qt's stack behind a proxy): the server gets to write little more than what the sockets' buffers hold,
// and the file never holds more than the bound. An answer within the bound is read as usual.
TEST_F(HttpClientTest, AnAnswerOverTheBoundIsRefusedBeforeItIsReadWhole) {
  struct Case {
    const char* name;
    std::string query;
    bool refused;
  } cases[] = {
      {"announced", "bytes=200000000&length=1", true},
      {"chunked", "bytes=200000000", true},
      {"within the bound", "bytes=1000000", false},
  };
  enum class Sink { memory, file, fileThroughProxy };
  char folder[] = "/tmp/orvanta-bound-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string target = std::string(folder) + "/answer.bin";
  constexpr std::size_t kBound = 1u << 20;
  for (const Sink sink : {Sink::memory, Sink::file, Sink::fileThroughProxy}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sink == Sink::memory ? " in memory"
                                          : sink == Sink::file ? " to a file"
                                                               : " to a file through a proxy"));
      auto request = get(peer_->url() + "/bulk?" + c.query);
      request.maxResponseBytes = kBound;
      if (sink != Sink::memory) {
        request.responseFile = target;
        request.timeout = 0ms;
        request.idleTimeout = 20s;
      }
      if (sink == Sink::fileThroughProxy)
        request.connection.proxy = {ProxyType::http, "127.0.0.1", peer_->proxyPort(),
                                    ProxyCredentials{"proxyuser", "proxypass"}};
      const auto response = send(request);
      const auto written = sink == Sink::memory ? std::uintmax_t{0} : std::filesystem::file_size(target);
      if (!c.refused) {
        ASSERT_TRUE(response.ok()) << response.errorText;
        EXPECT_EQ(sink == Sink::memory ? response.body.size() : written, 1000000u);
        continue;
      }
      EXPECT_EQ(response.error, HttpError::responseTooLarge) << response.errorText;
      EXPECT_TRUE(response.body.empty());
      EXPECT_LE(written, kBound);
      // The test proxy goes on reading the server after the client went: what the server wrote says nothing
      // of the client there.
      if (sink == Sink::fileThroughProxy)
        continue;
      std::string stats;
      orvanta::test::eventually(
          [&] {
            stats = send(get(peer_->url() + "/bulk-stats")).body;
            return stats.find("\"done\":true") != std::string::npos;
          },
          10s, 100ms);
      const auto at = stats.find("\"written\":");
      ASSERT_NE(at, std::string::npos) << stats;
      EXPECT_LT(std::stoll(stats.substr(at + 10)), 32'000'000) << stats;
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace platform::net
