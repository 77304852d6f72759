#include "client/backend/backend_responses.h"

#include <gtest/gtest.h>

#include "base/base64.h"
#include "client/framework/crypto/aes256.h"
#include "client/framework/crypto/crypto_helpers.h"
#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

constexpr const char* kPiece1 = "00112233445566778899aabbccddeeff";
constexpr const char* kPiece2 = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";

class BackendResponsesTest : public testing::Test {
 protected:
  BackendResponsesTest()
      : signer_(
            [] {
              return ClientConfiguration::KeyPieces{kPiece1, kPiece2};
            },
            [] { return std::chrono::system_clock::now(); }) {}

  // What the back end sends for `clear` to a request with vector `iv`.
  std::string secured(const std::string& clear, const RequestIV& iv) {
    const std::string key = combineHexKeyParts(kPiece1, kPiece2);
    auto made = AES256::make(std::vector<uint8_t>(key.begin(), key.end()),
                             std::vector<uint8_t>(iv.begin(), iv.end()));
    auto cipher = std::get<AES256>(made);
    auto bytes =
        std::get<std::vector<uint8_t>>(cipher.encrypt(std::vector<uint8_t>(clear.begin(), clear.end())));
    return base64Encode(bytes);
  }

  RequestSigner signer_;
};

TEST_F(BackendResponsesTest, DiscoveryAnswerSecuredWithTheRequestsVectorOrPlain) {
  const RequestIV iv = signer_.sign("{}")->iv;
  const ResponseContext context{iv, &signer_};
  const std::string clear = R"({"pin":123456789,"servers":{"support":{"endpoint":"https://rs.test"}}})";

  auto record = InitiateSupportResponse::fromBody(secured(clear, iv), context);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->rawDictionary["pin"], 123456789);

  // Plain JSON is read as it is.
  record = InitiateSupportResponse::fromBody(clear, context);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->rawDictionary["servers"]["support"]["endpoint"], "https://rs.test");

  // Another request's vector garbles the first block: no record, no crash.
  RequestIV other = iv;
  other[0] ^= 0xff;
  EXPECT_FALSE(InitiateSupportResponse::fromBody(secured(clear, other), context));

  // Not an object, not JSON, nested past the bound.
  EXPECT_FALSE(InitiateSupportResponse::fromBody("[1,2]", context));
  EXPECT_FALSE(InitiateSupportResponse::fromBody("", context));
  EXPECT_FALSE(InitiateSupportResponse::fromBody(std::string(100000, '['), context));
  EXPECT_FALSE(InitiateSupportResponse::fromBody(secured("[]", iv), context));
}

TEST_F(BackendResponsesTest, ErrorBodiesAndOtherRecords) {
  test::LogCapture capture;
  EXPECT_EQ(errorBodyDictionary(R"({"refcode":"x"})"), nlohmann::json({{"refcode", "x"}}));
  EXPECT_FALSE(errorBodyDictionary("[1]"));
  EXPECT_FALSE(errorBodyDictionary("\"text\""));
  EXPECT_FALSE(errorBodyDictionary("<html>Forbidden</html>"));
  EXPECT_TRUE(capture.waitForContaining("RequestHTTPService", "dataToDict failed: "));

  EXPECT_TRUE(EmptyResponse::fromBody("", {}));
  EXPECT_TRUE(EmptyResponse::fromBody("not json", {}));

  auto data = SupportDataResponse::fromBody(R"({"message":"busy","hostAuthToken":"t"})", {});
  ASSERT_TRUE(data);
  EXPECT_EQ(data->data.message, "busy");
  EXPECT_EQ(data->data.hostAuthToken, "t");
  EXPECT_TRUE(SupportDataResponse::fromBody(R"({"message":null})", {}));
  EXPECT_FALSE(SupportDataResponse::fromBody(R"({"message":1})", {}));
  EXPECT_FALSE(SupportDataResponse::fromBody("[]", {}));
}

}  // namespace
}  // namespace orvanta
