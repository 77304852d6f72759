#include "agent/service/agent_requests.h"

#include <gtest/gtest.h>

#include "agent/service/agent_responses.h"

namespace tarsel {
namespace {

// Test key pieces, used nowhere else.
constexpr const char* kAgentRequestsPiece1 = "00112233445566778899aabbccddeeff";
constexpr const char* kAgentRequestsPiece2 = "ffeeddccbbaa99887766554433221100";

class AgentRequestsTest : public testing::Test {
 protected:
  orvanta::RequestSigner signer_{
      [] {
        return orvanta::ClientConfiguration::KeyPieces{kAgentRequestsPiece1, kAgentRequestsPiece2};
      },
      [] { return std::chrono::system_clock::now(); }};

  static std::optional<std::string> header(const HTTPRequest& request, const std::string& name) {
    for (const auto& [key, value] : request.headers)
      if (key == name)
        return value;
    return std::nullopt;
  }
};

TEST_F(AgentRequestsTest, TheGroupKeyCheckIsACompactUnsignedObject) {
  auto request = ValidateOrgKeyRequest{"abc"}.http("https://api.test");
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "uat/validateGroupKey");
  EXPECT_EQ(request.body, R"({"key":"abc"})");
  EXPECT_EQ(request.body->size(), 13u);
  EXPECT_TRUE(request.headers.empty());

  // Quotes and non-ASCII are the serialiser's to escape; a key that is not UTF-8 gives no body.
  EXPECT_EQ(ValidateOrgKeyRequest{"a\"b\xc3\xa9"}.http("https://api.test").body,
            "{\"key\":\"a\\\"b\xc3\xa9\"}");
  EXPECT_EQ(ValidateOrgKeyRequest{"\xff"}.http("https://api.test").body, std::nullopt);
}

TEST_F(AgentRequestsTest, TheUploadCarriesSixMembersAndIsSignedOnlyWhenASCII) {
  UploadLogsRequest upload;
  upload.uuid = "device-1";
  upload.lines = nlohmann::json::array({{{"message", "hello"}, {"order", 0}}});
  upload.device = {"1.4.2", "87", 4242, std::nullopt};
  auto request = upload.http("https://api.test", signer_);
  EXPECT_EQ(request.path, "support/tarselclientlog");
  auto body = nlohmann::json::parse(*request.body);
  EXPECT_EQ(body.size(), 6u);
  EXPECT_EQ(body["uuid"], "device-1");
  EXPECT_EQ(body["client_version"], "1.4.2.87");
  EXPECT_EQ(body["pid"], "4242");
  EXPECT_EQ(body["platform"], "linux");
  EXPECT_EQ(body["serial"], "no-deviceSerialNumber");
  EXPECT_EQ(body["lines"], upload.lines);
  ASSERT_TRUE(header(request, "X-Debug-Trace-Id"));
  EXPECT_EQ(header(request, "X-Debug-Trace-Id")->size(), 163u);

  upload.lines = nlohmann::json::array({{{"message", "caf\xc3\xa9"}}});
  EXPECT_FALSE(header(upload.http("https://api.test", signer_), "X-Debug-Trace-Id"));

  EXPECT_EQ(UploadLogsRequest::clientVersion({}), "-.-.--");
  EXPECT_EQ(UploadLogsRequest::clientVersion({std::nullopt, "9", 0, {}}), "-.-.9");
}

TEST_F(AgentRequestsTest, SessionDetailsAreSignedAndKeepTheirOwnVector) {
  auto first = GetSessionDetailsRequest{"123456789"}.http("https://api.test", signer_);
  auto second = GetSessionDetailsRequest{"123456789"}.http("https://api.test", signer_);
  auto body = nlohmann::json::parse(*first.body);
  EXPECT_EQ(body, (nlohmann::json{{"code", "123456789"}, {"server_tag", "default"}}));
  ASSERT_TRUE(first.traceVector && second.traceVector);
  EXPECT_NE(*first.traceVector, *second.traceVector);
  // Same body within the hour: only the vector part differs.
  const auto a = *header(first, "X-Debug-Trace-Id");
  const auto b = *header(second, "X-Debug-Trace-Id");
  EXPECT_EQ(a.substr(0, 131), b.substr(0, 131));
  EXPECT_NE(a.substr(131), b.substr(131));

  auto unsigned_ = GetSessionDetailsRequest{"12\xc3\xa9"}.http("https://api.test", signer_);
  EXPECT_FALSE(header(unsigned_, "X-Debug-Trace-Id"));
  EXPECT_FALSE(unsigned_.traceVector);
}

TEST_F(AgentRequestsTest, ServerTimeIsAPlainGet) {
  auto request = GetServerTimeRequest{}.http("https://api.test");
  EXPECT_EQ(request.kind, HTTPRequest::Kind::get);
  EXPECT_EQ(request.path, "time");
  EXPECT_FALSE(request.body);
}

TEST_F(AgentRequestsTest, UnregistrationHasTheFormBodyTokenSignatureAndFormType) {
  auto request = UnregisterDeviceRequest{"noUUID", "SERIAL9"}.http("https://api.test", signer_);
  EXPECT_EQ(request.method, "DELETE");
  EXPECT_EQ(request.path, "uat/noUUID/handleDevice");
  EXPECT_EQ(request.body, "uuid=noUUID");
  ASSERT_EQ(request.headers.size(), 3u);
  EXPECT_EQ(request.headers[0].first, "X-Debug-Token");
  EXPECT_EQ(request.headers[1].first, "X-Debug-Trace-Id");
  EXPECT_EQ(request.headers[2],
            (std::pair<std::string, std::string>{"Content-Type", "application/x-www-form-urlencoded"}));
  // The token signs another text than the body.
  EXPECT_NE(request.headers[0].second.substr(0, 130), request.headers[1].second.substr(0, 130));

  EXPECT_EQ(UnregisterDeviceRequest::pathFor("A1-b2"), "uat/A1-b2/handleDevice");
  EXPECT_EQ(UnregisterDeviceRequest::pathFor("a/b c?"), "uat/a%2Fb%20c%3F/handleDevice");
}

}  // namespace
}  // namespace tarsel
