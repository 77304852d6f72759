#include "client/backend/backend_requests.h"

#include <gtest/gtest.h>

#include "client/config/command_line_arguments.h"
#include "client/config/main_config.h"
#include "client/framework/crypto/crypto_helpers.h"
#include "client/framework/crypto/request_signature.h"

namespace orvanta {
namespace {

constexpr const char* kBackendRequestsPiece1 = "00112233445566778899aabbccddeeff";
constexpr const char* kBackendRequestsPiece2 = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

struct Fixture {
  explicit Fixture(std::vector<std::string> arguments = {"Orvanta"})
      : arguments(std::move(arguments), "user", "/opt/orvanta/Orvanta"),
        config(this->arguments,
               [] {
                 ClientConfiguration configuration;
                 configuration.apiBaseURL = "https://api.test/v1";
                 configuration.edgeAPIBaseURL = "https://edge.test";
                 return configuration;
               }),
        signer(
            [] {
              return ClientConfiguration::KeyPieces{kBackendRequestsPiece1, kBackendRequestsPiece2};
            },
            [] { return std::chrono::system_clock::time_point(std::chrono::hours(480000)); }) {}

  CommandLineArguments arguments;
  MainConfig config;
  RequestSigner signer;
};

std::optional<std::string> header(const HTTPRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers)
    if (key == name)
      return value;
  return std::nullopt;
}

TEST(BackendRequestsTest, InitiateSupportIsSignedWithSortedKeysOnTheEdgeAddress) {
  Fixture fixture;
  const auto request = BackendRequests::initiateSupport("123456789", fixture.config, fixture.signer);
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.kind, HTTPRequest::Kind::post);
  EXPECT_EQ(request.baseURL, "https://edge.test");
  EXPECT_EQ(request.path, "support/connectsecure");
  EXPECT_EQ(request.body, R"({"code":"123456789","include_brand_data":true,"server_tag":"default"})");
  const auto trace = header(request, "X-Debug-Trace-Id");
  ASSERT_TRUE(trace);
  EXPECT_EQ(*trace, fixture.signer.sign(*request.body)->value.substr(0, 130) + trace->substr(130));
  ASSERT_TRUE(request.signatureIV);
  EXPECT_EQ(trace->substr(131),
            hexString(std::vector<uint8_t>(request.signatureIV->begin(), request.signatureIV->end())));
  EXPECT_EQ(request.signer, &fixture.signer);

  Fixture withServer({"Orvanta", "server_id=s-1", "server_tag=eu"});
  EXPECT_EQ(BackendRequests::initiateSupport("77", withServer.config, withServer.signer).body,
            R"({"code":"77","include_brand_data":true,"server_id":"s-1","server_tag":"eu"})");
}

TEST(BackendRequestsTest, ANonAsciiCodeGoesWithoutSignature) {
  Fixture fixture;
  const auto request = BackendRequests::initiateSupport("12\xc3\xa9", fixture.config, fixture.signer);
  EXPECT_FALSE(header(request, "X-Debug-Trace-Id"));
  EXPECT_FALSE(request.signatureIV);
  EXPECT_EQ(request.body, "{\"code\":\"12\xc3\xa9\",\"include_brand_data\":true,\"server_tag\":\"default\"}");
}

TEST(BackendRequestsTest, StartStreamClientLogAndGenericBodies) {
  Fixture fixture;
  auto start = BackendRequests::startSupportStream("https://rs7.test/x", "123", "tok", true, "mac-pkg",
                                                   std::nullopt, std::nullopt);
  EXPECT_EQ(start.baseURL, "https://rs7.test/x");
  EXPECT_EQ(start.path, "startSupportStream");
  EXPECT_TRUE(start.headers.empty());
  EXPECT_EQ(start.body, R"({"client-app":{"name":"mac-pkg","platform":"macos","version":"-.-.-.--"},)"
                        R"("host_auth_token":"tok","recording_opt_out_confirm":true,"session_code":"123"})");
  start = BackendRequests::startSupportStream("e", "1", "t", false, "n", "3.12.7", "250");
  EXPECT_NE(start.body->find(R"("version":"3.12.7.250")"), std::string::npos);

  const auto log = BackendRequests::clientLog({{"b", 1}, {"a", "x"}}, fixture.config);
  EXPECT_EQ(log.baseURL, "https://api.test/v1");
  EXPECT_EQ(log.path, "support/clientLog");
  EXPECT_EQ(log.body, "{\n  \"a\": \"x\",\n  \"b\": 1\n}");

  const auto get = BackendRequests::genericGet("status", fixture.config);
  EXPECT_EQ(get.kind, HTTPRequest::Kind::get);
  EXPECT_EQ(get.method, "GET");
  EXPECT_FALSE(get.body);
  // Text that is not UTF-8 is replaced rather than thrown on.
  EXPECT_NO_THROW(BackendRequests::genericPost("p", {{"k", "\xff"}}, fixture.config));
}

}  // namespace
}  // namespace orvanta
