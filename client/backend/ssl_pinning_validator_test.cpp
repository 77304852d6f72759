#include "client/backend/ssl_pinning_validator.h"

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

const std::string kDigest(64, 'A');

TEST(SSLPinningValidatorTest, DigestListAndUnreadableChains) {
  test::LogCapture capture;
  SSLPinningValidator validator(kDigest + "," + std::string(64, 'b'));
  ASSERT_EQ(validator.validHashes().size(), 2u);
  EXPECT_TRUE(capture.waitForContaining("SSLPinning", "never matches"));

  // No chain or no certificate: a mismatch, never an acceptance.
  auto empty = validator.check("api.test", {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->host, "api.test");
  EXPECT_TRUE(validator.check("api.test", {{0x30, 0x01, 0x00}}));

  // Nothing configured: nothing pinned.
  SSLPinningValidator off(std::nullopt);
  EXPECT_FALSE(off.pins());
  EXPECT_FALSE(off.check("api.test", {}));
}

}  // namespace
}  // namespace orvanta
