#pragma once

// The fixture of the back-end integration tests: the peer's HTTPS back end with its test authority, a main
// configuration pointing at it and a signer with the tests' key pieces.

#include <chrono>
#include <future>
#include <memory>

#include <gtest/gtest.h>

#include "client/backend/backend_call_status.h"
#include "client/backend/backend_requests.h"
#include "client/backend/backend_responses.h"
#include "client/backend/http/core_request_http_service.h"
#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/framework/crypto/certificate_info.h"
#include "client/framework/crypto/request_signature.h"
#include "tests/peer/backend_peer.h"

namespace orvanta::test {

using namespace std::chrono_literals;
using Kind = BackendCallStatus::Kind;

struct Outcome {
  std::optional<InitiateSupportResponse> record;
  std::optional<TransportError> error;
  std::optional<nlohmann::json> errorBody;
  BackendCallStatus status() const { return statusFromCallResult(error, errorBody); }
};

inline std::string header(const nlohmann::json& request, const std::string& name) {
  for (const auto& pair : request["headers"])
    if (pair[0] == name)
      return pair[1];
  return "<none>";
}

class BackendPeerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    peer_ = new BackendPeer();
    if (!peer_->start()) {
      delete peer_;
      peer_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete peer_;
    peer_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(peer_, nullptr) << "the Node test peer or openssl did not start (npm ci in tests/peer?)";
    peer_->reset();
    arguments_ = std::make_unique<CommandLineArguments>(std::vector<std::string>{"Orvanta"}, "user",
                                                        "/opt/orvanta/Orvanta");
    const std::string base = peer_->baseUrl();
    config_ = std::make_unique<MainConfig>(*arguments_, [base] {
      ClientConfiguration configuration;
      configuration.apiBaseURL = base;
      configuration.edgeAPIBaseURL = base;
      return configuration;
    });
    signer_ = std::make_unique<RequestSigner>(
        [] {
          return ClientConfiguration::KeyPieces{test::kTestKeyPiece1, test::kTestKeyPiece2};
        },
        [] { return std::chrono::system_clock::now(); });
  }

  static std::string serverDigest() {
    auto info = CertificateInfo::fromDer(derOf("server.der"));
    return info && info->rsaModulus ? sha256UpperHex(*info->rsaModulus) : std::string();
  }
  static std::vector<uint8_t> derOf(const std::string& name) {
    const auto text = test::readFile(peer_->certificates() + "/" + name);
    return {text.begin(), text.end()};
  }

  // A core that trusts the test authority and pins `digest` (the server's key when empty).
  std::shared_ptr<CoreRequestHTTPService> makeCore(std::optional<std::string> digest = std::nullopt,
                                                   bool trustTestAuthority = true,
                                                   std::chrono::milliseconds timeout = 60s) {
    CoreRequestHTTPService::Options options;
    options.pinnedKeyDigests = digest.value_or(serverDigest());
    if (trustTestAuthority)
      options.trustAnchorsPem = {peer_->caPem()};
    options.timeout = timeout;
    return std::make_shared<CoreRequestHTTPService>(std::move(options));
  }

  Outcome initiate(RequestService& core, const std::string& code = "123456789") {
    std::promise<Outcome> promise;
    auto future = promise.get_future();
    core.send<InitiateSupportResponse>(
        BackendRequests::initiateSupport(code, *config_, *signer_),
        [&promise](std::optional<InitiateSupportResponse> record, std::optional<TransportError> error,
                   std::optional<nlohmann::json> body) {
          promise.set_value({std::move(record), std::move(error), std::move(body)});
        });
    EXPECT_EQ(future.wait_for(30s), std::future_status::ready);
    return future.get();
  }

  static inline BackendPeer* peer_ = nullptr;
  std::unique_ptr<CommandLineArguments> arguments_;
  std::unique_ptr<MainConfig> config_;
  std::unique_ptr<RequestSigner> signer_;
};

}  // namespace orvanta::test
