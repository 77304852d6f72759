// TLS hooks of the HTTP layer against the peer's TLS server: the certificate check runs before any request
// byte and can refuse the server; a client certificate reaches the server.

#include <atomic>
#include <future>

#include <gtest/gtest.h>

#include "platform/net/http_client.h"
#include "tests/peer/peer_process.h"
#include "tests/peer/tls_peer.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;

class HttpsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    certificates_ = new std::string();
    peer_ = new orvanta::test::PeerProcess();
    ASSERT_TRUE(orvanta::test::startTlsPeer(*peer_, certificates_));
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete certificates_;
    peer_ = nullptr;
  }

  static HttpResponse send(HttpRequest request) {
    std::promise<HttpResponse> promise;
    auto future = promise.get_future();
    auto call =
        sendHttpRequest(std::move(request), [&promise](HttpResponse r) { promise.set_value(std::move(r)); });
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  static HttpRequest tlsGet(const std::string& path) {
    HttpRequest request;
    request.url = peer_->tlsUrl() + path;
    // The test server's certificate is self-signed: the check below is the whole trust decision, as with
    // pinning.
    request.connection.tls.verifyPeer = false;
    return request;
  }

  static int tlsRequestsSeen() { return orvanta::test::tlsRequestsSeen(*peer_); }

  static inline orvanta::test::PeerProcess* peer_ = nullptr;
  static inline std::string* certificates_ = nullptr;
};

TEST_F(HttpsTest, CertificateCheckSeesTheChainAndAccepts) {
  std::string checkedHost;
  std::vector<DerCertificate> checkedChain;
  auto request = tlsGet("/socket.io/?EIO=4&transport=polling");
  request.connection.tls.serverCertificateCheck = [&](const std::string& host,
                                                      const std::vector<DerCertificate>& chain) {
    checkedHost = host;
    checkedChain = chain;
    return true;
  };
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(checkedHost, "127.0.0.1");
  ASSERT_FALSE(checkedChain.empty());
  const std::string der(checkedChain[0].begin(), checkedChain[0].end());
  EXPECT_NE(der.find("orvanta-test-server"), std::string::npos);
}

TEST_F(HttpsTest, RejectedCertificateSendsNoRequestByte) {
  const int before = tlsRequestsSeen();
  ASSERT_GE(before, 0);
  auto request = tlsGet("/socket.io/?EIO=4&transport=polling");
  request.connection.tls.serverCertificateCheck = [](const std::string&, const std::vector<DerCertificate>&) {
    return false;
  };
  EXPECT_EQ(send(request).error, HttpError::serverCertificateRejected);
  EXPECT_EQ(tlsRequestsSeen(), before);
}

TEST_F(HttpsTest, UntrustedServerFailsWhenPeerVerificationIsOn) {
  auto request = tlsGet("/socket.io/?EIO=4&transport=polling");
  request.connection.tls.verifyPeer = true;
  const auto response = send(request);
  EXPECT_FALSE(response.ok());
  EXPECT_EQ(response.status, 0);
}

TEST_F(HttpsTest, ExtraTrustAnchorLetsTheSystemCheckAcceptAPrivateServer) {
  auto request = tlsGet("/client-cert");
  request.connection.tls.verifyPeer = true;
  request.connection.tls.extraTrustAnchorsPem = {orvanta::test::readFile(*certificates_ + "/server.pem")};
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(response.status, 200);

  // Another authority does not vouch for this server; a text that is no certificate ends the request.
  request.connection.tls.extraTrustAnchorsPem = {orvanta::test::readFile(*certificates_ + "/client.pem")};
  EXPECT_FALSE(send(request).ok());
  request.connection.tls.extraTrustAnchorsPem = {"not a certificate"};
  EXPECT_EQ(send(request).error, HttpError::tlsError);
}

TEST_F(HttpsTest, ProgressOfTheBodySentAndReceived) {
  auto request = tlsGet("/any/upload");
  request.method = "POST";
  request.body = std::string(300000, 'x');
  std::atomic<int64_t> sent{0};
  std::atomic<int64_t> sentTotal{0};
  std::atomic<int64_t> received{0};
  request.uploadProgress = [&](int64_t done, int64_t total) {
    sent = done;
    sentTotal = total;
  };
  request.downloadProgress = [&](int64_t done, int64_t) { received = done; };
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(sent.load(), 300000);
  EXPECT_EQ(sentTotal.load(), 300000);
  EXPECT_EQ(received.load(), static_cast<int64_t>(response.body.size()));
}

TEST_F(HttpsTest, ClientCertificateReachesTheServer) {
  EXPECT_EQ(nlohmann::json::parse(send(tlsGet("/client-cert")).body, nullptr, false)["cn"], nullptr);

  auto request = tlsGet("/client-cert");
  request.connection.tls.clientCertificate =
      ClientCertificate{orvanta::test::readFile(*certificates_ + "/client.pem"),
                        orvanta::test::readFile(*certificates_ + "/client-key.pem")};
  const auto response = send(request);
  ASSERT_TRUE(response.ok()) << response.errorText;
  EXPECT_EQ(nlohmann::json::parse(response.body, nullptr, false)["cn"], "orvanta-test-client");

  request.connection.tls.clientCertificate = ClientCertificate{"not a certificate", "not a key"};
  EXPECT_EQ(send(request).error, HttpError::tlsError);
}

}  // namespace
}  // namespace platform::net
