#include "client/framework/base64.h"

#include <gtest/gtest.h>

#include "client/framework/xor_bytes.h"

namespace orvanta {
namespace {

TEST(Base64Test, EncodesAndDecodesPaddedText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"t", "dA=="},
      {"tr", "dHI="},
      {"true", "dHJ1ZQ=="},
      {"0.0.1", "MC4wLjE="},
      {std::string("\xfb\xff\xbf", 3), "+/+/"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(base64Encode(std::string_view(bytes)), text);
    auto decoded = base64Decode(text);
    ASSERT_TRUE(decoded) << text;
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), bytes);
  }
}

TEST(Base64Test, RejectsAnythingButStrictBase64) {
  for (const char* text :
       {"dHJ1ZQ", "dHJ1ZQ=", "dHJ1Z Q==", "dHJ1ZQ==\n", "dH=1ZQ==", "dA=A", "dB==", "dHJ=", "@@@@", "===="}) {
    EXPECT_FALSE(base64Decode(text)) << text;
  }
}

TEST(XorBytesTest, CombinesOverTheShorterAndKeepsTheRestOfTheLonger) {
  EXPECT_EQ(xorBytes({}, {}), std::vector<uint8_t>{});
  EXPECT_EQ(xorBytes({0xf0, 0x0f}, {0xff}), (std::vector<uint8_t>{0x0f, 0x0f}));
  EXPECT_EQ(xorBytes({0x01}, {0x03, 0xaa, 0xbb}), (std::vector<uint8_t>{0x02, 0xaa, 0xbb}));
}

}  // namespace
}  // namespace orvanta
